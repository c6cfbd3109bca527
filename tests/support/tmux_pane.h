// A built program in a pane of a private tmux server, from a small shell
// script that records the terminal's modes (`stty -g`) before and after the
// program and then its exit status. Keys go in with send-keys; the pane is
// read with capture-pane. The destructor ends the server and removes the
// pane's own temporary folder.
#pragma once

#include <functional>
#include <string>

#include "process.h"

namespace test_support {

// Whether there is no tmux to run.
bool TmuxMissing();

struct PaneOptions {
  std::string name{};     // begins the socket's and the temporary folder's names
  std::string program{};  // the shell command line that runs the program
  // Where the script runs the program and writes its records; empty for the
  // pane's own temporary folder.
  std::string workingDirectory{};
  // Shell lines run just before the modes are recorded, and just after the
  // program ends, before its status is written.
  std::string before{};
  std::string after{};
  // Names of the records, in the working directory. The status file appears
  // last, written whole, once the other records are in place.
  std::string modesBeforeFile = "before";
  std::string modesAfterFile = "after";
  std::string statusFile = "status";
  bool statusLine = true;   // false: no status line, the whole window for the pane
  bool utf8Locale = false;  // tmux runs with LC_ALL=C.UTF-8 (and so does the program)
};

class TmuxPane {
 public:
  explicit TmuxPane(PaneOptions options);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Opens an 80x25 window; the script starts once the window's options are set.
  bool Start();

  // One tmux command on this pane's server; its standard output.
  std::string Tmux(const std::string& arguments) const;
  void Press(const std::string& keyNames) const;  // send-keys by key names
  void Type(const std::string& text) const;       // send-keys of literal text
  // The pane's text; with escapes, its colours as SGR sequences too.
  std::string Capture(bool escapes = false) const;

  static bool WaitFor(const std::function<bool()>& done, Patience patience = {}) {
    return WaitUntil(done, patience);
  }
  bool WaitForText(const std::string& text, Patience patience = {}) const;

  // A file in the working directory; empty when it is not there (yet).
  std::string File(const std::string& name) const;
  bool Ended(Patience patience = {}) const;  // waits for the status record
  std::string Status() const { return File(options_.statusFile); }
  std::string ModesBefore() const { return File(options_.modesBeforeFile); }
  std::string ModesAfter() const { return File(options_.modesAfterFile); }

 private:
  CommandResult RunTmux(const std::string& arguments) const;
  void WriteScript() const;

  PaneOptions options_;
  std::string socket_;
  std::string directory_;  // the pane's own: the script and its start signal
};

}  // namespace test_support
