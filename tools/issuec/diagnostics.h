// The faults found in the sources, each as `file:line: message`.
#pragma once

#include <string>
#include <vector>

namespace issuec {

struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;  // 0: not shown
  std::string message;

  std::string Text() const {
    return file + ":" + std::to_string(line) + (column ? ":" + std::to_string(column) : "") +
           ": " + message;
  }
};

class Diagnostics {
 public:
  void Add(const std::string& file, int line, const std::string& message, int column = 0) {
    list_.push_back({file, line, column, message});
  }
  bool Empty() const { return list_.empty(); }
  const std::vector<Diagnostic>& List() const { return list_; }

 private:
  std::vector<Diagnostic> list_;
};

}  // namespace issuec
