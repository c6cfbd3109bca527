// The instructions left on the screen at the end: ten lines, some naming
// the build settings.
#pragma once

#include <array>
#include <string_view>

#include "applyform/text_window.h"

namespace applyform {

struct ClosingLine {
  int leadingBlanks;
  std::array<std::string_view, 3> parts;  // shown one after the other
};

extern const std::array<ClosingLine, 10> kClosingText;

// Each line with ShowText, ended by EndLine, from the cursor down.
void ShowClosingText(TextWindow& window);

}  // namespace applyform
