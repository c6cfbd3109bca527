// The start-up's judgement of the environment, as pure functions.
#pragma once

#include <string_view>

namespace console {

// False for a TERM that is unset (null), empty or "dumb": such a terminal
// cannot place the cursor or show colours.
bool TermCanDraw(const char* term);

// The character set that a locale's name spells out: "ISO-8859-1" for
// "de_DE.ISO-8859-1@euro"; empty when the name gives none ("C", "en_US").
std::string_view CodesetOfLocaleName(std::string_view name);

// Whether text in `codeset` shows the screen's UTF-8 as meant: UTF-8, or
// ASCII (the C locale), in any of their usual spellings. An unknown (empty)
// codeset is given the benefit of the doubt.
bool CodesetSuitsUtf8(std::string_view codeset);

}  // namespace console
