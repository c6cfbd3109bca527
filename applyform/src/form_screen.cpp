/*
 * Paints the whole form row by row, sending each run of equally coloured characters as one string,
 * and leaves light grey on black as the current colour.
 */
#include "applyform/form_screen.h"

namespace applyform {

void FormScreen(TextWindow& window) {
  window.ClearWindow();
  for (const FormRow& row : kFormLayout) {
    int start = 0;
    while (start < row.width) {
      int end = start + 1;
      while (end < row.width && row.presets[end] == row.presets[start]) ++end;
      ApplyPreset(window, row.presets[start]);
      window.ShowText(std::string_view(row.text.data() + start, static_cast<std::size_t>(end - start)));
      start = end;
    }
    window.EndLine();
  }
  LightGreyOnBlack(window);
}

}  // namespace applyform
