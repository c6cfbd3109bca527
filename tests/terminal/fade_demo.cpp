// A small program on the console library for the colour fade test: the
// opening fade (64 passes lowering every DAC component by one, a pass a
// frame, on the blank screen of a mode set), then a line of text and a
// key loop. 'q' exits, 'A' aborts; the keys read before either go, in
// hex, to the file FADEDEMO_KEYS_FILE names. With FADEDEMO_DRAW_FIRST set,
// the text is drawn before the fade.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/pc.h"
#include "launcher/program.h"

namespace {

void FadePass(console::Pc& pc) {
  while (pc.ReadPort(console::kInputStatus) & console::kVerticalRetrace) {
  }
  while (!(pc.ReadPort(console::kInputStatus) & console::kVerticalRetrace)) {
  }
  for (int entry = 0; entry < 256; ++entry) {
    const auto index = static_cast<std::uint8_t>(entry);
    pc.WritePort(console::kDacReadIndex, index);
    std::uint8_t rgb[3];
    for (std::uint8_t& component : rgb) component = pc.ReadPort(console::kDacData);
    pc.WritePort(console::kDacWriteIndex, index);
    for (std::uint8_t component : rgb) pc.WritePort(console::kDacData, component > 0 ? component - 1 : 0);
  }
}

void SaveKeys(const std::string& keys) {
  if (const char* path = std::getenv("FADEDEMO_KEYS_FILE")) {
    if (std::FILE* file = std::fopen(path, "w")) {
      std::fputs(keys.c_str(), file);
      std::fclose(file);
    }
  }
}

void Demo(console::Pc& pc) {
  const char kText[] = "FADE DONE";
  pc.SetTextMode();
  if (std::getenv("FADEDEMO_DRAW_FIRST"))
    pc.WriteString(0, 0, reinterpret_cast<const std::uint8_t*>(kText), sizeof kText - 1, 0x0E);
  for (int pass = 0; pass < 64; ++pass) FadePass(pc);
  pc.SetTextMode();
  pc.WriteString(0, 0, reinterpret_cast<const std::uint8_t*>(kText), sizeof kText - 1, 0x0E);
  std::string keys;
  for (;;) {
    const std::uint8_t key = pc.ReadKeyNoEcho();
    if (key == 'q' || key == 'A') SaveKeys(keys);
    if (key == 'q') pc.ExitProgram(0);
    if (key == 'A') std::abort();
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", key);
    keys += hex;
  }
}

}  // namespace

int main() { return console::RunProgram(Demo); }
