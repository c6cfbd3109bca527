// soak-scripted <reader|applyform> <keys file>: runs a program on the
// scripted backend (virtual time) with the file's DOS key bytes, then the
// end of input, and reports its memory: the resident set once the first
// thousand keys are read, the most after that, and at the end. The keys
// come in pieces of a thousand with a pause between, so the program shows
// a frame after each piece, where memory is sampled.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "applyform/form_flow.h"
#include "console/pc.h"
#include "headless/scripted_backend.h"
#include "reader/run_reader.h"
#include "tools/proc/proc_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: soak-scripted <reader|applyform> <keys file>\n", stderr);
    return 2;
  }
  const std::string name = argv[1];
  std::function<void(console::Pc&)> program;
  if (name == "reader") program = [](console::Pc& pc) { reader::RunReader(pc); };
  if (name == "applyform") program = applyform::RunForm;
  std::ifstream in(argv[2], std::ios::binary);
  const bool opened = in.is_open();
  const std::string keys((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!program || !opened) {
    std::fprintf(stderr, "soak-scripted: cannot run %s on %s\n", argv[1], argv[2]);
    return 2;
  }

  constexpr std::size_t kPiece = 1000;
  console::ScriptedBackend backend(std::string_view(keys).substr(0, kPiece));
  for (std::size_t at = kPiece; at < keys.size(); at += kPiece) {
    backend.AddPause(1);
    backend.AddKeys(std::string_view(keys).substr(at, kPiece));
  }
  long frames = 0, afterThousand = -1, most = -1;
  // Frame 1 is the start; frame 2 the first wait after the first piece.
  backend.onPresent = [&](const console::Display&) {
    if (++frames < 2) return;
    const long now = proc::Field(getpid(), "status", "VmRSS");
    if (afterThousand < 0) afterThousand = now;
    if (now > most) most = now;
  };
  console::Pc pc(backend);
  const char* ending = "returned";
  int exitCode = 0;
  try {
    program(pc);
  } catch (const console::ProgramEnd& end) {
    ending = end.kind == console::ProgramEnd::Kind::Break ? "break (end of input)" : "exit";
    exitCode = end.exitCode;
  }
  backend.Finish(pc.display());
  const long atEnd = proc::Field(getpid(), "status", "VmRSS");
  std::printf("%s (scripted): %zu key bytes, %ld frames, ended by %s (code %d); RSS KiB after 1000 keys %ld, most %ld, at end %ld\n",
              name.c_str(), keys.size(), frames, ending, exitCode, afterThousand, most, atEnd);
  return atEnd - afterThousand <= 1024 && most - afterThousand <= 1024 ? 0 : 1;
}
