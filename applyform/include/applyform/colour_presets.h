// The form's seven fixed colour settings.
#pragma once

#include <array>

#include "applyform/text_window.h"

namespace applyform {

// The order here is free: ApplyPreset finds a row by its preset member, not by using the
// enumerator as an index.
enum class ColourPreset {
  WhiteOnBlack,
  LightGreyOnBlack,
  DarkGreyOnBlack,
  LightGreenOnBlack,
  CyanText,
  DarkGreyOnLightGrey,
  YellowOnBlack,
};

// Lies outside the valid 0-7, so it cannot be mistaken for a real background.
inline constexpr int kKeepBackground = -1;

struct PresetColours {
  ColourPreset preset;
  int foreground;  // 0-15
  int background;  // 0-7, or kKeepBackground
};

// One SetForeground, then one SetBackground unless the background is kept.
inline constexpr std::array<PresetColours, 7> kColourPresets = {{
    {ColourPreset::WhiteOnBlack, 15, 0},
    {ColourPreset::LightGreyOnBlack, 7, 0},
    {ColourPreset::DarkGreyOnBlack, 8, 0},
    {ColourPreset::LightGreenOnBlack, 10, 0},
    {ColourPreset::CyanText, 3, kKeepBackground},
    {ColourPreset::DarkGreyOnLightGrey, 8, 7},
    {ColourPreset::YellowOnBlack, 14, 0},
}};

// SetForeground clears blink, so each preset ends blinking, even one that keeps the background.
// CyanText takes over whatever background is current: after DarkGreyOnLightGrey (8 on 7) it gives
// 3 on 7, after YellowOnBlack (14 on 0) it gives 3 on 0.
void ApplyPreset(TextWindow& window, ColourPreset preset);

inline void WhiteOnBlack(TextWindow& w) { ApplyPreset(w, ColourPreset::WhiteOnBlack); }
inline void LightGreyOnBlack(TextWindow& w) { ApplyPreset(w, ColourPreset::LightGreyOnBlack); }
inline void DarkGreyOnBlack(TextWindow& w) { ApplyPreset(w, ColourPreset::DarkGreyOnBlack); }
inline void LightGreenOnBlack(TextWindow& w) { ApplyPreset(w, ColourPreset::LightGreenOnBlack); }
inline void CyanText(TextWindow& w) { ApplyPreset(w, ColourPreset::CyanText); }
inline void DarkGreyOnLightGrey(TextWindow& w) { ApplyPreset(w, ColourPreset::DarkGreyOnLightGrey); }
inline void YellowOnBlack(TextWindow& w) { ApplyPreset(w, ColourPreset::YellowOnBlack); }

}  // namespace applyform
