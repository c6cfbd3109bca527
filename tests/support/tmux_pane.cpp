/*
 * Runs a program inside a tmux server of its own and lets a test type into it and read its screen.
 * The constructor writes a shell script, Start opens the window and releases the script, and
 * further tmux commands go through RunTmux, which names the pane's own socket. Results come back
 * as files in the working directory, and the waiting methods poll those files or the captured
 * screen.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <fstream>
#include <vector>

namespace test_support {

bool TmuxMissing() { return std::system("tmux -V >/dev/null 2>&1") != 0; }

namespace {

// Unique per process and per pane, so suites and their tests can run side by side.
std::string UniqueName(const std::string& name) {
  static int counter = 0;
  return name + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string MakeTemporaryDirectory(const std::string& name) {
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp rewrites the X's in place and needs the closing zero.
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  return made ? made : "";
}

}  // namespace

// The socket and folder names are built from options_, as the argument has been moved from by
// then. This relies on options_ being declared first in the class.
TmuxPane::TmuxPane(PaneOptions options)
    : options_(std::move(options)),
      socket_(UniqueName(options_.name)),
      directory_(MakeTemporaryDirectory(options_.name)) {
  if (options_.workingDirectory.empty()) options_.workingDirectory = directory_;
  WriteScript();
}

TmuxPane::~TmuxPane() {
  // Ends the server before its folder goes, as the script may still be running from there.
  Tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// The exit status is saved straight after the program, before stty can replace it. The status
// record is written under another name and then moved, so a poll never finds it half written. The
// closing sleep keeps the pane open for captures after the program has ended.
void TmuxPane::WriteScript() const {
  const PaneOptions& o = options_;
  std::ofstream script(directory_ + "/run.sh");
  // The script waits for "go" so that the program meets the window as set up.
  script << "while [ ! -e '" << directory_ << "/go' ]; do sleep 0.02; done\n"
         << "cd '" << o.workingDirectory << "'\n"
         << o.before << "\n"
         << "stty -g > '" << o.modesBeforeFile << "'\n"
         << o.program << "\n"
         << "status=$?\n"
         << "stty -g > '" << o.modesAfterFile << "'\n"
         << o.after << "\n"
         << "echo $status > '" << o.statusFile << ".tmp' && mv '" << o.statusFile << ".tmp' '"
         << o.statusFile << "'\n"
         << "exec sleep 600\n";
}

bool TmuxPane::Start() {
  const bool started =
      RunTmux("new-session -d -x 80 -y 25 \"sh '" + directory_ + "/run.sh'\"").exitStatus == 0;
  if (!options_.statusLine) Tmux("set -g status off");
  // The script looks for this file every 20 ms and goes no further without it.
  std::ofstream(directory_ + "/go").put('\n');
  return started;
}

CommandResult TmuxPane::RunTmux(const std::string& arguments) const {
  const std::string locale = options_.utf8Locale ? "LC_ALL=C.UTF-8 " : "";
  // An empty configuration keeps the user's own tmux settings out of the tests.
  return RunCommand(locale + "tmux -f /dev/null -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::string TmuxPane::Tmux(const std::string& arguments) const { return RunTmux(arguments).output; }

// The names are not quoted, so "Down Enter" sends two keys.
void TmuxPane::Press(const std::string& keyNames) const { Tmux("send-keys -t 0 " + keyNames); }

void TmuxPane::Type(const std::string& text) const {
  // The text stands in single quotes on the shell line, so it must not contain one.
  if (!text.empty()) Tmux("send-keys -t 0 -l '" + text + "'");
}

std::string TmuxPane::Capture(bool escapes) const {
  return Tmux(std::string("capture-pane -p") + (escapes ? " -e" : "") + " -t 0");
}

bool TmuxPane::WaitForText(const std::string& text, Patience patience) const {
  // Takes a new capture at each look; text broken across two rows does not match.
  return WaitFor([&] { return Capture().find(text) != std::string::npos; }, patience);
}

std::string TmuxPane::File(const std::string& name) const {
  return ReadFile(options_.workingDirectory + "/" + name);
}

bool TmuxPane::Ended(Patience patience) const {
  return WaitFor([&] { return std::filesystem::exists(options_.workingDirectory + "/" + options_.statusFile); },
                 patience);
}

}  // namespace test_support
