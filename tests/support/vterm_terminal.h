// A real terminal emulator (libvterm) as the oracle for what the renderer
// writes: a byte sink that shows what it is fed, with the VGA colours as
// its palette 0-15 so a 16-colour frame reads back as RGB, and the rule for
// how near a shown colour must be to the wanted one in each colour mode.
// Header-only, so the fuzz build (its own instrumented flags) and the unit
// tests share it without a library of each kind.
#pragma once

#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/cell.h"
#include "terminal/byte_sink.h"
#include "terminal/colour.h"

namespace test_support {

using console::terminal::ColourMode;
using console::terminal::Rgb;

// The 16 VGA text colours in ANSI order (black, red, green, brown, blue,
// magenta, cyan, grey, then the bright ones), as 8-bit RGB.
inline constexpr Rgb kVgaInAnsiOrder[16] = {
    {0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
    {0, 0, 170},   {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
    {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
    {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

inline int Distance(Rgb a, Rgb b) {
  const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

// xterm's palette entries 16-255, worked out here independently of the
// renderer (libvterm's own differ from xterm's).
inline Rgb XtermPaletteEntry(int index) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int cube = index - 16;
  return {static_cast<std::uint8_t>(kLevels[cube / 36]), static_cast<std::uint8_t>(kLevels[cube / 6 % 6]),
          static_cast<std::uint8_t>(kLevels[cube % 6])};
}

// Remembered per colour: the fuzzer asks for the same few colours often.
inline int NearestDistanceIn256(Rgb wanted) {
  static std::unordered_map<std::uint32_t, int> known;
  const std::uint32_t key = static_cast<std::uint32_t>(wanted.red << 16 | wanted.green << 8 | wanted.blue);
  if (auto found = known.find(key); found != known.end()) return found->second;
  int best = 1 << 30;
  for (int i = 16; i < 256; ++i) best = std::min(best, Distance(wanted, XtermPaletteEntry(i)));
  known.emplace(key, best);
  return best;
}

inline Rgb NearestVga(Rgb wanted) {
  Rgb best = kVgaInAnsiOrder[0];
  for (Rgb candidate : kVgaInAnsiOrder)
    if (Distance(wanted, candidate) < Distance(wanted, best)) best = candidate;
  return best;
}

// Whether `got` is as near to `wanted` as `mode` can come.
inline bool ColourFits(ColourMode mode, Rgb wanted, Rgb got) {
  switch (mode) {
    case ColourMode::TrueColour: return wanted == got;
    case ColourMode::Palette256: return Distance(wanted, got) == NearestDistanceIn256(wanted);
    case ColourMode::Ansi16: return NearestVga(wanted) == got;
  }
  return false;
}

class VtermTerminal : public console::terminal::ByteSink {
 public:
  explicit VtermTerminal(int rows = console::kRows, int columns = console::kColumns)
      : vt_(vterm_new(rows, columns)), columns_(columns) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermTerminal::SetTermProp;
    callbacks_.sb_pushline = &VtermTerminal::PushLine;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    VTermState* state = vterm_obtain_state(vt_);
    for (int i = 0; i < 16; ++i) {
      VTermColor colour;
      vterm_color_rgb(&colour, kVgaInAnsiOrder[i].red, kVgaInAnsiOrder[i].green, kVgaInAnsiOrder[i].blue);
      vterm_state_set_palette_color(state, i, &colour);
    }
  }
  ~VtermTerminal() { vterm_free(vt_); }
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  void Write(const char* bytes, std::size_t count) override {
    ++writes;
    bytesWritten += count;
    last.assign(bytes, count);
    vterm_input_write(vt_, bytes, count);
  }
  // Bytes from elsewhere (another program's output), not counted as writes.
  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  char32_t GlyphAt(int row, int column) const {
    const VTermScreenCell cell = CellAt(row, column);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }
  // A colour as RGB, or nothing for the terminal's default colour; palette
  // entries 16-255 are read as the index and looked up in xterm's palette.
  std::optional<Rgb> ColourOf(VTermColor colour) const {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return std::nullopt;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16) return XtermPaletteEntry(colour.indexed.idx);
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  int columns() const { return columns_; }
  // Bold shows the bright colour of 0-7, as BBS terminals show it.
  void SetBoldBrightens() { vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1); }

  int writes = 0;
  std::size_t bytesWritten = 0;
  std::string last;  // the latest write
  bool cursorVisible = true;
  int cursorShape = 0;
  int linesScrolledOff = 0;

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = value->number;
    return 1;
  }
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermTerminal*>(user)->linesScrolledOff;
    return 1;
  }

  VTerm* vt_;
  int columns_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace test_support
