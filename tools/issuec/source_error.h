// A fault in one of the source files, at a line (and, where it
// helps, a column) of that file.
#pragma once

#include <stdexcept>
#include <string>

namespace issuec {

class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message, int column = 0)
      : std::runtime_error(message), line_(line), column_(column) {}
  int line() const { return line_; }
  int column() const { return column_; }  // 1-based; 0 when not known

 private:
  int line_;
  int column_;
};

}  // namespace issuec
