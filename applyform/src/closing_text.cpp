/*
 * Holds the closing instructions as a table and prints them from the cursor down. The compiler
 * measures each line, build settings included, so a setting that is too long stops the build
 * instead of spoiling the screen.
 */
#include "applyform/closing_text.h"

#include "applyform/settings.h"

namespace applyform {

namespace {
constexpr std::string_view kBlanks = "                                        ";  // 40

// Parts left out of a row are empty views and add nothing: the Rename line is 11 blanks plus 59
// characters, 70 in all.
constexpr int Width(const ClosingLine& line) {
  int width = line.leadingBlanks;
  for (const std::string_view& part : line.parts) width += static_cast<int>(part.size());
  return width;
}
}  // namespace

using namespace settings;

constexpr std::array<ClosingLine, 10> kClosingLines = {{
    {0, {}},
    {11, {"Rename WEXLNET.APP to the first letters of your board name."}},
    {28, {"Ex: KESTRELS.APP"}},
    {22, {"Then zip it up and send it to:"}},
    {0, {}},
    {23, {kHeadquartersBoard, " ", kHeadquartersNumber}},
    {33, {"Nup: ", kJoinPassword}},
    {0, {}},
    {23, {"Thank you for applying to WEXLnet."}},
    {22, {"Coding:  ", kCodingCredits}},
}};

// A line of 80 would wrap and push the rest down a row.
constexpr bool EveryLineFits() {
  for (std::size_t i = 0; i < kClosingLines.size(); ++i) {
    const ClosingLine& line = kClosingLines[i];
    // substr cuts silently at the end of kBlanks, so a larger indent would shift the line left.
    if (Width(line) > 79 || line.leadingBlanks > static_cast<int>(kBlanks.size())) return false;
  }
  return true;
}
static_assert(EveryLineFits(), "a closing line is too long: shorten HeadquartersBoard or CodingCredits");

const std::array<ClosingLine, 10> kClosingText = kClosingLines;

void ShowClosingText(TextWindow& window) {
  for (const ClosingLine& line : kClosingText) {
    window.ShowText(kBlanks.substr(0, static_cast<std::size_t>(line.leadingBlanks)));
    for (std::string_view part : line.parts) window.ShowText(part);
    window.EndLine();
  }
}

}  // namespace applyform
