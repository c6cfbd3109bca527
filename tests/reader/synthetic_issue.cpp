#include "synthetic_issue.h"

#include <memory>

#include "issue_format/issue_layout.h"

namespace reader::testing {
namespace {

// Printable code page 437 bytes 21h-FEh except '$', which ends the farewell.
std::uint8_t Character(int n) {
  std::uint8_t c = static_cast<std::uint8_t>(0x21 + n % 0xDE);
  return c == '$' ? '#' : c;
}
// Any attribute without the blink bit, never 00h or 07h (the blanks' colours).
console::Attribute Colour(int n) {
  console::Attribute a = static_cast<console::Attribute>(n % 0x7F + 1);
  return a == 0x07 ? 0x7E : a;
}

template <std::size_t N>
void FillCells(std::array<console::Cell, N>& cells, int seed) {
  for (std::size_t i = 0; i < N; ++i)
    cells[i] = {Character(seed + static_cast<int>(i) * 7), Colour(seed * 3 + static_cast<int>(i) * 5)};
}

void FillCharacters(std::uint8_t* out, int count, int seed) {
  for (int i = 0; i < count; ++i) out[i] = Character(seed + i * 11);
}

std::unique_ptr<IssueImage> Build() {
  auto image = std::make_unique<IssueImage>();
  FillCells(image->backgroundPicture, 1);
  FillCells(image->barPicture, 2);
  FillCells(image->infoBoxPicture, 3);
  FillCells(image->articlesBoxPicture, 4);
  FillCells(image->reviewsBoxPicture, 5);
  FillCells(image->viewerHeader, 6);
  FillCells(image->viewerFooter, 7);

  // Texts in their storage order, each cell or character distinct from its neighbours.
  std::uint32_t offset = 0;
  for (int number : layout::kTextStorageOrder) {
    const layout::EntryRow& row = layout::kEntryTable[number - 1];
    image->textOffsets[number - 1] = offset;
    for (int i = 0; i < row.textLength; ++i) {
      image->entryTexts[offset++] = Character(number * 31 + i * 3);
      if (row.kind == TextKind::CellText) image->entryTexts[offset++] = Colour(number * 17 + i);
    }
  }

  for (int e = 0; e < kEntryCount; ++e) {
    auto& title = image->titles[e];
    FillCharacters(title.data(), kTitleWidth, 100 + e);
    for (int i = layout::kEntryTable[e].titleLength; i < kTitleWidth; ++i) title[i] = ' ';
  }
  for (int c = 0; c < kCreditCount; ++c) FillCharacters(image->credits[c].data(), kCreditWidth, 200 + c);
  FillCharacters(image->barLabels.data(), static_cast<int>(image->barLabels.size()), 300);
  FillCharacters(image->itemLabels.data(), static_cast<int>(image->itemLabels.size()), 400);

  // LF CR LF CR, line 1, LF CR LF CR, line 2, LF CR LF CR, '$'.
  auto& farewell = image->farewellMessage;
  int at = 0;
  auto breaks = [&] {
    for (int i = 0; i < 2; ++i) {
      farewell[at++] = 0x0A;
      farewell[at++] = 0x0D;
    }
  };
  breaks();
  FillCharacters(&farewell[at], 42, 500);
  at += 42;
  breaks();
  FillCharacters(&farewell[at], 42, 600);
  at += 42;
  breaks();
  farewell[at] = '$';

  return image;
}

}  // namespace

const IssueImage& SyntheticIssue() {
  static const std::unique_ptr<IssueImage> image = Build();
  return *image;
}

}  // namespace reader::testing
