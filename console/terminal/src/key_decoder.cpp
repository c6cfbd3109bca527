#include "terminal/key_decoder.h"

#include "console/cp437.h"

namespace console::terminal {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

// A key the PC reports as 0 + scan code, with the codes its BIOS gives
// for the key alone and with Shift, Ctrl or Alt held.
struct ExtendedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

// Shift on the grey cursor keys gives the plain code, as on the PC.
constexpr ExtendedKey kUp{0x48, 0x48, 0x8D, 0x98};
constexpr ExtendedKey kDown{0x50, 0x50, 0x91, 0xA0};
constexpr ExtendedKey kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr ExtendedKey kRight{0x4D, 0x4D, 0x74, 0x9D};
constexpr ExtendedKey kHome{0x47, 0x47, 0x77, 0x97};
constexpr ExtendedKey kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr ExtendedKey kPgUp{0x49, 0x49, 0x84, 0x99};
constexpr ExtendedKey kPgDn{0x51, 0x51, 0x76, 0xA1};
constexpr ExtendedKey kIns{0x52, 0x52, 0x92, 0xA2};
constexpr ExtendedKey kDel{0x53, 0x53, 0x93, 0xA3};
constexpr ExtendedKey kShiftTab{0x0F, 0x0F, 0x0F, 0x0F};
constexpr ExtendedKey kFunction[12] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C}};

// Sequences ending in a letter: ESC [ 1 ; m <letter> and ESC O <letter>.
struct LetterKey {
  std::uint8_t final;
  const ExtendedKey* key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', &kUp},   {'B', &kDown},         {'C', &kRight},        {'D', &kLeft},
    {'H', &kHome}, {'F', &kEnd},          {'P', &kFunction[0]},  {'Q', &kFunction[1]},
    {'R', &kFunction[2]}, {'S', &kFunction[3]}};

// Sequences ending in '~' (and rxvt's '^', '$', '@'): ESC [ n ; m ~.
struct NumberKey {
  int number;
  const ExtendedKey* key;
};
constexpr NumberKey kNumberKeys[] = {
    {1, &kHome},         {2, &kIns},          {3, &kDel},          {4, &kEnd},
    {5, &kPgUp},         {6, &kPgDn},         {7, &kHome},         {8, &kEnd},
    {11, &kFunction[0]}, {12, &kFunction[1]}, {13, &kFunction[2]}, {14, &kFunction[3]},
    {15, &kFunction[4]}, {17, &kFunction[5]}, {18, &kFunction[6]}, {19, &kFunction[7]},
    {20, &kFunction[8]}, {21, &kFunction[9]}, {23, &kFunction[10]}, {24, &kFunction[11]}};

// rxvt's modified arrows end in 'a'-'d' (ESC O: Ctrl, ESC [: Shift).
constexpr const ExtendedKey* kRxvtArrows[] = {&kUp, &kDown, &kRight, &kLeft};

// Bracketed paste start and end: the pasted text counts as typed.
constexpr int kPasteStart = 200, kPasteEnd = 201;

enum class Modifier { None, Shift, Ctrl, Alt };

// xterm's modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8);
// Ctrl wins over Alt over Shift, as the PC BIOS decides.
Modifier FromParameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & 4) return Modifier::Ctrl;
  if (bits & (2 | 8)) return Modifier::Alt;
  if (bits & 1) return Modifier::Shift;
  return Modifier::None;
}

std::uint8_t ScanCode(const ExtendedKey& key, Modifier modifier) {
  switch (modifier) {
    case Modifier::Shift: return key.shift;
    case Modifier::Ctrl: return key.ctrl;
    case Modifier::Alt: return key.alt;
    case Modifier::None: break;
  }
  return key.plain;
}

void Extended(const ExtendedKey& key, Modifier modifier, KeyEvents& out) {
  out.Byte(0);
  out.Byte(ScanCode(key, modifier));
}

const ExtendedKey* LetterKeyFor(std::uint8_t final) {
  for (const LetterKey& entry : kLetterKeys)
    if (entry.final == final) return entry.key;
  return nullptr;
}

