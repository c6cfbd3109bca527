#include "terminal/renderer.h"

#include <array>
#include <cstdint>

#include "display_converter.h"
#include "screen_image.h"
#include "scroll_detect.h"
#include "sequence_encoder.h"

namespace console::terminal {
namespace {

// Bands of rows scrolled in one frame at the most.
constexpr int kMostBands = 4;

}  // namespace

// A frame: the converter brings `wanted` up to display memory; rows whose
// wanted cells may differ from what the terminal shows (`sent`) are dirty;
// the band search finds bands to scroll into place; the encoder writes
// the scrolls and each dirty row's changed cells, and the sink gets the
// frame in one write.
struct Renderer::State {
  explicit State(ColourMode colourMode) : mode(colourMode), converter(colourMode), encoder(EncoderOptions{colourMode}) {}

  void Invalidate();
  void SetChangedPaletteEntries();
  void ScrollMovedBands();
  void DrawChangedRows();
  void PlaceCursor(const Display& display);

  ColourMode mode;
  DisplayConverter converter;
  SequenceEncoder encoder;
  BandSearch search;
  ScreenImage wanted;
  ScreenImage sent;  // what the terminal shows
  bool fullRedraw = true;
  bool widerTerminal = false;
  int shownRows = kRows;
  bool paletteMode = false;
  std::array<Rgb, 16> sentPalette{};
  bool paletteKnown = false;
  std::uint32_t dirty = 0;  // a bit a row whose wanted cells may differ from the sent ones
  bool ansiBbs = false;     // bands move by DL and IL, not scroll regions
  std::array<RowStart, kRows> rowStarts{};
  ScreenImage beforeDrawn;  // each row the last frame drew, as the terminal showed it before
  int rowStartCount = 0;
};

void Renderer::State::Invalidate() {
  fullRedraw = true;
  paletteKnown = false;
  sent.Fill(kUnknownCell);
  encoder.Forget();
  dirty = (1u << kRows) - 1;
}

void Renderer::State::SetChangedPaletteEntries() {
  const std::array<Rgb, 16>& palette = converter.Palette();
  for (int pc = 0; pc < 16; ++pc) {
    if (paletteKnown && palette[pc] == sentPalette[pc]) continue;
    encoder.SetPaletteEntry(PcToAnsi(pc), palette[pc]);
    sentPalette[pc] = palette[pc];
  }
  paletteKnown = true;
}

void Renderer::State::ScrollMovedBands() {
  VerticalShift shifts[kMostBands];
  // On a wider terminal the lines that come in are left in its default
  // background. A BBS terminal's DL and IL fill them with the pen's
  // background or its default one: the encoder makes both black.
  IncomingLines incoming;
  if (widerTerminal)
    incoming.kind = IncomingLines::Unknown;
  else if (ansiBbs)
    incoming = {IncomingLines::Background, 0};
  const int found = search.Find(sent, wanted, incoming, shifts, kMostBands);
  for (int band = 0; band < found; ++band) {
    const VerticalShift& shift = shifts[band];
    encoder.Scroll(shift, widerTerminal);
    sent.Scroll(shift, incoming.kind == IncomingLines::Unknown ? kUnknownCell : BlankCell(shift.background));
    for (int row = shift.top; row <= shift.bottom; ++row) dirty |= 1u << row;
  }
}

void Renderer::State::DrawChangedRows() {
  for (int row = 0; row < kRows; ++row) {
    if ((dirty >> row & 1) == 0) continue;
    // A row a scroll brought into place needs nothing (most of a band).
    if (sent.SameRow(row, wanted, row)) continue;
    rowStarts[static_cast<std::size_t>(rowStartCount++)] = {static_cast<std::uint32_t>(encoder.size()),
                                                            static_cast<std::uint8_t>(row)};
    beforeDrawn.CopyRow(row, sent, row);
    encoder.DrawRow(row, wanted.Row(row), sent.RowToWrite(row));
    sent.TakeSummary(row, wanted, row);
  }
  dirty = 0;
}

void Renderer::State::PlaceCursor(const Display& display) {
  const bool inside = display.cursorRow >= 0 && display.cursorRow < kRows && display.cursorColumn >= 0 &&
                      display.cursorColumn < kColumns;
  const bool visible = inside && !CursorHidden(display.cursorShape);
  const int row = visible ? display.cursorRow : 0;
  encoder.PlaceCursor(visible, row, display.cursorColumn, display.cursorShape, wanted.Row(row), sent.Row(row));
}

Renderer::Renderer(ByteSink& sink, ColourMode mode) : sink_(sink), state_(std::make_unique<State>(mode)) {
  Invalidate();
}

Renderer::~Renderer() = default;

ColourMode Renderer::mode() const { return state_->mode; }
void Renderer::SetTerminalColumns(int columns) { state_->widerTerminal = columns > kColumns; }
void Renderer::SetTerminalRows(int rows) { state_->shownRows = rows < kRows ? rows : kRows; }
void Renderer::SetRepeat(Repeat repeat) { state_->encoder.options().repeat = repeat; }

void Renderer::SetAnsiBbs() {
  State& s = *state_;
  s.ansiBbs = true;
  EncoderOptions& options = s.encoder.options();
  options.colours = ColourMode::Ansi16;
  options.glyphs = GlyphEncoding::Cp437;
  options.repeat = Repeat::None;
  options.synchronizedOutput = false;
  options.dialect = Dialect::AnsiBbs;
  Invalidate();
}

const Renderer::RowStart* Renderer::lastFrameRows() const { return state_->rowStarts.data(); }
int Renderer::lastFrameRowCount() const { return state_->rowStartCount; }

void Renderer::CutLastFrame(std::size_t offset) {
  State& s = *state_;
  bool cut = false;
  for (int n = 0; n < s.rowStartCount; ++n) {
    const RowStart& start = s.rowStarts[static_cast<std::size_t>(n)];
    if (start.offset < offset) continue;
    cut = true;
    // None of the row's bytes went out: it shows what it showed before.
    s.sent.CopyRow(start.row, s.beforeDrawn, start.row);
    s.dirty |= 1u << start.row;
  }
  s.rowStartCount = 0;
  if (cut) s.encoder.Forget();  // the cursor and pen were where the cut part left them
}

std::string_view Renderer::CutFrameEnd() const {
  // The pen the cut part left (blink, which the encoder takes as off once
  // it forgot the pen, among it) back to the default; the ANSI-BBS pen
  // starts with SGR 0 anyway.
  if (state_->ansiBbs) return {};
  return state_->encoder.options().synchronizedOutput ? "\x1b[0m\x1b[?2026l" : "\x1b[0m";
}

void Renderer::SetPaletteMode(bool on) {
  State& s = *state_;
  if (on == s.paletteMode || (on && s.ansiBbs)) return;
  s.paletteMode = on;
  s.converter.SetPaletteMode(on);  // every row is converted again
  s.encoder.options().colours = s.converter.CellMode();
  Invalidate();
}

std::size_t Renderer::FormatPaletteSet(int ansi, Rgb colour, char* out) {
  return SequenceEncoder::FormatPaletteSet(ansi, colour, out);
}

void Renderer::Invalidate() { state_->Invalidate(); }

void Renderer::Frame(const Display& display) {
  State& s = *state_;
  // Rows of memory that changed are dirty where their cells differ from
  // the sent ones: rows whose hashes differ differ; equal hashes are
  // checked cell by cell.
  const std::uint32_t written = s.converter.Convert(display, s.wanted, !s.fullRedraw);
  for (int row = 0; row < kRows; ++row)
    if ((written >> row & 1) != 0 && !s.wanted.SameRow(row, s.sent, row)) s.dirty |= 1u << row;
  s.encoder.Begin();
  s.rowStartCount = 0;
  const bool redraw = s.fullRedraw;
  if (s.fullRedraw) {
    s.encoder.ClearAll();
    // A BBS terminal's screen, cleared after SGR 0, is blank on black; a
    // terminal's own default background may be anything.
    if (s.ansiBbs) s.sent.Fill(BlankCell(0));
    s.fullRedraw = false;
  }
  if (s.paletteMode) s.SetChangedPaletteEntries();
  // Rows the terminal lacks count as sent, so they are never drawn.
  for (int row = s.shownRows; row < kRows; ++row) {
    s.sent.CopyRow(row, s.wanted, row);
    s.dirty &= ~(1u << row);
  }
  if (s.dirty != 0) {
    if (!redraw && s.shownRows == kRows) s.ScrollMovedBands();
    s.DrawChangedRows();
  }
  s.PlaceCursor(display);
  const std::string_view frame = s.encoder.End();
  if (!frame.empty()) sink_.Write(frame.data(), frame.size());
}

}  // namespace console::terminal
