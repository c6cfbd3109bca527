// A fresh directory, current while it lives, that an unprivileged user can
// enter; removed afterwards with whatever the program left in it.
#pragma once

#include <string>
#include <vector>

namespace test_support {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The names in it, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string previous_;
  std::string path_;
};

}  // namespace test_support
