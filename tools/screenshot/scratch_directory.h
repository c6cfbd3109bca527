// A fresh directory made current for as long as the object lives, so that a
// program run for a picture (the form writes WEXLNET.APP) leaves nothing in
// the user's own directory.
#pragma once

#include <filesystem>

namespace screenshot {

class ScratchDirectory {
 public:
  ScratchDirectory();  // throws std::filesystem::filesystem_error
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace screenshot
