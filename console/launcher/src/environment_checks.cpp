/*
 * Judges a terminal type and a character set from their names alone, keeping no state. What
 * CodesetOfLocaleName cuts from a locale name can go to CodesetSuitsUtf8, which folds the spelling
 * before comparing.
 */
#include "launcher/environment_checks.h"

#include <array>

namespace console {
namespace {

// Lower case, without '-' and '_': "UTF-8", "utf8" and "UTF_8" alike.
constexpr std::size_t kLongestSpelling = 16;
bool SameSpelling(std::string_view codeset, std::string_view folded) {
  std::array<char, kLongestSpelling> out{};
  std::size_t n = 0;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    // Tested before the store, so a 17th kept character means no match instead of a write past the
    // array.
    if (n == out.size()) return false;
    out[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::string_view(out.data(), n) == folded;
}

constexpr std::string_view kSuitingCodesets[] = {"utf8", "ascii", "usascii", "ansix3.41968", "646"};

}  // namespace

bool TermCanDraw(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name = term;
  return !name.empty() && name != "dumb";
}

std::string_view CodesetOfLocaleName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = name.substr(dot + 1);
  // Without an '@', find gives npos and the whole rest stays: "de_DE.UTF-8" and "de_DE.UTF-8@euro"
  // both give "UTF-8".
  return codeset.substr(0, codeset.find('@'));
}

bool CodesetSuitsUtf8(std::string_view codeset) {
  // An unknown character set counts as suiting.
  if (codeset.empty()) return true;
  for (std::string_view suiting : kSuitingCodesets)
    if (SameSpelling(codeset, suiting)) return true;
  return false;
}

}  // namespace console
