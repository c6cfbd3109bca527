/*
 * Repaints headings, labels and the meter by placing the cursor and writing their text again in
 * other colours. Nothing is read back from the screen, so the positions and texts in the tables
 * have to agree with the painted form.
 */
#include "applyform/form_steps.h"

#include "applyform/colour_presets.h"

namespace applyform {

void HighlightHeading(TextWindow& window, const FormSection& section) {
  const std::string_view h = section.heading;
  window.PlaceCursor(section.headingColumn, section.headingRow);
  LightGreenOnBlack(window);
  window.ShowText(h.substr(0, 1));
  YellowOnBlack(window);
  // A heading of n characters is split 1, n - 2, 1, so it needs at least two.
  window.ShowText(h.substr(1, h.size() - 2));
  LightGreenOnBlack(window);
  window.ShowText(h.substr(h.size() - 1));
}

void DimHeading(TextWindow& window, const FormSection& section) {
  window.PlaceCursor(section.headingColumn, section.headingRow);
  DarkGreyOnBlack(window);
  window.ShowText(section.heading);
}

void HighlightLabel(TextWindow& window, const FormField& field) {
  const std::string_view l = field.screenLabel;
  window.PlaceCursor(field.column, field.row);
  LightGreenOnBlack(window);
  window.ShowText(l.substr(0, 1));
  WhiteOnBlack(window);
  window.ShowText(l.substr(1, 12));
  LightGreenOnBlack(window);
  // The fixed split is 1 + 12 + 1 + 1; substr throws for a label shorter than 14 characters.
  window.ShowText(l.substr(13, 1));
  LightGreyOnBlack(window);
  window.ShowText(l.substr(14, 1));
}

void DimLabel(TextWindow& window, const FormField& field) {
  window.PlaceCursor(field.column, field.row);
  DarkGreyOnBlack(window);
  window.ShowText(field.screenLabel);
}

void SetMeter(TextWindow& window, std::string_view text) {
  WhiteOnBlack(window);
  window.PlaceCursor(kMeterColumn, kMeterRow);
  window.ShowText(text);
}

}  // namespace applyform
