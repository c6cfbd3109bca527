// What a session is asked to do: how sshd started us (the account's login
// shell, with ForceCommand's text after -c), and what the client asked for
// (SSH_ORIGINAL_COMMAND).
#pragma once

#include <string_view>

namespace session {

struct Invocation {
  std::string_view settingsFile;  // empty: the default
  std::string_view fault;         // empty when the command line is good
};

// Takes "--settings FILE", given directly or inside the text after "-c"
// (whose first word is the program itself), and nothing else.
Invocation ReadInvocation(int argc, const char* const* argv);

enum class Program { Reader, Form, Refused };

// What the client types after the host, and the program's name beside
// zintra-session: the same word.
inline constexpr std::string_view kProgramNames[] = {"reader", "applyform"};

// No command (a plain `ssh host`, which asks for a shell) or "reader" is
// the reader, "applyform" the form; blanks around it do not matter.
// Anything else, a shell named included, is refused.
Program ChooseProgram(const char* originalCommand);

}  // namespace session
