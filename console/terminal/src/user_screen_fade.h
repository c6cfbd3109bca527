// The opening fade on the user's own screen, as a policy: it asks the
// terminal for its colours, collects the replies, and while the program
// shows nothing it darkens the user's colours as the emulated DAC fades.
// Everything it sends goes to the sink it is given; the wait for the
// replies and the alternate screen belong to the caller.
//
//   Ask ─► Asked ──Settle──► Fading ──FadeFrame: something shown──► Ended
//                   └─(replies incomplete)──────────────────────────► Ended
#pragma once

#include <array>
#include <chrono>

#include "console/cell.h"
#include "terminal/byte_sink.h"
#include "terminal/user_colours.h"

namespace console::terminal {

class UserScreenFade {
 public:
  // How long the start may wait for the replies; a terminal that answers
  // answers within it.
  static constexpr std::chrono::milliseconds kReplyWait{100};

  // Sends the queries (a terminal that may be asked); true when they went
  // out, and the alternate screen then waits for the first frame.
  bool Ask(bool mayAsk, ByteSink& out);
  bool Asked() const { return state_ == State::Asked; }
  // A reply. One coming after Settle counts only for the palette (see
  // TakeLatePalette); the fade was decided without it.
  void Report(const ColourReport& report);
  // True once, when replies that came after Settle completed the palette:
  // Restore is made now, and the palette mode may begin.
  bool TakeLatePalette();
  bool AllReported() const { return reported_ == kAll; }
  // Every one of the 16 palette entries reported, each with its index (a
  // terminal that answers without the index, as tmux 3.3 does, is not).
  bool PaletteReported() const { return (reported_ & kPalette) == kPalette; }
  // Device Attributes is asked after the colour queries: every terminal
  // answers it, after the replies before it, so once its reply is in no
  // colour reply is still coming (and none can land in the shell).
  void AttributesReported() { attributesPending_ = false; }
  bool RepliesPending() const { return attributesPending_; }
  bool RepliesDone() const { return AllReported() || !attributesPending_; }
  // The wait for replies is over. True when the fade will darken the
  // user's own screen: only a terminal that reported every colour gets it.
  bool Settle(bool fadeFirst);
  bool Fading() const { return state_ == State::Fading; }
  // A frame while fading: when it shows nothing, the user's colours as the
  // DAC has darkened them (sent only when they changed), and true; false
  // once the program shows something, which ends the fade.
  bool FadeFrame(const Display& display, ByteSink& out);
  // The fade ends without a frame (a notice must show).
  void End();
  // After a resume the terminal shows the user's colours again: the next
  // fade frame is sent whole.
  void Resent() { sentFade_ = false; }
  // The sequences that give the user's colours back, once found; null
  // before. Settle makes them whenever the palette was reported (for the
  // palette mode too): all 18 colours, or the 16 palette entries alone. Stays valid as long as this object.
  const char* Restore() const { return restoreLength_ > 0 ? restore_.data() : nullptr; }
  std::size_t RestoreLength() const { return restoreLength_; }

 private:
  enum class State { NotAsked, Asked, Fading, Ended };
  static constexpr unsigned kAll = (1u << kUserColourCount) - 1;
  static constexpr unsigned kPalette = (1u << 16) - 1;

  State state_ = State::NotAsked;
  UserColours found_{};
  unsigned reported_ = 0;  // bit n: slot n reported
  UserColours lastFade_{};
  bool sentFade_ = false;
  bool attributesPending_ = false;
  std::array<char, kColourSetsSize> restore_{};
  std::size_t restoreLength_ = 0;
  std::array<char, kColourSetsSize> sets_{};
};

}  // namespace console::terminal
