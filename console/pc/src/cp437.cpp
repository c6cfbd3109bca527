/*
 * Converts between code page 437 bytes and Unicode from one table, kCp437ToUnicode: indexed
 * directly on the way to UTF-8, and searched through a copy sorted by code point on the way back.
 */
#include "console/cp437.h"

#include <algorithm>
#include <utility>

namespace console {
namespace {

struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t byte;
};

// Sorted by code point at compile time, for a binary search.
constexpr auto kReverse = [] {
  std::array<ReverseEntry, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = {kCp437ToUnicode[b], static_cast<std::uint8_t>(b)};
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return table;
}();

}  // namespace

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Control codes keep their own value without a search, whatever the table holds for those bytes.
  if (codePoint < 0x20 || codePoint == 0x7F) return static_cast<std::uint8_t>(codePoint);
  if (codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](const ReverseEntry& e, char32_t cp) { return e.codePoint < cp; });
  // lower_bound gives the first entry not below codePoint, which may be a larger one or the end,
  // so equality still has to be checked.
  if (it == kReverse.end() || it->codePoint != codePoint) return std::nullopt;
  return it->byte;
}

std::size_t Cp437ToUtf8(std::uint8_t byte, char* out) {
  char32_t cp = kCp437ToUnicode[byte];
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  // The caller's buffer needs room for three bytes, and no zero is added: U+2588 becomes E2 96 88.
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace console
