// A small program on the console library for the tmux test: a coloured
// title, a box, the last key bytes read in hex; 'q' prints a farewell and
// exits; 'A' aborts. Writes its process id where TERMDEMO_PID_FILE says.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/pc.h"
#include "launcher/program.h"

namespace {

void WriteText(console::Pc& pc, int row, const char* text, console::Attribute attribute) {
  int count = 0;
  while (text[count] != 0) ++count;
  pc.WriteString(row, 0, reinterpret_cast<const std::uint8_t*>(text), count, attribute);
}

void Demo(console::Pc& pc) {
  if (const char* pidFile = std::getenv("TERMDEMO_PID_FILE")) {
    if (std::FILE* file = std::fopen(pidFile, "w")) {
      std::fprintf(file, "%d\n", static_cast<int>(getpid()));
      std::fclose(file);
    }
  }
  pc.SetTextMode();
  WriteText(pc, 0, "TERMDEMO READY", 0x1E);
  WriteText(pc, 1, "\xC9\xCD\xCD\xBB \x82t\x82", 0x0A);
  std::array<std::uint8_t, 8> last{};
  int count = 0;
  for (;;) {
    pc.SetCursorPosition(3, 0);
    char line[64];
    int length = std::snprintf(line, sizeof line, "KEYS");
    for (int i = 0; i < count; ++i) length += std::snprintf(line + length, sizeof line - length, " %02X", last[i]);
    while (length < 40) line[length++] = ' ';
    line[length] = 0;
    WriteText(pc, 2, line, 0x07);
    const std::uint8_t key = pc.ReadKeyNoEcho();
    if (key == 'q') {
      pc.SetCursorPosition(5, 0);
      pc.PrintDollarString(reinterpret_cast<const std::uint8_t*>("bye from termdemo\r\n$"));
      pc.ExitProgram(0);
    }
    if (key == 'A') std::abort();  // as a failed assertion ends a program
    if (count == static_cast<int>(last.size())) {
      for (std::size_t i = 1; i < last.size(); ++i) last[i - 1] = last[i];
      --count;
    }
    last[count++] = key;
  }
}

}  // namespace

int main() { return console::RunProgram(Demo); }
