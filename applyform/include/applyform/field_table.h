// The form's fifteen questions and its two sections, as data. Texts are
// code page 437 bytes: \xFE is the small square that marks labels.
#pragma once

#include <array>
#include <string_view>

namespace applyform {

struct FormField {
  int number;                  // 1-15: the order of asking, and WriteAnswer's key
  std::string_view screenLabel;  // the 15-character label cell on the form
  int column, row;             // first cell of the label; the answer starts at column + 15
  std::string_view meterText;  // the meter once this field is answered
  std::string_view fileWords;  // the label words of the answer line in the file
};

inline constexpr int kFieldCount = 15;
inline constexpr int kLabelWidth = 15;
inline constexpr int kAnswerLength = 40;

inline constexpr std::array<FormField, kFieldCount> kFieldTable = {{
    {1, "\xFE" " Board Name " "\xFE" ":", 3, 7, "7%", "Board Name"},
    {2, "\xFE" " Data Numb. " "\xFE" ":", 3, 8, "13%", "Board Number"},
    {3, "\xFE" " BBS Sftwre " "\xFE" ":", 3, 9, "20%", "BBS Software used"},
    {4, "\xFE" " Modem Type " "\xFE" ":", 3, 10, "27%", "Type of Modem used"},
    {5, "\xFE" " Baud Rate  " "\xFE" ":", 3, 11, "33%", "Max Baud Rate"},
    {6, "\xFE" " Handle     " "\xFE" ":", 3, 12, "47%", "SysOp Handle"},
    {7, "\xFE" " Real Name  " "\xFE" ":", 3, 13, "53%", "SysOp Real Name"},
    {8, "\xFE" " Voice Numb." "\xFE" ":", 3, 14, "60%", "SysOp Voice Fone #"},
    {9, "\xFE" " Location   " "\xFE" ":", 3, 15, "67%", "SysOp Location"},
    {10, "\xFE" " HD Size    " "\xFE" ":", 40, 7, "73%", "Hard Drive Size"},
    {11, "\xFE" " Other Nets " "\xFE" ":", 40, 8, "80%", "Other nets on BBS"},
    {12, "\xFE" " Pirating   " "\xFE" ":", 40, 12, "87%", "Pirating"},
    {13, "\xFE" " Anarchy    " "\xFE" ":", 40, 13, "91%", "Anarchy"},
    {14, "\xFE" " Hacking    " "\xFE" ":", 40, 14, "93%", "Hacking"},
    {15, "\xFE" " Censorship " "\xFE" ":", 40, 15, "100%", "Censorship"},
}};

struct FormSection {
  std::string_view heading;  // markers included
  int headingColumn, headingRow;
  int firstField, lastField;
};

inline constexpr std::array<FormSection, 2> kFormSections = {{
    {"\xFE" "  Board Info / Personal Info " "\xFE", 3, 5, 1, 11},
    {"\xFE" " Personal Views / Thoughts " "\xFE", 40, 10, 12, 15},
}};

inline constexpr const FormField& Field(int number) { return kFieldTable[number - 1]; }

namespace detail {
constexpr bool FieldTableIsSound() {
  int previousMeterLength = 0;
  for (int i = 0; i < kFieldCount; ++i) {
    const FormField& f = kFieldTable[i];
    if (f.number != i + 1) return false;
    const std::string_view l = f.screenLabel;
    if (l.size() != kLabelWidth || l[0] != '\xFE' || l[1] != ' ' || l[13] != '\xFE' || l[14] != ':')
      return false;
    // Each meter text must cover the one before it: the meter is never cleared.
    if (static_cast<int>(f.meterText.size()) < previousMeterLength) return false;
    previousMeterLength = static_cast<int>(f.meterText.size());
  }
  return true;
}
}  // namespace detail
static_assert(detail::FieldTableIsSound());

}  // namespace applyform
