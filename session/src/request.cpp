/*
 * Turns the two command lines of a session into decisions: the service's own options, which name a
 * settings file, and the client's command, which picks the program to run. Both are cut into words
 * at blanks, without quotes or escapes, and what is not expected is answered with a fault or
 * Refused.
 */
#include "session/request.h"

#include <cstring>

namespace session {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next blank-separated word of `text`, taken off its front.
std::string_view NextWord(std::string_view& text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  std::size_t n = 0;
  while (n < text.size() && !Blank(text[n])) ++n;
  const std::string_view word = text.substr(0, n);
  text.remove_prefix(n);
  return word;
}

constexpr int kMostWords = 8;

Invocation ReadOptions(const std::string_view* words, int count) {
  Invocation invocation;
  for (int i = 0; i < count; ++i) {
    if (words[i] == "--settings" && i + 1 < count && !words[i + 1].empty()) {
      // Given twice, the last file stands. The ++i steps over the name so that it is not read as
      // an option.
      invocation.settingsFile = words[++i];
      continue;
    }
    invocation.fault = "takes only --settings FILE";
    return invocation;
  }
  return invocation;
}

}  // namespace

Invocation ReadInvocation(int argc, const char* const* argv) {
  std::string_view words[kMostWords];
  int count = 0;
  if (argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], "-c") == 0) {
    // sshd runs a login shell as `shell -c COMMAND`: ForceCommand's text.
    if (argc != 3 || argv[2] == nullptr) return {{}, "takes one command after -c"};
    std::string_view text = argv[2];
    // "/bin/x --settings /etc/s" leaves the words --settings and /etc/s, the same as a direct call
    // gives.
    NextWord(text);  // the program's own path
    for (std::string_view word = NextWord(text); !word.empty(); word = NextWord(text)) {
      if (count == kMostWords) return {{}, "takes only --settings FILE"};
      words[count++] = word;
    }
  } else {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
      if (count == kMostWords) return {{}, "takes only --settings FILE"};
      words[count++] = argv[i];
    }
  }
  return ReadOptions(words, count);
}

Program ChooseProgram(const char* originalCommand) {
  if (originalCommand == nullptr) return Program::Reader;
  std::string_view text = originalCommand;
  const std::string_view word = NextWord(text);
  // A second word refuses the whole command, whatever the first one is. A command of blanks alone
  // counts as none and gives the reader.
  if (!NextWord(text).empty()) return Program::Refused;
  if (word.empty() || word == kProgramNames[0]) return Program::Reader;
  if (word == kProgramNames[1]) return Program::Form;
  return Program::Refused;
}

}  // namespace session
