/*
 * Turns one line of UTF-8 into code page 437, one byte per character. Cp437FromUtf8 has Decode
 * step through the text, then refuses the first character that fails a check by throwing a
 * SourceError. The caller gets either the whole line or no text at all.
 */
#include "tools/issuec/cp437_text.h"

#include <cstdint>
#include <cstdio>

#include "console/cp437.h"
#include "tools/issuec/source_error.h"

namespace issuec {
namespace {

// Decodes one code point at `at`, or returns false for malformed UTF-8.
bool Decode(std::string_view text, std::size_t& at, char32_t& codePoint) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The shift masks off the lead's length bits. For E2 94 80 the lead leaves 2, and the loop makes
  // it 94h, then 2500h.
  codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    codePoint = codePoint << 6 | (byte(at + i) & 0x3F);
  }
  // Smallest code point for each length. It refuses overlong forms: C0 80 decodes to 0, below the
  // 80h that two bytes must reach.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return false;
  at += length;
  return true;
}

}  // namespace

std::string Cp437FromUtf8(std::string_view utf8, int line) {
  std::string out;
  std::size_t at = 0;
  int column = 1;
  while (at < utf8.size()) {
    char32_t codePoint = 0;
    if (!Decode(utf8, at, codePoint)) throw SourceError(line, "not UTF-8", column, "save the file as UTF-8");
    auto byte = console::UnicodeToCp437(codePoint);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    if (!byte)
      throw SourceError(line, std::string(name) + " is not in code page 437", column,
                        "use a character the PC has: a straight ' or \" for curly quotes, - for dashes");
    if (codePoint < 0x20 || codePoint == 0x7F)
      throw SourceError(line, std::string("control character ") + name, column,
                        codePoint == '\t' ? "write blanks instead of the tab" : "remove it");
    // Ordinary glyphs can land here too: U+263A is byte 01h.
    if (*byte < 0x20)
      throw SourceError(line, std::string(name) + " is a code page 437 byte below 20h", column,
                        "the reader shows no characters below 20h: use another");
    out.push_back(static_cast<char>(*byte));
    ++column;
  }
  return out;
}

}  // namespace issuec
