// The program on a terminal of its own, between it and the client's: every
// byte is passed on unchanged both ways (the client's terminal in raw mode,
// the program's inheriting the modes and size the client had), resizes are
// passed on, and the session's two limits are kept: the time since the
// last key and the time since the start. The client's terminal is put back
// as it was found before the relay returns.
#pragma once

namespace session {

struct RelayLimits {
  long idleSeconds;
  long sessionSeconds;
};

enum class RelayEnd {
  ProgramEnded,  // the program ended by itself
  Idle,          // no key for idleSeconds
  TimeUp,        // the session lasted sessionSeconds
  HungUp,        // the client's terminal went away
  Stopped,       // zintra-session was told to end (SIGTERM)
  CannotStart,   // errno tells why
};

struct RelayOutcome {
  RelayEnd end = RelayEnd::CannotStart;
  int waitStatus = 0;  // the program's, as waitpid gives it
  int errnoValue = 0;
};

// Runs `path` with `argv` and `envp` in the directory open as `directoryFd`,
// with Ctrl-Z (SIGTSTP) ignored, until it ends. Standard input and output
// are the client's terminal.
RelayOutcome RunRelayed(const char* path, char* const* argv, char* const* envp, int directoryFd, RelayLimits limits);

}  // namespace session
