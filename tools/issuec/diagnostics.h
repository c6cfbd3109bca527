// The faults found in the sources, each as
// `file:line:column: what is wrong; what to do about it`.
#pragma once

#include <string>
#include <vector>

namespace issuec {

struct Diagnostic {
  std::string file;
  int line = 1;
  int column = 1;       // 1-based, in characters
  std::string message;  // what is wrong
  std::string hint;     // what to do about it

  std::string Text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message +
           (hint.empty() ? "" : "; " + hint);
  }
};

class Diagnostics {
 public:
  void Add(const std::string& file, int line, int column, const std::string& message,
           const std::string& hint) {
    list_.push_back({file, line < 1 ? 1 : line, column < 1 ? 1 : column, message, hint});
  }
  bool Empty() const { return list_.empty(); }
  const std::vector<Diagnostic>& List() const { return list_; }

 private:
  std::vector<Diagnostic> list_;
};

}  // namespace issuec
