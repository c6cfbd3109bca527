/*
 * Reads the file afresh on each call and parses the text. The other functions build on Read, whose
 * empty text for an unreadable file becomes their own sign for nothing: no words, an empty field
 * or -1.
 */
#include "tools/proc/proc_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace proc {

std::string Read(pid_t pid, const char* file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Words(pid_t pid, const char* file) {
  std::istringstream text(Read(pid, file));
  return {std::istream_iterator<std::string>(text), std::istream_iterator<std::string>()};
}

long long Field(pid_t pid, const char* file, std::string_view key) {
  std::istringstream text(Read(pid, file));
  // The colon must follow the key at once, so "VmR" does not match "VmRSS:". The size test comes
  // first to keep that index in range.
  for (std::string line; std::getline(text, line);)
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':')
      return std::atoll(line.c_str() + key.size() + 1);
  return -1;
}

std::string StatField(pid_t pid, int n) {
  const std::string text = Read(pid, "stat");
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || n < 3) return {};
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // Counting starts at 3 because the pid and command come before the cut: in "7 (a b) S 1", field
  // 3 is "S" and field 4 is "1".
  for (int at = 3; fields >> field; ++at)
    if (at == n) return field;
  return {};
}

long long FirstNumber(pid_t pid, const char* file) {
  std::istringstream text(Read(pid, file));
  long long number = -1;
  if (!(text >> number)) return -1;
  return number;
}

}  // namespace proc
