#include "web/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console::web {
namespace {

struct Case {
  KeyPress press;
  DosKey::Kind kind;
  std::vector<std::uint8_t> bytes;
};

std::string Name(const KeyPress& p) {
  return std::string(p.shift ? "Shift+" : "") + (p.ctrl ? "Ctrl+" : "") + (p.alt ? "Alt+" : "") +
         (p.meta ? "Meta+" : "") + std::string(p.key);
}

TEST(KeyMap, EveryKeyGivesThePcsBytes) {
  using K = DosKey::Kind;
  const Case cases[] = {
      {{"ArrowUp"}, K::Bytes, {0x00, 0x48}},
      {{"ArrowDown"}, K::Bytes, {0x00, 0x50}},
      {{"ArrowLeft"}, K::Bytes, {0x00, 0x4B}},
      {{"ArrowRight"}, K::Bytes, {0x00, 0x4D}},
      {{"PageUp"}, K::Bytes, {0x00, 0x49}},
      {{"PageDown"}, K::Bytes, {0x00, 0x51}},
      {{"Home"}, K::Bytes, {0x00, 0x47}},
      {{"End"}, K::Bytes, {0x00, 0x4F}},
      {{"Insert"}, K::Bytes, {0x00, 0x52}},
      {{"Delete"}, K::Bytes, {0x00, 0x53}},
      {{"F1"}, K::Bytes, {0x00, 0x3B}},
      {{"F10"}, K::Bytes, {0x00, 0x44}},
      {{"F11"}, K::Bytes, {0x00, 0x85}},
      {{"F12"}, K::Bytes, {0x00, 0x86}},
      {{"F1", true}, K::Bytes, {0x00, 0x54}},
      {{"F12", false, true}, K::Bytes, {0x00, 0x8A}},
      {{"F4", false, false, true}, K::Bytes, {0x00, 0x6B}},
      {{"ArrowLeft", false, true}, K::Bytes, {0x00, 0x73}},
      {{"PageDown", false, true}, K::Bytes, {0x00, 0x76}},
      {{"Enter"}, K::Bytes, {0x0D}},
      {{"Enter", false, true}, K::Bytes, {0x0A}},
      {{"Escape"}, K::Bytes, {0x1B}},
      {{"Backspace"}, K::Bytes, {0x08}},
      {{"Tab"}, K::Bytes, {0x09}},
      {{"a"}, K::Bytes, {'a'}},
      {{"Q", true}, K::Bytes, {'Q'}},
      {{" "}, K::Bytes, {0x20}},
      {{"~"}, K::Bytes, {'~'}},
      // Typed characters in code page 437: é, ü, ñ, £, ·, ■, a no-break space.
      {{"\xC3\xA9"}, K::Bytes, {0x82}},
      {{"\xC3\xBC"}, K::Bytes, {0x81}},
      {{"\xC3\xB1"}, K::Bytes, {0xA4}},
      {{"\xC2\xA3"}, K::Bytes, {0x9C}},
      {{"\xC2\xB7"}, K::Bytes, {0xFA}},
      {{"\xE2\x96\xA0"}, K::Bytes, {0xFE}},
      {{"\xC2\xA0"}, K::Bytes, {0xFF}},
      // The form's editing keys are Ctrl-letters.
      {{"a", false, true}, K::Bytes, {0x01}},
      {{"S", true, true}, K::Bytes, {0x13}},
      {{"d", false, true}, K::Bytes, {0x04}},
      {{"f", false, true}, K::Bytes, {0x06}},
      {{"[", false, true}, K::Bytes, {0x1B}},
      // Ctrl-Break: Ctrl-C, and Ctrl+Pause (named Cancel by browsers).
      {{"c", false, true}, K::Break, {}},
      {{"C", true, true}, K::Break, {}},
      {{"Cancel", false, true}, K::Break, {}},
      {{"Pause", false, true}, K::Break, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.press));
    const DosKey key = MapKey(c.press);
    EXPECT_EQ(key.kind, c.kind);
    EXPECT_EQ(std::vector<std::uint8_t>(key.bytes.begin(), key.bytes.begin() + key.count), c.bytes);
  }
}

TEST(KeyMap, KeysThePcLacksStayWithTheBrowser) {
  const KeyPress presses[] = {
      {"Shift", true}, {"Control", false, true}, {"Dead"}, {"Unidentified"}, {"CapsLock"},
      {"ArrowUp", false, false, false, true},  // Meta: the system's shortcut
      {"c", false, false, false, true},        // Cmd-C copies
      {"x", false, false, true},               // Alt: the browser's menus
      {"1", false, true},                      // no control byte
      {"\xE2\x82\xAC"},                        // the euro sign: not in code page 437
      {"\xE2\x98\xBA"},                        // a smiley: its byte is a control byte
      {"ab"}, {""}, {"\xC3"},                  // not one well-formed character
  };
  for (const KeyPress& press : presses) {
    SCOPED_TRACE(Name(press));
    EXPECT_EQ(MapKey(press).kind, DosKey::Kind::None);
  }
}

TEST(KeyMap, AltGrCharactersAreTyped) {
  // Ctrl with Alt is how AltGr arrives on Windows layouts: "é" is typed.
  const DosKey key = MapKey(KeyPress{"\xC3\xA9", false, true, true});
  ASSERT_EQ(key.kind, DosKey::Kind::Bytes);
  EXPECT_EQ(key.bytes[0], 0x82);
}

}  // namespace
}  // namespace console::web
