// The PC's 80x25 text font as the display draws it: 9x16 cells, the ninth
// column already repeated for the line-drawing glyphs C0h-DFh.
#pragma once

#include <array>
#include <cstdint>

namespace console::web {

inline constexpr int kGlyphWidth = 9;
inline constexpr int kGlyphHeight = 16;

// One row of a glyph: bit 8 is the leftmost pixel, bit 0 the ninth column.
using GlyphRows = std::array<std::uint16_t, kGlyphHeight>;
using VgaFont = std::array<GlyphRows, 256>;

// Generated at build time by tools/vgafont from libansilove's font.
extern const VgaFont kVgaFont;

}  // namespace console::web
