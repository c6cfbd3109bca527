/*
 * Turns a preset into window colour calls by table search; a preset without a row changes nothing.
 */
#include "applyform/colour_presets.h"

namespace applyform {

void ApplyPreset(TextWindow& window, ColourPreset preset) {
  for (const PresetColours& row : kColourPresets) {
    if (row.preset != preset) continue;
    window.SetForeground(row.foreground);
    if (row.background != kKeepBackground) window.SetBackground(row.background);
    return;
  }
}

}  // namespace applyform
