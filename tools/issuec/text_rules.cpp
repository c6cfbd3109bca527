/*
 * Finds section rules by their runs of rule characters, measures where they end and words the
 * fault. The end column that MisplacedRuleEnd returns is the number the fault and hint texts are
 * built from.
 */
#include "tools/issuec/text_rules.h"

namespace issuec {
namespace {

constexpr int kShortestRule = 4;  // "──" and "--" are dashes in prose

bool RuleCharacter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte == 0xC4 || byte == 0xCD || c == '-' || c == '=';
}

std::string Ordinal(int n) {
  const char* suffix = "th";
  // 11 to 13 keep "th" in every hundred: 111 gives "111th", but 121 gives "121st".
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

}  // namespace

bool IsSectionRule(std::string_view line) {
  int run = 0, longest = 0, runs = 0;
  bool onlyRules = true;
  for (char c : line) {
    if (RuleCharacter(c)) {
      if (run++ == 0) ++runs;
      if (run > longest) longest = run;
      continue;
    }
    run = 0;
    if (c != ' ') onlyRules = false;
  }
  // "---- ----" is two runs and blanks, so no rule; the letters in "---- News ----" clear
  // onlyRules and make it one.
  return longest >= kShortestRule && !(onlyRules && runs >= 2);
}

std::optional<int> MisplacedRuleEnd(std::string_view line) {
  if (!IsSectionRule(line)) return std::nullopt;
  std::size_t last = line.find_last_not_of(' ');
  // A section rule has non-blank characters, so the search cannot fail; index 78 becomes column
  // 79.
  int end = static_cast<int>(last) + 1;
  if (end == kSectionRuleEnd) return std::nullopt;
  return end;
}

std::string SectionRuleFault(int column) {
  return "a section rule must end in the " + Ordinal(kSectionRuleEnd) +
         " of the 80 columns, this one ends in the " + Ordinal(column);
}

std::string SectionRuleHint(int column) {
  // Column 81 gives 2, to take off; column 78 gives -1, to add.
  const int off = column - kSectionRuleEnd;
  return off > 0 ? "take " + std::to_string(off) + " character" + (off > 1 ? "s" : "") + " off its longest run"
                 : "add " + std::to_string(-off) + " character" + (off < -1 ? "s" : "") + " to its longest run";
}

}  // namespace issuec
