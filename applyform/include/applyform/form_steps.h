// The form's highlights, dims and meter: the steps each question repeats.
#pragma once

#include <string_view>

#include "applyform/field_table.h"
#include "applyform/text_window.h"

namespace applyform {

inline constexpr int kMeterColumn = 24;
inline constexpr int kMeterRow = 17;

void HighlightHeading(TextWindow& window, const FormSection& section);
void DimHeading(TextWindow& window, const FormSection& section);
// Leaves the cursor right after the colon, in light grey, for the answer.
void HighlightLabel(TextWindow& window, const FormField& field);
void DimLabel(TextWindow& window, const FormField& field);
// Written over the last value without clearing: each text covers the one before.
void SetMeter(TextWindow& window, std::string_view text);

}  // namespace applyform
