/*
 * Walks the text once, copying plain characters and turning each escape into one byte; the first
 * bad escape gives up the whole script. The result may hold zero bytes, so its size counts, not a
 * terminator.
 */
#include "tools/screenshot/key_script.h"

#include "console/hex_digit.h"

namespace screenshot {

using console::HexDigit;

std::optional<std::string> DecodeKeyScript(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      keys.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': keys.push_back('\r'); break;
      case 'n': keys.push_back('\n'); break;
      case 't': keys.push_back('\t'); break;
      case 'e': keys.push_back('\x1b'); break;
      case 'a': keys.push_back('\a'); break;
      case 'b': keys.push_back('\b'); break;
      case '\\': keys.push_back('\\'); break;
      // Not octal: "\012" gives a zero byte, then the plain characters '1' and '2'.
      case '0': keys.push_back('\0'); break;
      case 'x': {
        int value = 0, digits = 0;
        // Two digits at most, so "\x1b5" is 1Bh followed by a plain '5'.
        while (digits < 2 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
          value = value * 16 + HexDigit(text[++i]);
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        keys.push_back(static_cast<char>(value));
        break;
      }
      default: return std::nullopt;
    }
  }
  return keys;
}

}  // namespace screenshot
