// The rules of the texts beyond their sizes: where the section
// rules that divide a text end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace issuec {

// Every section rule ends in this column (counting from 1) of the 80: one
// short of the screen's edge, as the headline rules begin one column in.
inline constexpr int kSectionRuleEnd = 79;

// A text line (code page 437 bytes) is a section rule when it holds a run of
// four or more rule characters (C4h, CDh, '-', '=') and is more than a
// table's column underlines (two or more runs with only blanks around them).
bool IsSectionRule(std::string_view line);

// The column (counting from 1) where a section rule ends that does not end
// in kSectionRuleEnd; nothing for any other line.
std::optional<int> MisplacedRuleEnd(std::string_view line);

// The fault of a section rule that ends in `column`, and what to do.
std::string SectionRuleFault(int column);
std::string SectionRuleHint(int column);

}  // namespace issuec
