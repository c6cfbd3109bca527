// The static form: a framed box with the banner, the section titles and the
// fifteen labels, and the small "Complete O Meter :" box under it.
#pragma once

#include <array>
#include <string_view>

#include "applyform/banner.h"
#include "applyform/colour_presets.h"
#include "applyform/field_table.h"
#include "applyform/text_window.h"

namespace applyform {

inline constexpr int kFormRowCount = 18;
inline constexpr int kBoxWidth = 79;    // rows 1-16: column 80 is never written
inline constexpr int kMeterBoxWidth = 30;  // rows 17-18

struct FormRow {
  int width = 0;
  std::array<char, kBoxWidth> text{};  // code page 437
  std::array<ColourPreset, kBoxWidth> presets{};
};
using FormLayout = std::array<FormRow, kFormRowCount>;

// Text laid on the box, in LightGreyOnBlack; column and row 1-based.
struct Placement {
  int row, column;
  std::string_view text;
};

inline constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0',
                      kBottomRight = '\xD9', kHorizontal = '\xC4', kVertical = '\xB3';
inline constexpr char kFullBlock = '\xDB', kUpperHalf = '\xDF', kLowerHalf = '\xDC';

namespace detail {
constexpr Placement HeadingOf(const FormSection& section) {
  return {section.headingRow, section.headingColumn, section.heading};
}
constexpr Placement LabelOf(int number) {
  const FormField& field = Field(number);
  return {field.row, field.column, field.screenLabel};
}
// The views show no colon on the empty form; their highlight adds it.
constexpr Placement ViewLabelOf(int number) {
  Placement placement = LabelOf(number);
  placement.text.remove_suffix(1);
  return placement;
}
}  // namespace detail

inline constexpr std::array<Placement, 20> kFormPlacements = {{
    detail::HeadingOf(kFormSections[0]),
    detail::LabelOf(1),
    detail::LabelOf(2),
    detail::LabelOf(3),
    detail::LabelOf(4),
    detail::LabelOf(5),
    detail::LabelOf(6),
    detail::LabelOf(7),
    detail::LabelOf(8),
    detail::LabelOf(9),
    detail::LabelOf(10),
    detail::LabelOf(11),
    detail::HeadingOf(kFormSections[1]),
    detail::ViewLabelOf(12),
    detail::ViewLabelOf(13),
    detail::ViewLabelOf(14),
    detail::ViewLabelOf(15),
    {17, 4, "\xB3"},
    {17, 6, "Complete O Meter :"},
    {17, 30, "\xB3"},
}};

namespace detail {
constexpr void Fill(FormRow& row, int from, int to, char c) {
  for (int column = from; column <= to; ++column) row.text[column - 1] = c;
}

constexpr void FrameRow(FormRow& row, char left, char fill, char right) {
  row.width = kBoxWidth;
  row.text[0] = left;
  Fill(row, 2, kBoxWidth - 1, fill);
  row.text[kBoxWidth - 1] = right;
}

// Row 2 draws pixels 1-2 of the letters, row 3 pixels 3-4, shaded.
constexpr void DrawBanner(FormRow& upper, FormRow& lower) {
  upper.presets[1] = ColourPreset::WhiteOnBlack;  // column 2 belongs to the banner row
  for (int x = 0; x < kBannerWidth; ++x) {
    const int i = kBannerFirstColumn - 1 + x;
    const bool p1 = kBannerPixels[0][x], p2 = kBannerPixels[1][x];
    const bool p3 = kBannerPixels[2][x], p4 = kBannerPixels[3][x];
    upper.presets[i] = ColourPreset::WhiteOnBlack;
    upper.text[i] = p1 && p2 ? kFullBlock : p1 ? kUpperHalf : p2 ? kLowerHalf : ' ';
    if (p3 && p4) {
      lower.text[i] = kLowerHalf;
      lower.presets[i] = ColourPreset::DarkGreyOnLightGrey;
    } else if (p3) {
      lower.text[i] = kUpperHalf;
      lower.presets[i] = ColourPreset::LightGreyOnBlack;
    } else if (p4) {
      lower.text[i] = kLowerHalf;
      lower.presets[i] = ColourPreset::DarkGreyOnBlack;
    }
  }
}

constexpr FormLayout BuildFormLayout() {
  FormLayout rows{};
  for (FormRow& row : rows) {
    row.text.fill(' ');
    row.presets.fill(ColourPreset::LightGreyOnBlack);
  }
  FrameRow(rows[0], kTopLeft, kHorizontal, kTopRight);
  for (int r = 2; r <= 15; ++r) FrameRow(rows[r - 1], kVertical, ' ', kVertical);
  FrameRow(rows[3], kVertical, kHorizontal, kVertical);
  FrameRow(rows[5], kVertical, kHorizontal, kVertical);
  for (int r = 7; r <= 15; ++r) rows[r - 1].text[39 - 1] = kVertical;
  Fill(rows[9 - 1], 40, 78, kHorizontal);
  Fill(rows[11 - 1], 40, 78, kHorizontal);
  FrameRow(rows[15], kBottomLeft, kHorizontal, kBottomRight);
  DrawBanner(rows[1], rows[2]);

  rows[16].width = kMeterBoxWidth;
  rows[17].width = kMeterBoxWidth;
  rows[17].text[4 - 1] = kBottomLeft;
  Fill(rows[17], 5, 29, kHorizontal);
  rows[17].text[30 - 1] = kBottomRight;

  for (const Placement& p : kFormPlacements)
    for (std::size_t i = 0; i < p.text.size(); ++i) rows[p.row - 1].text[p.column - 1 + i] = p.text[i];
  return rows;
}
}  // namespace detail

inline constexpr FormLayout kFormLayout = detail::BuildFormLayout();

// Clears the window in the current colour and paints rows 1-18. Ends with the
// cursor at column 1, row 19, in LightGreyOnBlack.
void FormScreen(TextWindow& window);

}  // namespace applyform
