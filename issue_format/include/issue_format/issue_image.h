// The issue's content as one constant block: pictures, texts, titles,
// credits, labels, the farewell message, and where each entry's text starts.
// Its geometry is in the layout tables (issue_layout.h), which also size
// every array here. The block is generated at build time from reader/issue/
// by tools/issuec.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/cell.h"
#include "issue_format/issue_layout.h"

namespace reader {

using console::Cell;

struct IssueImage {
  std::array<Cell, layout::kBackgroundCells> backgroundPicture;
  std::array<Cell, layout::kBarCells> barPicture;
  std::array<Cell, layout::BoxCells(layout::Menu(MenuId::Info))> infoBoxPicture;
  std::array<Cell, layout::BoxCells(layout::Menu(MenuId::Articles))> articlesBoxPicture;
  std::array<Cell, layout::BoxCells(layout::Menu(MenuId::Reviews))> reviewsBoxPicture;
  std::array<Cell, layout::kViewerHeaderCells> viewerHeader;
  std::array<Cell, layout::kViewerFooterCells> viewerFooter;
  std::array<std::uint8_t, layout::TotalTextBytes()> entryTexts;
  // Byte offset of each entry's text into entryTexts, by entry number - 1.
  std::array<std::uint32_t, kEntryCount> textOffsets;
  std::array<std::array<std::uint8_t, kTitleWidth>, kEntryCount> titles;
  std::array<std::array<std::uint8_t, kCreditWidth>, kCreditCount> credits;
  std::array<std::array<std::uint8_t, kNameWidth>, kEntryCount> names;
  std::array<std::uint8_t, layout::kBarLabelsLength> barLabels;
  std::array<std::uint8_t, layout::kItemLabelsLength> itemLabels;
  std::array<std::uint8_t, layout::kFarewellLength> farewellMessage;

  std::span<const Cell> BoxPicture(MenuId id) const {
    switch (id) {
      case MenuId::Info: return infoBoxPicture;
      case MenuId::Articles: return articlesBoxPicture;
      case MenuId::Reviews: return reviewsBoxPicture;
      case MenuId::Quit: break;
    }
    return {};
  }
  const std::uint8_t* BarLabel(MenuId id) const { return &barLabels[layout::BarLabelOffset(id)]; }
  // The item label of entry `entryNumber` (1-13), its menu's labelWidth long.
  const std::uint8_t* Label(int entryNumber) const { return &itemLabels[layout::LabelOffset(entryNumber)]; }
  const std::uint8_t* Title(int entryNumber) const { return titles[entryNumber - 1].data(); }
  const std::uint8_t* Credit(int creditNumber) const { return credits[creditNumber - 1].data(); }
  // The entry's short name, "news" or "top-picks": ASCII, without the padding.
  std::string_view Name(int entryNumber) const {
    const auto& name = names[entryNumber - 1];
    std::size_t length = 0;
    while (length < name.size() && name[length] != 0) ++length;
    return {reinterpret_cast<const char*>(name.data()), length};
  }
  // Text line n (0-based) of an entry starts here.
  const std::uint8_t* TextLine(int entryNumber, int n) const {
    const TextKind kind = layout::Entry(entryNumber).kind;
    return &entryTexts[textOffsets[entryNumber - 1] + n * kLineWidth * layout::BytesPerCell(kind)];
  }
};

// The issue, built into the program.
extern const IssueImage kIssueImage;

}  // namespace reader
