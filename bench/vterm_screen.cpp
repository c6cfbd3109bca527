/*
 * Plays streams into libvterm to read the final screen or to time the emulator, and compares two
 * such screens cell by cell. FinalScreenInVterm and VtermCpuNs feed the stream as they get it, so
 * a caller passes it through ForVterm first. Each run makes and frees its own emulator, so nothing
 * carries over from one stream to the next. Colours become tagged integers in ColourOf, and Near
 * relies on those tags when it compares them.
 */
#include "bench/vterm_screen.h"

#include <vterm.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "bench/cpu_clock.h"

namespace bench {
namespace {

// The top byte tells the forms apart: 0 for RGB, 1 for a palette entry from 16 up, 2 for the
// default. Entry 196 becomes 0x010000C4, while entry 1 is looked up and returned as RGB. The
// default is tested first because its flag sits beside an ordinary colour value. The colour is a
// copy, so converting it leaves the caller's cell alone.
std::uint32_t ColourOf(VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 2u << 24;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16) return 1u << 24 | colour.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return std::uint32_t{colour.rgb.red} << 16 | std::uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Palette entry 16 is black, as entry 0 is by default (termbox sends it
  // for black).
  if (a == (1u << 24 | 16)) a = 0;
  if (b == (1u << 24 | 16)) b = 0;
  if (a == b) return true;
  // Palette entries and defaults carry no components to measure, so they match only when equal.
  // With tolerance 4, 0x102030 and 0x142030 are near.
  if ((a >> 24) != 0 || (b >> 24) != 0) return false;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// The screen layer with callbacks that take every property (libvterm
// leaves a screen without callbacks half set up).
VTerm* NewVterm(int rows, int columns, VTermScreen*& screen) {
  // Static because libvterm keeps the pointer, not a copy of the table.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp, VTermValue*, void*) { return 1; };
    return c;
  }();
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  screen = vterm_obtain_screen(vt);
  vterm_screen_set_callbacks(screen, &callbacks, nullptr);
  // The reset sends the starting properties through the callbacks, so they must be set by now.
  vterm_screen_reset(screen, 1);
  return vt;
}

}  // namespace

namespace {

// One SGR's parameters, written again as SGRs of at most 16 parameters,
// never splitting a colour (38/48 with its 2;r;g;b or 5;n).
void SplitSgr(std::string_view parameters, std::string& out) {
  std::vector<std::string_view> list;
  // Empty parameters are kept: an empty string gives one empty entry, and the output is still a
  // plain reset, ESC [ m.
  for (std::size_t start = 0;;) {
    const std::size_t end = parameters.find(';', start);
    list.push_back(parameters.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::size_t inGroup = 0;
  out += "\x1b[";
  for (std::size_t i = 0; i < list.size();) {
    std::size_t take = 1;
    // 38;2;r;g;b is five entries and 38;5;n three; the next line caps this when the list ends
    // early.
    if ((list[i] == "38" || list[i] == "48") && i + 1 < list.size()) take = list[i + 1] == "2" ? 5 : 3;
    take = std::min(take, list.size() - i);
    // After 14 single parameters, a 38;5;n would make 17, so it opens a new SGR. Attributes add up
    // from one SGR to the next, so the effect is the same.
    if (inGroup > 0 && inGroup + take > 16) {
      out += "m\x1b[";
      inGroup = 0;
    }
    for (std::size_t k = 0; k < take; ++k) {
      if (inGroup > 0) out += ';';
      out += list[i + k];
      ++inGroup;
    }
    i += take;
  }
  out += 'm';
}

// libvterm 0.1.4 decodes a whole write into an array on the stack: fed
// in pieces, or a long stream overflows the stack.
void Feed(VTerm* vt, std::string_view stream) {
  constexpr std::size_t kPiece = 65536;
  for (std::size_t at = 0; at < stream.size(); at += kPiece)
    vterm_input_write(vt, stream.data() + at, std::min(kPiece, stream.size() - at));
}

}  // namespace

std::string ForVterm(std::string_view stream) {
  std::string out;
  out.reserve(stream.size() + stream.size() / 16);
  for (std::size_t i = 0; i < stream.size();) {
    // Everything but a CSI is copied byte by byte, including an ESC at the very end.
    if (stream[i] != '\x1b' || i + 1 >= stream.size() || stream[i + 1] != '[') {
      out += stream[i++];
      continue;
    }
    std::size_t end = i + 2;
    while (end < stream.size() && !(stream[end] >= 0x40 && stream[end] <= 0x7E)) ++end;
    // A CSI without its final byte is passed on unchanged.
    if (end >= stream.size()) {
      out.append(stream.substr(i));
      break;
    }
    if (stream[end] == 'm') {
      // The search starts at the 8 so that it finds both 38 and 48. 38:2::1:2:3 loses its second
      // colon in the pair, then becomes 38;2;1;2;3.
      std::string parameters(stream.substr(i + 2, end - i - 2));
      // "38:2::r:g:b" (ncurses) and "38:2:r:g:b" (libtickit) both as 38;2;r;g;b.
      for (std::size_t at; (at = parameters.find("8:2::")) != std::string::npos;) parameters.erase(at + 3, 1);
      for (char& c : parameters)
        if (c == ':') c = ';';
      SplitSgr(parameters, out);
    } else {
      out.append(stream.substr(i, end + 1 - i));
    }
    i = end + 1;
  }
  return out;
}

EmulatedScreen FinalScreenInVterm(std::string_view stream, int rows, int columns) {
  VTermScreen* screen = nullptr;
  VTerm* vt = NewVterm(rows, columns, screen);
  Feed(vt, stream);
  EmulatedScreen out;
  out.rows = rows;
  out.columns = columns;
  out.cells.reserve(static_cast<std::size_t>(rows * columns));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      // A cell never written holds 0 and is read as a space, so it equals one where a space was
      // drawn. Only the first code point of a cell is kept.
      out.cells.push_back({cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                           ColourOf(screen, cell.fg, true), ColourOf(screen, cell.bg, false),
                           cell.attrs.blink != 0});
    }
  vterm_free(vt);
  return out;
}

std::int64_t VtermCpuNs(std::string_view stream, int rows, int columns, int repeats) {
  // Stays -1 when repeats is zero or less. Making and freeing the emulator lies outside the timed
  // part.
  std::int64_t best = -1;
  for (int r = 0; r < repeats; ++r) {
    VTermScreen* screen = nullptr;
    VTerm* vt = NewVterm(rows, columns, screen);
    const std::int64_t t0 = ThreadCpuNs();
    Feed(vt, stream);
    const std::int64_t spent = ThreadCpuNs() - t0;
    vterm_free(vt);
    if (best < 0 || spent < best) best = spent;
  }
  return best;
}

ScreenDifference CompareScreens(const EmulatedScreen& ours, const EmulatedScreen& theirs, int rows,
                                int columns, int tolerance, bool blink) {
  ScreenDifference d;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      // Each screen is indexed by its own width, so the two may differ in size, but both must hold
      // at least rows x columns.
      const EmulatedCell& a = ours.cells[static_cast<std::size_t>(row * ours.columns + column)];
      const EmulatedCell& b = theirs.cells[static_cast<std::size_t>(row * theirs.columns + column)];
      const bool blank = a.glyph == U' ';
      const bool same = a.glyph == b.glyph && Near(a.background, b.background, tolerance) &&
                        (blank || (Near(a.foreground, b.foreground, tolerance) && (!blink || a.blink == b.blink)));
      if (same) continue;
      // Every difference is counted, but only the first is described. Tagged colours print as
      // seven digits: the default shows as 2000000.
      if (d.cells++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text, "row %d column %d: U+%04X %06X/%06X%s against U+%04X %06X/%06X%s", row,
                      column, static_cast<unsigned>(a.glyph), a.foreground, a.background, a.blink ? " blink" : "",
                      static_cast<unsigned>(b.glyph), b.foreground, b.background, b.blink ? " blink" : "");
        d.first = text;
      }
    }
  return d;
}

}  // namespace bench