const ExtendedKey* NumberKeyFor(int number) {
  for (const NumberKey& entry : kNumberKeys)
    if (entry.number == number) return entry.key;
  return nullptr;
}

}  // namespace

void KeyDecoder::Feed(const std::uint8_t* bytes, std::size_t count, TimePoint now,
                      KeyEvents& out) {
  Flush(now, out);
  for (std::size_t i = 0; i < count; ++i) Byte(bytes[i], out);
  if (count > 0) lastByte_ = now;
}

void KeyDecoder::Flush(TimePoint now, KeyEvents& out) {
  std::optional<TimePoint> deadline = Deadline();
  if (!deadline || now < *deadline) return;
  // A half sequence is dropped; ESC ] or ESC P with nothing after it was
  // Alt+] or Alt+Shift+P.
  if (state_ == State::Escape) out.Byte(kEsc);
  const bool inString = state_ == State::String || state_ == State::StringEsc;
  if (inString && !stringStarted_) {
    out.Byte(kEsc);
    out.Byte(stringIntroducer_);
    if (state_ == State::StringEsc) out.Byte(kEsc);
  }
  state_ = State::Ground;
}

std::optional<TimePoint> KeyDecoder::Deadline() const {
  if (state_ == State::Ground || state_ == State::Utf8) return std::nullopt;
  if (awaitingReplies_) return std::nullopt;  // see ExpectReplies
  const bool stringUnderWay =
      (state_ == State::String || state_ == State::StringEsc) && stringStarted_;
  return lastByte_ + (stringUnderWay ? kStringTimeout : kEscTimeout);
}

void KeyDecoder::ResetSequence() {
  params_ = {};
  paramCount_ = 0;
  paramStarted_ = false;
  oddSequence_ = false;
  privateReply_ = false;
}

void KeyDecoder::Byte(std::uint8_t byte, KeyEvents& out) {
  switch (state_) {
    case State::Ground: Ground(byte, out); return;
    case State::Utf8: Utf8Byte(byte, out); return;
    case State::Escape:
      if (byte == '[' || byte == 'O') {
        ResetSequence();
        state_ = byte == '[' ? State::Csi : State::Ss3;
        return;
      }
      if (byte == ']' || byte == 'P') {
        stringIntroducer_ = byte;
        stringLength_ = 0;
        stringStarted_ = false;
        stringOverflow_ = false;
        state_ = State::String;
        return;
      }
      // Esc then another key (or Alt+key, which terminals send that way).
      out.Byte(kEsc);
      state_ = State::Ground;
      Ground(byte, out);
      return;
    case State::Csi: CsiByte(byte, out); return;
    case State::Ss3: Ss3Byte(byte, out); return;
    case State::String: StringByte(byte, out); return;
    case State::StringEsc:
      if (byte == '\\') {
        FinishString(out);
        return;
      }
      // A reply under way holds nothing but the reply: an ESC in it is
      // part of what is dropped.
      if (awaitingReplies_ && stringStarted_) {
        state_ = State::String;
        stringOverflow_ = true;  // no longer a report we could read
        return;
      }
      // Not ST: the string is broken off, and this ESC starts afresh.
      state_ = State::Escape;
      Byte(byte, out);
      return;
    case State::MouseX10: MouseByte(byte); return;
    case State::CsiBracket:
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') Extended(kFunction[byte - 'A'], Modifier::None, out);
      else if (byte < 0x20) Ground(byte, out);
      return;
  }
}

