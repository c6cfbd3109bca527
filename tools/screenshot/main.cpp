// screenshot <program> <keys> <out.png>: runs the reader or the form on a
// key script without a terminal and writes the display at the end as a PNG
// (through libansilove). A script that runs out of keys ends the program as
// a break would; the display at that moment is the picture.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string_view>

#include "console/scripted_backend.h"
#include "tools/screenshot/ansilove_render.h"
#include "tools/screenshot/key_script.h"

#ifdef ZINTRA_HAVE_READER
namespace reader {
void RunReader(console::Pc& pc);
}
#endif
#ifdef ZINTRA_HAVE_APPLYFORM
namespace applyform {
void RunForm(console::Pc& pc);
}
#endif

namespace {

using Program = void (*)(console::Pc&);

Program Find(std::string_view name) {
#ifdef ZINTRA_HAVE_READER
  if (name == "reader") return reader::RunReader;
#endif
#ifdef ZINTRA_HAVE_APPLYFORM
  if (name == "applyform" || name == "form") return applyform::RunForm;
#endif
  (void)name;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: screenshot <reader|applyform> <keys> <out.png>\n"
                 "  keys: C-style escapes, e.g. '\\r' Enter, '\\x1b' Esc, '\\x00\\x50' Down\n";
    return 2;
  }
  Program program = Find(argv[1]);
  if (!program) {
    std::cerr << "screenshot: no program \"" << argv[1] << "\" in this build\n";
    return 2;
  }
  auto keys = screenshot::DecodeKeyScript(argv[2]);
  if (!keys) {
    std::cerr << "screenshot: malformed escape in the key script\n";
    return 2;
  }
  console::ScriptedRun run = console::RunScripted(program, *keys);
  std::string error;
  auto png = screenshot::RenderPng(screenshot::BinaryCells(run.display.cells),
                                   screenshot::ArtFormat::Binary, error);
  if (png.empty()) {
    std::cerr << "screenshot: ansilove: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    std::cerr << "screenshot: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
