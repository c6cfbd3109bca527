#include "launcher/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "end_lines.h"
#include "headless/stdin_backend.h"
#include "terminal/terminal_backend.h"
#include "terminal/user_colours.h"

namespace console {
namespace {

constexpr int kInternalError = 70;  // EX_SOFTWARE: the program failed in an unforeseen way

// The controlling terminal, whatever standard input and output are; its
// type and colours from the environment.
std::unique_ptr<Backend> OpenTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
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
  return terminal::OpenTerminalBackend(options);
}

std::unique_ptr<Backend> ChooseBackend() {
  if (std::unique_ptr<Backend> backend = OpenTerminal()) return backend;
  return MakeStdinBackend();  // no terminal at all: keys from standard input
}

// Ended by Ctrl-C: end the way a POSIX program ended by it does.
[[noreturn]] void EndAsInterrupted() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

}  // namespace

int RunProgram(ProgramMain program, BackendLayer layer) {
  std::unique_ptr<Backend> backend = ChooseBackend();
  if (layer) backend = layer(std::move(backend));
  Pc pc(*backend);  // starts as after a mode set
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
