// A fresh folder, current while it lives, that an unprivileged user can
// enter; removed afterwards with what the program left in it.
#pragma once

#include <string>
#include <vector>

namespace startup_test {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The names in it, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string previous_;
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);

}  // namespace startup_test