void KeyDecoder::Ground(std::uint8_t byte, KeyEvents& out) {
  // Enter sends CR; LF is Ctrl-J (or Ctrl-Enter), 0Ah on the PC as well.
  switch (byte) {
    case 0x03: out.Break(); return;
    case 0x1A: out.Suspend(); return;
    case kEsc: state_ = State::Escape; return;
    case 0x7F:
    case 0x08: out.Byte(0x08); return;
    case 0x00:  // Ctrl-Space / Ctrl-@: the PC gives 0, 03h
      out.Byte(0);
      out.Byte(0x03);
      return;
    default: break;
  }
  if (byte < 0x80) {
    out.Byte(byte);
    return;
  }
  // The first byte of a UTF-8 character decides its length and the range
  // of the next byte (no overlong forms, no surrogates, nothing past 10FFFFh).
  utf8Lower_ = 0x80;
  utf8Upper_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Remaining_ = 1;
    codePoint_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Remaining_ = 2;
    codePoint_ = byte & 0x0F;
    if (byte == 0xE0) utf8Lower_ = 0xA0;
    if (byte == 0xED) utf8Upper_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Remaining_ = 3;
    codePoint_ = byte & 0x07;
    if (byte == 0xF0) utf8Lower_ = 0x90;
    if (byte == 0xF4) utf8Upper_ = 0x8F;
  } else {
    return;  // a stray continuation byte or an impossible lead byte
  }
  state_ = State::Utf8;
}

