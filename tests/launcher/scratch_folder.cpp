/*
 * Moves the process into a new temporary folder while an object lives, so that relative paths land
 * there. The constructor notes the old folder before it moves; the destructor goes back first and
 * then deletes the tree. The current folder belongs to the whole process, so objects that overlap
 * must end in reverse order.
 */
#include "scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace startup_test {

ScratchFolder::ScratchFolder() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "startup-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp gives the folder to its owner alone (mode 0700); this lets other users enter and read.
  chmod(path_.c_str(), 0755);
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Passing an error code keeps the destructor from throwing.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace startup_test
