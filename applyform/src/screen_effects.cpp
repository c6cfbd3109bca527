/*
 * Runs a fade of all 256 palette entries towards black, and a prompt whose letters light up in
 * turn until a key waits. The fade works on the DAC ports directly; the sweep draws through the
 * window, so a pending break can end it at any letter.
 */
#include "applyform/screen_effects.h"

#include <cstdint>

#include "applyform/colour_presets.h"

namespace applyform {

namespace {
using console::kDacData;
using console::kDacReadIndex;
using console::kDacWriteIndex;
using console::kInputStatus;
using console::kVerticalRetrace;

// Stops at 0, where a plain subtraction would wrap to 255 and flash the entry bright.
std::uint8_t Darker(std::uint8_t component) { return component > 0 ? component - 1 : 0; }
}  // namespace

void FadePass(console::Pc& pc) {
  // Finish the retrace in progress, then catch the start of the next one, so
  // each pass lands on its own frame.
  while (pc.ReadPort(kInputStatus) & kVerticalRetrace) {
  }
  while (!(pc.ReadPort(kInputStatus) & kVerticalRetrace)) {
  }
  for (int entry = 0; entry < 256; ++entry) {
    const auto index = static_cast<std::uint8_t>(entry);
    pc.WritePort(kDacReadIndex, index);
    // The DAC hands out red, green and blue in that order and steps on by itself, so the three
    // reads must stay in sequence.
    const std::uint8_t red = pc.ReadPort(kDacData);
    const std::uint8_t green = pc.ReadPort(kDacData);
    const std::uint8_t blue = pc.ReadPort(kDacData);
    pc.WritePort(kDacWriteIndex, index);
    pc.WritePort(kDacData, Darker(red));
    pc.WritePort(kDacData, Darker(green));
    pc.WritePort(kDacData, Darker(blue));
  }
}

void PaletteFade(TextWindow& window) {
  for (int pass = 0; pass < kFadePasses; ++pass) FadePass(window.pc());
  window.ResetTextMode();
}

void HideCursor(console::Pc& pc) { pc.SetCursorShape(0x26, 0x07); }

void KeySweep(TextWindow& window) {
  HideCursor(window.pc());
  // Tested once per sweep: a key pressed midway lets the sweep finish, and it is not read here.
  while (!window.KeyWaiting()) {
    window.PlaceCursor(kSweepColumn, kSweepRow);
    DarkGreyOnBlack(window);
    window.ShowText(kSweepPrompt);
    window.PauseMs(kSweepPauseMs);
    for (std::size_t i = 0; i < kSweepPrompt.size(); ++i) {
      const char letter = kSweepPrompt[i];
      if (letter == ' ') continue;  // the gaps between words take no part
      const int column = kSweepColumn + static_cast<int>(i);
      window.PlaceCursor(column, kSweepRow);
      LightGreenOnBlack(window);
      window.ShowChar(static_cast<std::uint8_t>(letter));
      window.PauseMs(kSweepPauseMs);
      // ShowChar moved the cursor on, so it goes back before the letter is dimmed.
      window.PlaceCursor(column, kSweepRow);
      DarkGreyOnBlack(window);
      window.ShowChar(static_cast<std::uint8_t>(letter));
    }
  }
}

}  // namespace applyform
