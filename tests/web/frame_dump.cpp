// web_frame_dump [--end] <reader|applyform> <keys> <out.rgba>: runs a program
// on a key script (C escapes; \x03 is Ctrl-Break) without a terminal and
// writes what the page must show, as the native rasterizer draws it: the
// frame shown while the program waits after the keys (--end: the screen it
// ended on, with no cursor, and the "^C" that the page's break handling
// prints when a Ctrl-Break ended it), in each of the four blink phases, 720x400 RGBA
// each. The page tests compare the canvas with these.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "applyform/form_flow.h"
#include "console/pc.h"
#include "headless/scripted_backend.h"
#include "reader/run_reader.h"
#include "tools/screenshot/key_script.h"
#include "web/rasterizer.h"

int main(int argc, char** argv) {
  int arg = 1;
  const bool atEnd = arg < argc && std::string_view(argv[arg]) == "--end";
  if (atEnd) ++arg;
  if (argc - arg != 3) {
    std::cerr << "usage: web_frame_dump [--end] <reader|applyform> <keys> <out.rgba>\n";
    return 2;
  }
  const std::string_view name = argv[arg];
  void (*program)(console::Pc&) = name == "reader" ? reader::RunReader : name == "applyform" ? applyform::RunForm : nullptr;
  const auto keys = screenshot::DecodeKeyScript(argv[arg + 1]);
  if (!program || !keys) {
    std::cerr << "web_frame_dump: unknown program or malformed keys\n";
    return 2;
  }
  console::ScriptedBackend backend;
  std::size_t from = 0;
  for (std::size_t at = keys->find('\x03'); at != std::string::npos; at = keys->find('\x03', from)) {
    backend.AddKeys(std::string_view(*keys).substr(from, at - from));
    backend.AddBreak();
    from = at + 1;
  }
  backend.AddKeys(std::string_view(*keys).substr(from));
  console::Display display;
  {
    console::Pc pc(backend);
    try {
      program(pc);
    } catch (const console::ProgramEnd& end) {
      const bool brokeOff = end.kind == console::ProgramEnd::Kind::Break && from > 0;
      static constexpr std::uint8_t kCaret[] = {'^', 'C', '\r', '\n'};
      if (atEnd && brokeOff) pc.WriteStandardOutput(kCaret, sizeof kCaret);
    }
    display = atEnd ? pc.display() : backend.lastPresented();
  }
  if (atEnd) display.cursorShape = 0x2000;
  std::ofstream out(argv[arg + 2], std::ios::binary);
  auto frame = std::make_unique<console::web::Framebuffer>();
  for (const console::web::BlinkPhase phase : {console::web::BlinkPhase{true, true}, console::web::BlinkPhase{true, false},
                                               console::web::BlinkPhase{false, true}, console::web::BlinkPhase{false, false}}) {
    console::web::Rasterize(display, phase, *frame);
    out.write(reinterpret_cast<const char*>(frame->data()), static_cast<std::streamsize>(frame->size() * 4));
  }
  if (!out) {
    std::cerr << "web_frame_dump: cannot write " << argv[arg + 2] << "\n";
    return 1;
  }
  return 0;
}
