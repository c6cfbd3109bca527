/*
 * Splits a terminal byte stream into sequences and adds up how many bytes each kind took. Write
 * steps a three-state machine one byte at a time and counts into pending_, and Close books that
 * count under one kind and returns to Ground. The state lives in the object, so a sequence cut
 * between two Write calls is still counted whole. Bytes of a sequence that has not yet ended are
 * in no total.
 */
#include "bench/sequence_breakdown.h"

namespace bench {

const char* SequenceKindName(SequenceKind kind) {
  // Indexed by the enumerator's value, so the order must match SequenceKind.
  constexpr const char* kNames[kSequenceKinds] = {"text",   "colour", "motion", "erase",
                                                  "scroll", "repeat", "mode",   "other"};
  return kNames[static_cast<int>(kind)];
}

void SequenceBreakdown::Close(SequenceKind kind) {
  bytes_[static_cast<int>(kind)] += pending_;
  pending_ = 0;
  state_ = State::Ground;
  privateMode_ = false;
}

void SequenceBreakdown::Write(const char* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    ++pending_;
    switch (state_) {
      // Plain bytes close one by one: a glyph of three UTF-8 bytes adds 3 to Text.
      case State::Ground:
        if (c == 0x1B) state_ = State::Escape;
        else if (c == '\r' || c == '\n' || c == '\b') Close(SequenceKind::Motion);
        else Close(c < 0x20 ? SequenceKind::Other : SequenceKind::Text);
        break;
      case State::Escape:
        if (c == '[') state_ = State::Csi;
        else if (c == 'M' || c == 'D' || c == 'E') Close(c == 'M' ? SequenceKind::Motion : SequenceKind::Scroll);
        else if (c == '(' || c == ')') {}  // a charset designation: one more byte follows
        else Close(SequenceKind::Other);
        break;
      case State::Csi:
        if (c == '?' || c == '>' || c == '=') privateMode_ = true;
        // ESC [ 1 ; 3 1 m stays in Csi until the m, then all 7 bytes go to Colour.
        if (c < 0x40 || c > 0x7E) break;  // parameters and intermediates
        switch (c) {
          case 'm': Close(SequenceKind::Colour); break;
          case 'H': case 'f': case 'A': case 'B': case 'C': case 'D': case 'G': case 'd': case 'e': case 'a':
            Close(SequenceKind::Motion); break;
          case 'X': case 'K': case 'J': Close(SequenceKind::Erase); break;
          case 'r': case 'S': case 'T': case 'L': case 'M': case 'P': case '@':
            Close(SequenceKind::Scroll); break;
          case 'b': Close(SequenceKind::Repeat); break;
          case 'h': case 'l': case 'q': case 't': Close(SequenceKind::Mode); break;
          default: Close(SequenceKind::Other); break;
        }
        break;
    }
  }
}

std::string SequenceBreakdown::Summary() const {
  std::string out;
  for (int k = 0; k < kSequenceKinds; ++k) {
    if (bytes_[k] == 0) continue;
    if (!out.empty()) out += ", ";
    out += SequenceKindName(static_cast<SequenceKind>(k));
    out += " " + std::to_string(bytes_[k]);
  }
  return out.empty() ? "nothing" : out;
}

}  // namespace bench
