#include "launcher/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "end_lines.h"
#include "headless/stdin_backend.h"
#include "terminal/terminal_backend.h"

namespace console {
namespace {

constexpr int kInternalError = 70;  // EX_SOFTWARE: the program failed in an unforeseen way

std::unique_ptr<Backend> ChooseBackend() {
  if (std::unique_ptr<Backend> backend = terminal::OpenTerminalBackend()) return backend;
  return MakeStdinBackend();  // no terminal at all: keys from standard input
}

// Ended by Ctrl-C: end the way a POSIX program ended by it does.
[[noreturn]] void EndAsInterrupted() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

}  // namespace

int RunProgram(ProgramMain program) {
  std::unique_ptr<Backend> backend = ChooseBackend();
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
