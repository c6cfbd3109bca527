// The renderer on displays built from arbitrary bytes: the first byte picks
// the colour mode, whether the terminal repeats (REP) and whether it is
// wider than the screen, the
// rest is a script of edits (cells, rectangles, moved row bands, cursor,
// palette, blink bit, lost terminal content) with a frame after each.
// Every frame must fit the renderer's buffer whole, an identical frame
// after it must send nothing, and a terminal emulator fed the frames must
// show the display's glyphs, colours (as near as the colour mode allows),
// blink and cursor, and nothing beside the screen.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "terminal/colour.h"

#include "console/cp437.h"
#include "terminal/renderer.h"
#include "vterm_terminal.h"

namespace {

using namespace console;
using namespace console::terminal;

void Check(bool ok) {
  if (!ok) std::abort();
}

using test_support::ColourFits;
using Emulator = test_support::VtermTerminal;

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return Next() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Edit(Script& script, Display& display, Renderer& renderer) {
  switch (script.Below(8)) {
    case 0: {  // one cell
      const int index = (script.Next() << 8 | script.Next()) % kCellCount;
      display.cells[index] = {script.Next(), script.Next()};
      break;
    }
    case 1: {  // a rectangle in one cell
      const int top = script.Below(kRows), left = script.Below(kColumns);
      const int bottom = std::min(kRows - 1, top + script.Below(kRows));
      const int right = std::min(kColumns - 1, left + script.Below(kColumns));
      const Cell cell{script.Next(), script.Next()};
      for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) display.At(r, c) = cell;
      break;
    }
    case 2: {  // a band of rows moved by some lines, the rows that come in cleared
      const int top = script.Below(kRows), bottom = std::min(kRows - 1, top + script.Below(kRows));
      const int lines = script.Below(2 * kRows + 1) - kRows;
      const Cell fill{0x20, script.Next()};
      const Display before = display;
      for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < kColumns; ++column) {
          const int from = row + lines;
          display.At(row, column) = from >= top && from <= bottom ? before.At(from, column) : fill;
        }
      break;
    }
    case 3: {  // cursor, anywhere (off the screen too)
      display.cursorRow = static_cast<std::int8_t>(script.Next());
      display.cursorColumn = static_cast<std::int8_t>(script.Next());
      display.cursorShape = static_cast<std::uint16_t>(script.Next() << 8 | script.Next());
      break;
    }
    case 4: {  // a DAC entry
      display.dac[script.Next()] = {script.Next(), script.Next(), script.Next()};
      break;
    }
    case 5: display.blinkEnabled = !display.blinkEnabled; break;
    case 6: renderer.Invalidate(); break;
    case 7: {  // a run of text
      int index = (script.Next() << 8 | script.Next()) % kCellCount;
      const std::uint8_t attribute = script.Next();
      for (int n = script.Below(160); n > 0 && index < kCellCount; --n)
        display.cells[index++] = {script.Next(), attribute};
      break;
    }
  }
}

void CheckShown(const Emulator& emulator, const Display& display, ColourMode mode) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell cell = display.At(row, column);
      const char32_t glyph = kCp437ToUnicode[cell.character];
      Check(emulator.GlyphAt(row, column) == glyph);
      // Colours as shown: the background always, the foreground and blink
      // where a glyph shows them.
      const CellLook look = Look(display, cell);
      const VTermScreenCell shown = emulator.CellAt(row, column);
      const std::optional<Rgb> background = emulator.ColourOf(shown.bg);
      Check(background && ColourFits(mode, look.background, *background));
      if (glyph == U' ') continue;
      const std::optional<Rgb> foreground = emulator.ColourOf(shown.fg);
      Check(foreground && ColourFits(mode, look.foreground, *foreground));
      Check(static_cast<bool>(shown.attrs.blink) == look.blink);
    }
    for (int column = kColumns; column < emulator.columns(); ++column)
      Check(emulator.GlyphAt(row, column) == U' ');
  }
  const bool inside = display.cursorRow >= 0 && display.cursorRow < kRows &&
                      display.cursorColumn >= 0 && display.cursorColumn < kColumns;
  const bool visible = inside && !CursorHidden(display.cursorShape);
  Check(emulator.cursorVisible == visible);
  if (visible) {
    const VTermPos cursor = emulator.Cursor();
    Check(cursor.row == display.cursorRow && cursor.col == display.cursorColumn);
  }
}

void CheckFrame(Emulator& emulator, Renderer& renderer, const Display& display) {
  const int writesBefore = emulator.writes;
  renderer.Frame(display);
  Check(emulator.writes - writesBefore <= 1);  // one piece, or nothing
  if (emulator.writes > writesBefore) {
    constexpr std::string_view kBegin = "\x1b[?2026h", kEnd = "\x1b[?2026l";
    // A frame cut at the buffer's end would lose its closing sequence.
    Check(emulator.last.size() < Renderer::kBufferSize);
    Check(emulator.last.starts_with(kBegin) && emulator.last.ends_with(kEnd));
    Check(emulator.last.size() > kBegin.size() + kEnd.size());
  }
  CheckShown(emulator, display, renderer.mode());
  const int writesAfter = emulator.writes;
  renderer.Frame(display);
  Check(emulator.writes == writesAfter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr ColourMode kModes[] = {ColourMode::Ansi16, ColourMode::Palette256, ColourMode::TrueColour};
  const ColourMode mode = kModes[data[0] % 3];
  const int columns = data[0] & 0x80 ? kColumns + 1 + (data[0] >> 2 & 0x0F) : kColumns;
  Script script(data + 1, size - 1);

  Emulator emulator(columns);
  Renderer renderer(emulator, mode);
  renderer.SetTerminalColumns(columns);
  renderer.SetRepeat((data[0] & 0x40) == 0 ? Repeat::None : data[0] & 0x01 ? Repeat::Ascii : Repeat::Any);
  Display display;
  display.dac = DefaultDac();
  CheckFrame(emulator, renderer, display);
  // Each frame is checked cell by cell in the emulator: a bounded script
  // keeps one input fast.
  constexpr int kMostEdits = 24;
  for (int edits = 0; edits < kMostEdits && !script.Done(); ++edits) {
    Edit(script, display, renderer);
    CheckFrame(emulator, renderer, display);
  }
  return 0;
}
