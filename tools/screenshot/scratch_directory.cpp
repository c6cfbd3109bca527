/*
 * Makes a uniquely named temporary directory, moves the whole process into it, and on destruction
 * moves back and deletes it with its contents.
 */
#include "tools/screenshot/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace screenshot {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "screenshot-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a scratch directory", pattern,
                                            std::error_code(errno, std::generic_category()));
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Step out before deleting the directory; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace screenshot
