// Writes what the renderer decided as terminal sequences into one frame's
// buffer: cursor motion (each the cheapest of every way to write it),
// pens, the changed cells of a row (with ECH and REP where they pay), a
// band's scroll, the palette entries and the cursor. It keeps what the
// terminal is known to have at the cursor (place and pen).
//
// What sequences a terminal takes is in EncoderOptions: how glyphs go as
// bytes, how colours are named, whether REP repeats and whether a frame
// is wrapped in synchronized output. Another kind of terminal is another
// set of options (and, where it needs, another value of one of them), not
// another renderer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "screen_image.h"
#include "terminal/colour.h"
#include "terminal/renderer.h"
#include "terminal/shown_cell.h"

namespace console::terminal {

// How a glyph goes to the terminal as bytes.
enum class GlyphEncoding {
  Utf8,  // the code page 437 glyph's Unicode character
  // The code page 437 byte itself (a BBS terminal's); the glyphs below 20h
  // and 7Fh, which such a terminal may act on as controls, as printable
  // look-alikes.
  Cp437,
};

// The sequences the terminal knows.
enum class Dialect {
  Xterm,
  // ANSI-BBS (CTerm and its kin): SGR 0, 1 (bold: a bright foreground),
  // 5 and 30-37/40-47 only, so bold and blink go off through SGR 0; CUP,
  // CUU/CUD/CUF/CUB and BS to move (no CR: on a telnet link it waits for
  // an LF or NUL); DL and IL to move a band of rows; ED to clear, after
  // which line wrap is turned off (CSI ?7l) so the bottom-right cell
  // never scrolls; blanks written as spaces (no ECH, and EL is not drawn
  // by every ANSI-BBS renderer); the cursor shown or hidden, never shaped.
  AnsiBbs,
};

struct EncoderOptions {
  ColourMode colours = ColourMode::TrueColour;  // how SGR names the cells' colour codes
  GlyphEncoding glyphs = GlyphEncoding::Utf8;
  Repeat repeat = Repeat::None;   // what the terminal repeats on ESC [ n b
  bool synchronizedOutput = true;  // each frame inside mode 2026
  Dialect dialect = Dialect::Xterm;
};

// A glyph's bytes in `encoding` into `out` (room for 4); returns the count.
std::size_t EncodeGlyph(GlyphEncoding encoding, std::uint8_t glyph, char* out);
int GlyphLength(GlyphEncoding encoding, std::uint8_t glyph);

class SequenceEncoder {
 public:
  explicit SequenceEncoder(const EncoderOptions& options) : options_(options) {}

  const EncoderOptions& options() const { return options_; }
  EncoderOptions& options() { return options_; }

  // Nothing is known of the terminal's cursor, pen or cursor look.
  void Forget();

  // A frame: Begin, the steps, then End, which gives the bytes to send
  // (empty when the frame changed nothing).
  void Begin();
  std::string_view End();

  // Resets the pen and clears the whole terminal (beyond the 80x25 screen
  // too), the cursor at home.
  void ClearAll();
  // The bytes setting palette entry `ansi` (0-15) to `colour`.
  void SetPaletteEntry(int ansi, Rgb colour);
  // Draws the cells of `row` where `wanted` differs from `sent`; `sent`
  // is kept up to date.
  void DrawRow(int row, const ShownCell* wanted, ShownCell* sent);
  // Moves `shift`'s band with a scroll region. The lines that come in take
  // the current background (xterm's BCE): the shift's own, or the
  // terminal's default with `defaultBackground`. ANSI-BBS has no scroll
  // regions: the band moves by DL and IL, the lines that come in blank in
  // the shift's background, which is black there.
  void Scroll(const VerticalShift& shift, bool defaultBackground);
  // The cursor at `row`, `column` in the PC's cursor shape, or hidden.
  // `wanted`, `sent`: that row's cells (the move may write over some).
  void PlaceCursor(bool visible, int row, int column, std::uint16_t shape, const ShownCell* wanted,
                   const ShownCell* sent);

  // How many bytes the frame under way holds so far.
  std::size_t size() const { return size_; }

  // The bytes of SetPaletteEntry; `out` holds Renderer::kPaletteSetSize.
  static std::size_t FormatPaletteSet(int ansi, Rgb colour, char* out);

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  // What the terminal is known to show at the cursor: position and pen.
  struct Pen {
    int row = -1, column = -1;  // -1: not known
    std::uint32_t foreground = kUnknown, background = kUnknown;
    bool blink = false;
    bool bold = false;  // ANSI-BBS: the foreground's bright half
  };
  bool AnsiBbs() const { return options_.dialect == Dialect::AnsiBbs; }

  // `wanted`, `sent`: the row's cells (a relative move may write over
  // cells that already show what they should).
  void MoveTo(int row, int column, const ShownCell* wanted, const ShownCell* sent);
  bool Rewritable(int from, int to, const ShownCell* wanted, const ShownCell* sent) const;
  bool PenFits(const ShownCell& cell) const;
  void SetPen(const ShownCell& cell);
  void SetAnsiBbsPen(const ShownCell& cell);
  void MoveLines(const VerticalShift& shift);
  void AppendLineEdit(int row, int count, char final);  // CUP to the row's start, then ESC [ count final

  void Append(std::string_view text);
  void AppendNumber(int value);
  void AppendSequence(int number, char final);  // ESC [ n final; n omitted when 1
  void AppendGlyph(std::uint8_t glyph);

  EncoderOptions options_;
  Pen pen_;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;    // DECSCUSR value sent
  std::size_t bodyStart_ = 0;
  std::array<char, Renderer::kBufferSize> buffer_{};
  std::size_t size_ = 0;
};

}  // namespace console::terminal
