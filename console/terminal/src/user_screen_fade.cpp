/*
 * Runs the colour exchange and the fade as a state machine over one set of reported colours. Ask
 * sends the queries, Report fills found_, Settle closes the wait and prepares the restore text,
 * and FadeFrame sends darkened copies. Each copy is computed from found_, not from the last frame,
 * so rounding does not build up.
 */
#include "user_screen_fade.h"

namespace console::terminal {
namespace {
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
}  // namespace

bool UserScreenFade::Ask(bool mayAsk, ByteSink& out) {
  if (!mayAsk || state_ != State::NotAsked) return false;
  const std::string_view queries = ColourQueries();
  out.Write(queries.data(), queries.size());
  out.Write(kDeviceAttributesQuery.data(), kDeviceAttributesQuery.size());
  state_ = State::Asked;
  attributesPending_ = true;
  return true;
}

void UserScreenFade::Report(const ColourReport& report) {
  // Once the restore text exists, late replies are dropped, so found_ and that text stay in step.
  const bool late = state_ == State::Ended && restoreLength_ == 0;
  if ((state_ != State::Asked && !late) || report.slot < 0 || report.slot >= kUserColourCount) return;
  found_[static_cast<std::size_t>(report.slot)] = report.colour;
  reported_ |= 1u << report.slot;
}

bool UserScreenFade::Settle(bool fadeFirst) {
  if (state_ != State::Asked) return Fading();
  state_ = State::Ended;
  if (PaletteReported()) {
    // Without both default colours only the 16 palette entries are written, so no unreported slot
    // is set to its zero value.
    restoreLength_ = FormatColourSets(found_, AllReported() ? kUserColourCount : 16, restore_.data(),
                                      restore_.size());
  }
  if (!fadeFirst || !AllReported() || restoreLength_ == 0) return false;
  state_ = State::Fading;
  lastFade_ = found_;  // what the terminal shows already
  sentFade_ = true;
  return true;
}

bool UserScreenFade::FadeFrame(const Display& display, ByteSink& out) {
  if (state_ != State::Fading) return false;
  if (!ShowsNothing(display)) {
    state_ = State::Ended;
    return false;
  }
  const UserColours faded = FadedColours(found_, display.dac);
  // After Resent the colours go out even if unchanged.
  if (sentFade_ && faded == lastFade_) return true;
  const std::size_t length = FormatColourSets(faded, sets_.data(), sets_.size());
  out.Write(sets_.data(), length);
  lastFade_ = faded;
  sentFade_ = true;
  return true;
}

bool UserScreenFade::TakeLatePalette() {
  // A success makes restoreLength_ nonzero, which turns every later call away here.
  if (state_ != State::Ended || restoreLength_ != 0 || !PaletteReported()) return false;
  restoreLength_ = FormatColourSets(found_, AllReported() ? kUserColourCount : 16, restore_.data(),
                                    restore_.size());
  return restoreLength_ != 0;
}

void UserScreenFade::End() {
  // Ending from Asked skips Settle, so Restore stays null until TakeLatePalette succeeds.
  if (state_ == State::Fading || state_ == State::Asked) state_ = State::Ended;
}

}  // namespace console::terminal
