// What the menu system remembers between keys: which bar item or drop-down
// item is highlighted, and which entry that highlight selects.
#pragma once

#include <cstdint>

#include "issue_format/issue_image.h"

namespace reader {

// item 0: no drop-down is open (a bar state); 1-n: the drop-down of `menu`
// is open with item `item` highlighted.
struct ReaderState {
  MenuId menu = MenuId::Info;
  std::uint8_t item = 0;
  friend constexpr bool operator==(const ReaderState&, const ReaderState&) = default;
};

// The highlighted entry. References point into the constant issue image, so
// they stay valid for the whole run.
struct Selection {
  std::uint8_t entry = 0;  // 1-13; 0 until the first item highlight
  const std::uint8_t* title = nullptr;       // 26 characters
  const std::uint8_t* creditText = nullptr;  // 30 characters
  const std::uint8_t* text = nullptr;        // the start of the entry's text
};

// The selection that entry `entryNumber` of `image` makes.
inline Selection SelectionOf(const IssueImage& image, int entryNumber) {
  return Selection{static_cast<std::uint8_t>(entryNumber), image.Title(entryNumber),
                   image.Credit(layout::Entry(entryNumber).credit), image.TextLine(entryNumber, 0)};
}

}  // namespace reader
