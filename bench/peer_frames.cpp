#include "bench/peer_frames.h"

#include "console/cp437.h"

namespace bench {

std::vector<PeerFrame> PeerFrames(const std::vector<console::Display>& frames, ColourMode mode) {
  using namespace console::terminal;
  std::vector<PeerFrame> out;
  out.reserve(frames.size());
  ShownScreen before{}, now{};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const console::Display& d = frames[f];
    const ColourCodes codes = TextColourCodes(d.dac, mode);
    ShowCells(d, codes, 0, console::kCellCount, now);
    PeerFrame frame;
    for (int i = 0; i < console::kCellCount; ++i) {
      if (f > 0 && now[i] == before[i]) continue;
      const console::Cell cell = d.cells[i];
      const TextColours colours = DecodeAttribute(cell.attribute, d.blinkEnabled);
      frame.changed.push_back({static_cast<std::uint16_t>(i / console::kColumns),
                               static_cast<std::uint16_t>(i % console::kColumns),
                               console::kCp437ToUnicode[now[i].glyph],
                               codes[static_cast<std::size_t>(colours.foreground)],
                               codes[static_cast<std::size_t>(colours.background)], now[i].blink});
    }
    const bool inside = d.cursorRow >= 0 && d.cursorRow < console::kRows && d.cursorColumn >= 0 &&
                        d.cursorColumn < console::kColumns;
    frame.cursorVisible = inside && !console::CursorHidden(d.cursorShape);
    frame.cursorRow = d.cursorRow;
    frame.cursorColumn = d.cursorColumn;
    out.push_back(std::move(frame));
    before = now;
  }
  return out;
}

}  // namespace bench
