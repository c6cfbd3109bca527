// Which text lines are section rules, and where they must end: lines in
// code page 437 as the compiler sees them (C4h is ─, CDh is ═).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/issuec/text_rules.h"

namespace {

// A line with the two answers expected of it. Where `rule` is false, `misplacedEnd` is empty as
// well.
struct RuleCase {
  const char* name;
  std::string line;
  bool rule;
  std::optional<int> misplacedEnd;  // nothing: not a rule, or a rule in its place
};

// Failures then show the case's name, not the raw bytes of its line.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// `head` then `fill` up to column `end` (counting from 1), then `tail`.
std::string Line(const std::string& head, char fill, int end, const std::string& tail = "") {
  // The fill takes what head and tail leave: a head of 10 bytes and an end at 79 give 69 fill
  // bytes. Head and tail together must not be longer than `end`, as the unsigned subtraction would
  // wrap to a huge count.
  return head + std::string(static_cast<std::size_t>(end) - head.size() - tail.size(), fill) + tail;
}

// In code page 437 each is a single byte, so a line's size in bytes is also its width in columns.
constexpr char kThin = '\xC4', kDouble = '\xCD';

// An end in column 78 or 80 is reported by its number, and one in column 79 gives nothing. Blanks
// after the rule do not count: the padded line is 80 bytes long and still ends in its place. A
// label or count after the run belongs to the rule, so its last character sets the end. Short
// runs, such as the six dashes under a table's heading, make no rule.
const RuleCase kCases[] = {
    {"heading rule in its place", Line("  \xC4\xC4 KEYS ", kThin, 79), true, std::nullopt},
    {"heading rule padded with blanks", Line("  \xC4\xC4 KEYS ", kThin, 79) + " ", true, std::nullopt},
    {"heading rule to the edge", Line("  \xC4\xC4 KEYS ", kThin, 80), true, 80},
    {"headline rule one short", Line(" \xCD\xCD\xB5 T I T L E \xC6", kDouble, 78), true, 78},
    {"rule with a label after it", Line("  \xC4\xC4 FRONT ONE ", kThin, 79, " \"Heist\" \xC4\xC4"), true,
     std::nullopt},
    {"rule with a count after it, short", Line("  \xB2\xB1\xB0 SYSOPS ", kThin, 78, " 6 on the roll"), true, 78},
    {"a lone run", Line(" ", kDouble, 80), true, 80},
    {"ASCII rule of equals signs", Line("  == NEWS ", '=', 60), true, 60},
    {"ASCII rule of hyphens", Line("", '-', 79), true, std::nullopt},
    {"table underlines", "   \xC4\xC4\xC4\xC4\xC4\xC4  \xC4\xC4\xC4\xC4\xC4   \xC4\xC4\xC4\xC4", false, std::nullopt},
    {"a dash before a signature", "                \xC4\xC4 Nightjar/QoRIX", false, std::nullopt},
    {"a thin dash in prose", "  AA \xC4\xC4 auto answer", false, std::nullopt},
    {"hyphens in prose", "  a ring, a pause -- and yes, a ring --- then", false, std::nullopt},
    {"an empty line", "", false, std::nullopt},
};

// The plain TEST below can share this name, because googletest registers these cases under
// Table/SectionRule.
class SectionRule : public testing::TestWithParam<RuleCase> {};

TEST_P(SectionRule, IsFoundAndMustEndInThe79thColumn) {
  const RuleCase& c = GetParam();
  EXPECT_EQ(issuec::IsSectionRule(c.line), c.rule);
  EXPECT_EQ(issuec::MisplacedRuleEnd(c.line), c.misplacedEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, SectionRule, testing::ValuesIn(kCases));

TEST(SectionRule, FaultNamesBothColumns) {
  EXPECT_EQ(issuec::SectionRuleFault(80),
            "a section rule must end in the 79th of the 80 columns, this one ends in the 80th");
  // The ending follows the number: 71st, 72nd and 73rd, but 12th although it ends in 2.
  EXPECT_NE(issuec::SectionRuleFault(71).find("the 71st"), std::string::npos);
  EXPECT_NE(issuec::SectionRuleFault(72).find("the 72nd"), std::string::npos);
  EXPECT_NE(issuec::SectionRuleFault(73).find("the 73rd"), std::string::npos);
  EXPECT_NE(issuec::SectionRuleFault(12).find("the 12th"), std::string::npos);
}

}  // namespace
