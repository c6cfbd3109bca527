// Our block letters for the banner "WEXL NET APPLICATION": four pixel rows,
// two to a text cell (upper and lower half).
#pragma once

#include <array>
#include <string_view>

namespace applyform {

inline constexpr int kBannerPixelRows = 4;
inline constexpr int kBannerFirstColumn = 3;
inline constexpr int kBannerLastColumn = 77;
inline constexpr int kBannerWidth = kBannerLastColumn - kBannerFirstColumn + 1;

struct Glyph {
  char letter;
  std::array<std::string_view, kBannerPixelRows> rows;  // '#' lit, '.' dark
};

inline constexpr std::array<Glyph, 11> kBannerGlyphs = {{
    {'W', {"#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'E', {"###", "##.", "#..", "###"}},
    {'X', {"#.#", ".#.", ".#.", "#.#"}},
    {'L', {"#..", "#..", "#..", "###"}},
    {'N', {"#..#", "##.#", "#.##", "#..#"}},
    {'T', {"###", ".#.", ".#.", ".#."}},
    {'A', {".#.", "#.#", "###", "#.#"}},
    {'P', {"##.", "#.#", "##.", "#.."}},
    {'I', {"#", "#", "#", "#"}},
    {'C', {".##", "#..", "#..", ".##"}},
    {'O', {"###", "#.#", "#.#", "###"}},
}};

inline constexpr std::string_view kBannerText = "WEXL NET APPLICATION";
inline constexpr int kLetterGap = 1;  // blank columns between letters
inline constexpr int kWordGap = 3;    // blank columns between words

// The banner's pixels, columns 3-77 of the form.
using BannerPixels = std::array<std::array<bool, kBannerWidth>, kBannerPixelRows>;

namespace detail {
// An index, not a pointer: the sanitizers' null checks are not constant expressions.
constexpr int FindGlyph(char letter) {
  for (std::size_t i = 0; i < kBannerGlyphs.size(); ++i)
    if (kBannerGlyphs[i].letter == letter) return static_cast<int>(i);
  return -1;
}

// Returns the width used, or -1 when a letter has no glyph or the text overflows.
constexpr int LayOutBanner(BannerPixels& pixels) {
  int x = 0;
  bool startOfWord = true;
  for (char c : kBannerText) {
    if (c == ' ') {
      x += kWordGap;
      startOfWord = true;
      continue;
    }
    if (!startOfWord) x += kLetterGap;
    startOfWord = false;
    const int index = FindGlyph(c);
    if (index < 0) return -1;
    const Glyph& g = kBannerGlyphs[static_cast<std::size_t>(index)];
    const int width = static_cast<int>(g.rows[0].size());
    for (int y = 0; y < kBannerPixelRows; ++y) {
      if (static_cast<int>(g.rows[y].size()) != width) return -1;
      for (int dx = 0; dx < width; ++dx) {
        if (x + dx >= kBannerWidth) return -1;
        pixels[y][x + dx] = g.rows[y][dx] == '#';
      }
    }
    x += width;
  }
  return x;
}

constexpr BannerPixels BuildBanner() {
  BannerPixels pixels{};
  LayOutBanner(pixels);
  return pixels;
}
}  // namespace detail

inline constexpr BannerPixels kBannerPixels = detail::BuildBanner();

// The letters fill columns 3-77 exactly.
static_assert([] {
  BannerPixels p{};
  return detail::LayOutBanner(p) == kBannerWidth;
}());

}  // namespace applyform
