#include "launcher/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "broken_pipe.h"
#include "end_lines.h"
#include "headless/stdin_backend.h"
#include "plain_output.h"
#include "terminal/terminal_backend.h"
#include "terminal/user_colours.h"

namespace console {
namespace {

constexpr int kInternalError = 70;  // EX_SOFTWARE: the program failed in an unforeseen way

constexpr int kCannotStart = 1;  // as for a terminal that cannot draw

// Whether an open of the terminal failed for want of resources (no
// descriptor left), not for want of a terminal.
bool ShortOfResources(int errnoValue) {
  const bool onATerminal = isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
  return onATerminal && (errnoValue == EMFILE || errnoValue == ENFILE || errnoValue == ENOMEM);
}

// The controlling terminal, whatever standard input and output are; its
// type and colours from the environment. A terminal that is there but
// cannot be used sets `failure` to the reason.
std::unique_ptr<Backend> OpenTerminal(int& failure) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (ShortOfResources(errno)) failure = errno;
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  terminal::TerminalOptions options;
  options.ttyFd = fd;
  // A standard input that is no terminal (a file, a pipe) brings the keys;
  // one that was closed (the terminal took its number) does not.
  options.keysFd = fd == STDIN_FILENO || isatty(STDIN_FILENO) ? -1 : STDIN_FILENO;
  options.standardOutputIsTty = isatty(STDOUT_FILENO) != 0;
  options.outputFd = STDOUT_FILENO;
  options.mode = terminal::DetectColourMode(term, std::getenv("COLORTERM"));
  options.repeat = terminal::DetectRepeat(term, std::getenv("TMUX"), std::getenv("XTERM_VERSION"));
  options.mayAskColours = terminal::MayAskColours(term);
  std::unique_ptr<Backend> backend = terminal::OpenTerminalBackend(options);
  if (backend == nullptr) failure = errno != 0 ? errno : EIO;
  return backend;
}

// Null, with `failure` set, for a terminal that cannot be used: never the
// headless backend on a live terminal, which would draw nothing and echo
// every key.
std::unique_ptr<Backend> ChooseBackend(int& failure) {
  if (std::unique_ptr<Backend> backend = OpenTerminal(failure)) return backend;
  if (failure != 0) return nullptr;
  LetOwnBrokenPipeFail();
  return MakeStdinBackend();  // no terminal at all: keys from standard input
}

[[noreturn]] void OutOfMemory() {
  terminal::RestoreTerminalAtOnce();
  WriteErrnoLine(ProgramName(), "cannot start", ENOMEM);
  std::_Exit(kCannotStart);
}

// Ended by Ctrl-C: end the way a POSIX program ended by it does.
[[noreturn]] void EndAsInterrupted() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

}  // namespace

int RunProgram(ProgramMain program, BackendLayer layer) {
  // The programs allocate only while they start. Too little memory for
  // that is one plain line and status 1, never an abort: with so little
  // the C++ runtime may not even have room to throw.
  std::set_new_handler(OutOfMemory);
  int failure = 0;
  std::unique_ptr<Backend> backend = ChooseBackend(failure);
  if (backend == nullptr) {
    WriteErrnoLine(ProgramName(), "cannot use the terminal", failure);
    return kCannotStart;
  }
  if (layer) backend = layer(std::move(backend));
  // Off the stack (its screen and keyboard buffer are 9 KB): the programs
  // run under a `ulimit -s` of a few kilobytes.
  const std::unique_ptr<Pc> machine = std::make_unique<Pc>(*backend);  // starts as after a mode set
  Pc& pc = *machine;
  // The program ends as it does in the tests: a ProgramEnd unwinds its
  // stack, so its destructors run, and lands here.
  try {
    program(pc);
  } catch (const ProgramEnd& end) {
    backend->Finish(pc.display());
    const int exitCode = WriteEndLines(end.exitCode);
    if (end.kind == ProgramEnd::Kind::Break) {
      backend.reset();
      EndAsInterrupted();
    }
    return exitCode;
  } catch (const std::exception& failure) {
    backend->Finish(pc.display());
    std::fprintf(stderr, "%s\n", failure.what());
    return WriteEndLines(kInternalError);
  } catch (...) {
    backend->Finish(pc.display());
    std::fputs("the program ended with an unknown exception\n", stderr);
    return WriteEndLines(kInternalError);
  }
  backend->Finish(pc.display());
  return WriteEndLines(0);
}

}  // namespace console
