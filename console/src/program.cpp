#include "console/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "headless/stdin_backend.h"
#include "src/end_lines.h"
#include "terminal/terminal_backend.h"

namespace console {
namespace {

constexpr int kInternalError = 70;  // EX_SOFTWARE: the program failed in an unforeseen way

std::unique_ptr<Backend> ChooseBackend() {
  if (std::unique_ptr<Backend> backend = terminal::OpenTerminalBackend()) return backend;
  return MakeStdinBackend();  // no terminal at all: keys from standard input
}

std::unique_ptr<Backend>* runningBackend = nullptr;

// Restores the terminal and ends the process where the program ends, with
// no unwinding: throwing would allocate the exception.
[[noreturn]] void EndProcess(Pc& pc, const ProgramEnd& end) {
  (*runningBackend)->Finish(pc.display());
  runningBackend->reset();
  const int exitCode = WriteEndLines(end.exitCode);
  if (end.kind == ProgramEnd::Kind::Break) {
    // Ended by Ctrl-C: end the way a POSIX program ended by it does.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    std::_Exit(128 + SIGINT);
  }
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace

int RunProgram(ProgramMain program) {
  std::unique_ptr<Backend> backend = ChooseBackend();
  runningBackend = &backend;
  Pc pc(*backend);  // starts as after a mode set
  pc.SetEndHandler(EndProcess);
  // A ProgramEnd never comes out of here: EndProcess ends the process first.
  try {
    program(pc);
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
