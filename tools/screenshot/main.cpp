// screenshot [options] <program> <keys> <out.png>: runs the reader or the
// form on a key script without a terminal and writes a PNG of the display
// (through libansilove). A script that runs out of keys ends the program as
// a break would; by default the display at that moment is the picture.
// The program runs in a scratch directory, so the form's WEXLNET.APP is
// written there and removed, never into the current directory.
//   --shown     the last frame a user saw instead (before a break's "^C")
//   --at MS     the last frame shown up to MS milliseconds of virtual time
// In the key script, {wait:MS} holds the rest back for MS milliseconds.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "console/pc.h"
#include "headless/scripted_backend.h"
#include "tools/screenshot/ansilove_render.h"
#include "tools/screenshot/key_script.h"
#include "tools/screenshot/scratch_directory.h"

#ifdef ZINTRA_HAVE_READER
#include "reader/run_reader.h"
#endif
#ifdef ZINTRA_HAVE_APPLYFORM
#include "applyform/form_flow.h"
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

// Splits the script at {wait:MS} marks and feeds it to the backend.
bool LoadScript(std::string_view script, console::ScriptedBackend& backend) {
  constexpr std::string_view kWait = "{wait:";
  while (!script.empty()) {
    std::size_t mark = script.find(kWait);
    auto keys = screenshot::DecodeKeyScript(script.substr(0, mark));
    if (!keys) return false;
    backend.AddKeys(*keys);
    if (mark == std::string_view::npos) break;
    std::size_t close = script.find('}', mark);
    if (close == std::string_view::npos) return false;
    std::string digits(script.substr(mark + kWait.size(), close - mark - kWait.size()));
    char* end = nullptr;
    long ms = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || ms < 0) return false;
    backend.AddPause(static_cast<int>(ms));
    script.remove_prefix(close + 1);
  }
  return true;
}

constexpr const char* kUsage =
    "usage: screenshot [--shown | --at MS] <reader|applyform> <keys> <out.png>\n"
    "Runs the program on the keys without a terminal, in a scratch directory,\n"
    "and writes its screen as a PNG.\n"
    "  --shown  the last frame a user saw (before a break's \"^C\")\n"
    "  --at MS  the last frame shown up to MS milliseconds\n"
    "  keys: C-style escapes, e.g. '\\r' Enter, '\\x1b' Esc, '\\x00\\x50' Down;\n"
    "        {wait:MS} holds the rest of the keys back for MS milliseconds;\n"
    "        when the keys run out the program gets a break\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Pick { End, Shown, At } pick = Pick::End;
  long atMs = 0;
  int arg = 1;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (arg < argc && std::string_view(argv[arg]) == "--shown") {
    pick = Pick::Shown;
    ++arg;
  } else if (arg + 1 < argc && std::string_view(argv[arg]) == "--at") {
    pick = Pick::At;
    atMs = std::strtol(argv[arg + 1], nullptr, 10);
    arg += 2;
  }
  if (argc - arg != 3) return Usage();
  Program program = Find(argv[arg]);
  if (!program) {
    std::cerr << "screenshot: no program \"" << argv[arg] << "\" in this build\n";
    return 2;
  }
  console::ScriptedBackend backend;
  if (!LoadScript(argv[arg + 1], backend)) {
    std::cerr << "screenshot: malformed key script\n";
    return 2;
  }
  console::Display picked{};
  backend.onPresent = [&](const console::Display& shown) {
    if (pick == Pick::At && backend.Now() - backend.start() <= std::chrono::milliseconds(atMs))
      picked = shown;
  };
  try {
    screenshot::ScratchDirectory scratch;
    const console::ScriptedRun run = console::RunScripted(program, backend);
    if (pick == Pick::End) picked = run.display;
    if (pick == Pick::Shown) picked = run.lastShown;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "screenshot: " << e.what() << "\n";
    return 1;
  }
  std::string error;
  auto png = screenshot::RenderPng(screenshot::BinaryCells(picked.cells),
                                   screenshot::ArtFormat::Binary, error);
  if (png.empty()) {
    std::cerr << "screenshot: ansilove: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[arg + 2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    std::cerr << "screenshot: cannot write " << argv[arg + 2] << "\n";
    return 1;
  }
  return 0;
}