void KeyDecoder::Utf8Byte(std::uint8_t byte, KeyEvents& out) {
  if (byte < utf8Lower_ || byte > utf8Upper_) {
    // The character is broken: drop it, but not the byte that broke it.
    state_ = State::Ground;
    Ground(byte, out);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  utf8Lower_ = 0x80;
  utf8Upper_ = 0xBF;
  if (--utf8Remaining_ > 0) return;
  state_ = State::Ground;
  // A glyph that code page 437 draws below 20h (such as U+263A) would
  // arrive as a control key: dropped like characters the code page lacks.
  std::optional<std::uint8_t> byte437 = UnicodeToCp437(codePoint_);
  if (byte437 && *byte437 >= 0x20) out.Byte(*byte437);
}

void KeyDecoder::CsiByte(std::uint8_t byte, KeyEvents& out) {
  if (byte == '[' && !paramStarted_ && paramCount_ == 0 && !oddSequence_) {
    state_ = State::CsiBracket;
    return;
  }
  if (byte >= '0' && byte <= '9') {
    if (!paramStarted_) {
      if (paramCount_ == params_.size()) oddSequence_ = true;
      else ++paramCount_;
      paramStarted_ = true;
    }
    if (!oddSequence_) {
      int& value = params_[paramCount_ - 1];
      value = value >= 10000 ? value : value * 10 + (byte - '0');
    }
    return;
  }
  if (byte == ';') {
    if (!paramStarted_) {  // an empty parameter counts as the default
      if (paramCount_ == params_.size()) oddSequence_ = true;
      else ++paramCount_;
    }
    paramStarted_ = false;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // ':' sub-parameters, private markers, intermediates
    // ESC [ ? ... c: the terminal's Device Attributes, the last reply to
    // the queries at the start.
    if (byte == '?' && paramCount_ == 0 && !paramStarted_ && !oddSequence_) privateReply_ = true;
    oddSequence_ = true;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    // ESC [ M and three characters (button, column, row): an X10 mouse
    // report, whose bytes would otherwise be typed.
    if (byte == 'M' && paramCount_ == 0 && !paramStarted_ && !oddSequence_) {
      state_ = State::MouseX10;
      mouseLeft_ = 3;
      mouseContinuation_ = false;
      return;
    }
    if (privateReply_ && byte == 'c') {
      awaitingReplies_ = false;
      out.DeviceAttributesReported();
    }
    if (!oddSequence_) FinishSequence('[', byte, out);
    return;
  }
  // A control byte breaks the sequence off; the byte itself still counts.
  state_ = State::Ground;
  if (byte == kEsc) state_ = State::Escape;
  else Ground(byte, out);
}

void KeyDecoder::Ss3Byte(std::uint8_t byte, KeyEvents& out) {
  // Some terminals put a modifier digit between ESC O and the letter.
  if (byte >= '0' && byte <= '9') {
    if (paramCount_ == 0) paramCount_ = 2;  // read as ESC [ 1 ; m
    if (oddSequence_) return;  // a long run of digits must not overflow
    params_[1] = params_[1] * 10 + (byte - '0');
    if (params_[1] > 99) oddSequence_ = true;
    return;
  }
  state_ = State::Ground;
  if (byte >= 0x40 && byte <= 0x7E) {
    if (!oddSequence_) FinishSequence('O', byte, out);
    return;
  }
  if (byte == kEsc) state_ = State::Escape;
  else Ground(byte, out);
}

void KeyDecoder::MouseByte(std::uint8_t byte) {
  // Mode 1005 sends a coordinate past 95 as a two-byte UTF-8 character.
  if (mouseContinuation_) {
    mouseContinuation_ = false;
  } else {
    mouseContinuation_ = byte >= 0xC2 && byte <= 0xDF;
  }
  if (!mouseContinuation_ && --mouseLeft_ == 0) state_ = State::Ground;
}

void KeyDecoder::StringByte(std::uint8_t byte, KeyEvents& out) {
  if (byte == 0x07) {  // BEL ends an OSC string as ST does
    FinishString(out);
    return;
  }
  if (byte == kEsc) {
    state_ = State::StringEsc;
    return;
  }
  if (byte < 0x20 && !stringStarted_) {
    // Alt+] (or Alt+Shift+P) and then a control key: the key counts.
    state_ = State::Ground;
    Ground(byte, out);
    return;
  }
  if (byte < 0x20) {
    // Terminals put no control bytes in a reply; one that does is a
    // crafted one and goes whole. CAN and SUB cancel a string; Ctrl-C and
    // Ctrl-Z typed meanwhile still act, as they are never text.
    if (byte == 0x03) out.Break();
    if (byte == 0x1A) out.Suspend();
    if (byte == 0x18 || byte == 0x1A) state_ = State::Ground;
    stringOverflow_ = true;
    return;
  }
  stringStarted_ = true;
  if (stringLength_ < string_.size()) string_[stringLength_++] = static_cast<char>(byte);
  else stringOverflow_ = true;
}

void KeyDecoder::FinishString(KeyEvents& out) {
  state_ = State::Ground;
  if (stringIntroducer_ != ']' || stringOverflow_) return;
  if (std::optional<ColourReport> report = ParseColourReport({string_.data(), stringLength_}))
    out.ColourReported(*report);
}

void KeyDecoder::FinishSequence(std::uint8_t introducer, std::uint8_t final, KeyEvents& out) {
  int first = paramCount_ >= 1 ? params_[0] : 0;
  int second = paramCount_ >= 2 ? params_[1] : 0;
  if (const ExtendedKey* key = LetterKeyFor(final)) {
    // Only ESC [ <letter> and ESC [ 1 ; m <letter> are keys.
    if (paramCount_ <= 1 && first <= 1) return Extended(*key, Modifier::None, out);
    if (paramCount_ == 2 && first <= 1) return Extended(*key, FromParameter(second), out);
    return;
  }
  if (introducer == 'O') {
    if (final == 'M') out.Byte(0x0D);  // keypad Enter
    else if (final >= 'a' && final <= 'd') Extended(*kRxvtArrows[final - 'a'], Modifier::Ctrl, out);
    return;
  }
  if (final == 'Z' && paramCount_ == 0) return Extended(kShiftTab, Modifier::None, out);
  if (final >= 'a' && final <= 'd' && paramCount_ == 0)
    return Extended(*kRxvtArrows[final - 'a'], Modifier::Shift, out);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (first == kPasteStart || first == kPasteEnd) return;
    const ExtendedKey* key = NumberKeyFor(first);
    if (!key || paramCount_ > 2) return;
    Modifier modifier = FromParameter(second);
    if (final == '^' || final == '@') modifier = Modifier::Ctrl;  // rxvt's Ctrl (and Ctrl+Shift)
    if (final == '$') modifier = Modifier::Shift;
    Extended(*key, modifier, out);
  }
}

}  // namespace console::terminal
