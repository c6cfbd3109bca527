// A fault in one of the source files, at a line and column of that
// file, with what to do about it.
#pragma once

#include <stdexcept>
#include <string>

namespace issuec {

class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message, int column = 0, std::string hint = {})
      : std::runtime_error(message), line_(line), column_(column), hint_(std::move(hint)) {}
  int line() const { return line_; }
  int column() const { return column_; }  // 1-based; 0 when not known
  const std::string& hint() const { return hint_; }

 private:
  int line_;
  int column_;
  std::string hint_;
};

}  // namespace issuec
