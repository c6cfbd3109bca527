// The palette fade, the hidden cursor and the animated key prompt.
#pragma once

#include <string_view>

#include "console/pc.h"
#include "applyform/text_window.h"

namespace applyform {

inline constexpr int kFadePasses = 64;
inline constexpr int kSweepPauseMs = 75;
inline constexpr std::string_view kSweepPrompt = "Press any key to continue";
inline constexpr int kSweepColumn = 37;
inline constexpr int kSweepRow = 24;

// One pass: waits for the start of the next vertical retrace, then lowers
// every nonzero DAC component of all 256 entries by one.
void FadePass(console::Pc& pc);

// 64 passes, one per displayed frame, then ResetTextMode.
void PaletteFade(TextWindow& window);

// Cursor shape 2607h: start line 6 with the hide bit.
void HideCursor(console::Pc& pc);

// Sweeps a light green letter through the dark grey prompt on row 24 until a
// key is waiting; the key stays unread.
void KeySweep(TextWindow& window);

}  // namespace applyform
