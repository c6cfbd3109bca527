/*
 * Draws frames through libtickit, whose output is gathered in memory and written to the pipe once
 * per frame. Prepare turns the changed cells into runs of one pen, both for a full update and for
 * one after a scroll. Frame picks one of the two lists, draws it through the render buffer and
 * sends the result. Pens are made on first use and kept until the destructor.
 */
#include "bench/tickit_peer.h"

#include <cstring>

#include <tickit.h>

#include "console/fd_output.h"

namespace bench {

TickitPeer::TickitPeer(ColourMode mode, int rows, int columns) : mode_(mode), columns_(columns) {
  TickitTermBuilder builder{};
  builder.termtype = mode == ColourMode::Ansi16 ? "xterm" : "xterm-256color";
  builder.open = TickitTermBuilder::TICKIT_NO_OPEN;
  builder.output_func = &TickitPeer::Output;
  // The terminal keeps this pointer and hands it back to Output, so the object must stay where it
  // is.
  builder.output_func_user = this;
  term_ = tickit_term_build(&builder);
  if (term_ == nullptr) return;
  if (mode == ColourMode::TrueColour) {
    // The reply to a settings query, reporting a colour set as RGB. The length passed leaves out
    // the closing NUL.
    constexpr char kRgbReply[] = "\x1bP1$r38:2:0:1:2m\x1b\\";
    tickit_term_input_push_bytes(term_, kRgbReply, sizeof kRgbReply - 1);
  }
  tickit_term_set_size(term_, rows, columns);
  tickit_term_flush(term_);
  buffer_ = tickit_renderbuffer_new(rows, columns);
  written_.reserve(std::size_t{1} << 20);  // no allocation inside a timed frame
  written_.clear();  // the start-up probes are no frame
}

TickitPeer::~TickitPeer() {
  for (auto& [key, pen] : pens_) tickit_pen_unref(pen);
  if (buffer_ != nullptr) tickit_renderbuffer_unref(buffer_);
  if (term_ != nullptr) tickit_term_unref(term_);
}

void TickitPeer::Output(TickitTerm*, const char* bytes, std::size_t count, void* self) {
  static_cast<TickitPeer*>(self)->written_.append(bytes, count);
}

TickitPen* TickitPeer::PenFor(const PeerCell& cell) {
  const std::uint32_t f = LibraryColour(mode_, cell.foreground), b = LibraryColour(mode_, cell.background);
  // Blink is bit 0, the background bits 1 to 24, the foreground from bit 25: foreground 1,
  // background 2 and blink give 0x2000005. The reference points into the map, so the new pen below
  // is stored there. Equal looks share one pointer, which Runs compares.
  TickitPen*& pen = pens_[std::uint64_t{f} << 25 | std::uint64_t{b} << 1 | (cell.blink ? 1 : 0)];
  if (pen == nullptr) {
    pen = tickit_pen_new();
    if (mode_ == ColourMode::TrueColour) {
      auto rgb = [](std::uint32_t c) {
        return TickitPenRGB8{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)};
      };
      // The palette index goes with it, for terminals without RGB.
      tickit_pen_set_colour_attr(pen, TICKIT_PEN_FG, 7);
      // The index has to be set before the RGB value, because setting an index clears the RGB
      // part.
      tickit_pen_set_colour_attr_rgb8(pen, TICKIT_PEN_FG, rgb(f));
      tickit_pen_set_colour_attr(pen, TICKIT_PEN_BG, 0);
      tickit_pen_set_colour_attr_rgb8(pen, TICKIT_PEN_BG, rgb(b));
    } else {
      tickit_pen_set_colour_attr(pen, TICKIT_PEN_FG, static_cast<int>(f));
      tickit_pen_set_colour_attr(pen, TICKIT_PEN_BG, static_cast<int>(b));
    }
    tickit_pen_set_bool_attr(pen, TICKIT_PEN_BLINK, cell.blink);
  }
  return pen;
}

// Cells at columns 4, 5, 6 and 8 in one pen give two puts: the first ends at 4 + 3 = 7, which is
// not 8. Only neighbours in the list are joined, so cells out of order make more puts.
void TickitPeer::Runs(const std::vector<PeerCell>& cells, std::vector<Put>& puts) {
  puts.clear();
  for (const PeerCell& c : cells) {
    TickitPen* pen = PenFor(c);
    // A cell right after the last run's, in its pen, joins that run.
    if (puts.empty() || puts.back().row != c.row || puts.back().column + puts.back().cells != c.column ||
        puts.back().pen != pen)
      puts.push_back({c.row, c.column, 0, pen, {}});
    Put& put = puts.back();
    ++put.cells;
    // UTF-8 of up to three bytes, for glyphs up to U+FFFF: U+2588 becomes E2 96 88.
    const char32_t u = c.glyph;
    if (u < 0x80) {
      put.text += static_cast<char>(u);
    } else if (u < 0x800) {
      put.text += static_cast<char>(0xC0 | (u >> 6));
      put.text += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      put.text += static_cast<char>(0xE0 | (u >> 12));
      put.text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      put.text += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
}

void TickitPeer::Prepare(const PeerFrame& frame) {
  Runs(frame.changed, puts_);
  scroll_ = frame.scroll;
  Runs(frame.changedAfterScroll, scrolledPuts_);
  cursorVisible_ = frame.cursorVisible;
  cursorRow_ = frame.cursorRow;
  cursorColumn_ = frame.cursorColumn;
}

void TickitPeer::Frame() {
  // The band the program scrolled, when the terminal can scroll it; else
  // every changed cell.
  const std::vector<Put>* puts = &puts_;
  if (scroll_.lines != 0) {
    // The bottom row is inclusive: rows 2 to 23 make a band of 22 lines.
    const TickitRect band{scroll_.top, 0, scroll_.bottom - scroll_.top + 1, columns_};
    if (tickit_term_scrollrect(term_, band, scroll_.lines, 0)) puts = &scrolledPuts_;
  }
  for (const Put& p : *puts) {
    tickit_renderbuffer_setpen(buffer_, p.pen);
    tickit_renderbuffer_text_at(buffer_, p.row, p.column, p.text.c_str());
  }
  tickit_renderbuffer_flush_to_term(buffer_, term_);
  const int visible = cursorVisible_ ? 1 : 0;
  // shownCursor_ starts at -1, so the first frame sets the visibility either way.
  if (visible != shownCursor_) {
    tickit_term_setctl_int(term_, TICKIT_TERMCTL_CURSORVIS, visible);
    shownCursor_ = visible;
  }
  // Drawing moves the cursor, so it is placed after the buffer is flushed.
  if (visible) tickit_term_goto(term_, cursorRow_, cursorColumn_);
  // Whatever libtickit still holds reaches Output here, before written_ is sent.
  tickit_term_flush(term_);
  if (!written_.empty()) console::WriteAll(pipe_.writeFd(), written_.data(), written_.size());
  written_.clear();
}

std::uint64_t TickitPeer::Drain(std::string* capture) { return pipe_.Drain(capture); }

}  // namespace bench
