#include "web/key_map.h"

#include <optional>

#include "console/cp437.h"

namespace console::web {
namespace {

// An extended key's scan codes: alone, with Shift, with Ctrl, with Alt
// (0 where the PC gives none).
struct ExtendedKey {
  std::string_view name;
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {"ArrowUp", 0x48, 0x48, 0x8D, 0x98},   {"ArrowDown", 0x50, 0x50, 0x91, 0xA0},
    {"ArrowLeft", 0x4B, 0x4B, 0x73, 0x9B}, {"ArrowRight", 0x4D, 0x4D, 0x74, 0x9D},
    {"Home", 0x47, 0x47, 0x77, 0x97},      {"End", 0x4F, 0x4F, 0x75, 0x9F},
    {"PageUp", 0x49, 0x49, 0x84, 0x99},    {"PageDown", 0x51, 0x51, 0x76, 0xA1},
    {"Insert", 0x52, 0x52, 0x92, 0xA2},    {"Delete", 0x53, 0x53, 0x93, 0xA3},
    {"F1", 0x3B, 0x54, 0x5E, 0x68},        {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},        {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},        {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},        {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},        {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"F11", 0x85, 0x87, 0x89, 0x8B},       {"F12", 0x86, 0x88, 0x8A, 0x8C},
};

// Keys that give one byte: alone, and with Ctrl.
struct ControlKey {
  std::string_view name;
  std::uint8_t plain, ctrl;
};

constexpr ControlKey kControlKeys[] = {
    {"Enter", 0x0D, 0x0A},
    {"Escape", 0x1B, 0x1B},
    {"Backspace", 0x08, 0x7F},
    {"Tab", 0x09, 0x00},
};

constexpr std::uint8_t kCtrlC = 0x03;

DosKey Bytes(std::uint8_t first) { return DosKey{DosKey::Kind::Bytes, {first, 0}, 1}; }
DosKey Extended(std::uint8_t scan) { return DosKey{DosKey::Kind::Bytes, {0x00, scan}, 2}; }
DosKey Break() { return DosKey{DosKey::Kind::Break, {}, 0}; }

// The one code point of `text`, if it is exactly one well-formed UTF-8 character.
std::optional<char32_t> SingleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || text.size() != length) return std::nullopt;
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = point << 6 | (next & 0x3F);
  }
  return point;
}

}  // namespace

DosKey MapKey(const KeyPress& press) {
  if (press.meta) return {};  // the system's own shortcuts
  // Ctrl+Pause is Ctrl-Break; browsers name it "Cancel".
  if (press.key == "Cancel" || (press.ctrl && press.key == "Pause")) return Break();
  for (const ExtendedKey& key : kExtendedKeys) {
    if (press.key != key.name) continue;
    const std::uint8_t scan = press.alt ? key.alt : press.ctrl ? key.ctrl : press.shift ? key.shift : key.plain;
    return Extended(scan);
  }
  for (const ControlKey& key : kControlKeys) {
    if (press.key != key.name) continue;
    if (press.alt) return {};
    const std::uint8_t byte = press.ctrl ? key.ctrl : key.plain;
    if (byte == 0) return {};
    return Bytes(byte);
  }
  const std::optional<char32_t> point = SingleCodePoint(press.key);
  if (!point) return {};  // Shift, Dead, Unidentified and other names
  // Ctrl with Alt is AltGr on many layouts: the character typed counts.
  const bool ctrlOnly = press.ctrl && !press.alt;
  if (ctrlOnly) {
    const char32_t c = *point;
    std::uint8_t byte = 0;
    if (c >= U'a' && c <= U'z') byte = static_cast<std::uint8_t>(c - U'a' + 1);
    else if (c >= U'A' && c <= U'Z') byte = static_cast<std::uint8_t>(c - U'A' + 1);
    else if (c == U'[') byte = 0x1B;
    else if (c == U'\\') byte = 0x1C;
    else if (c == U']') byte = 0x1D;
    if (byte == 0) return {};
    return byte == kCtrlC ? Break() : Bytes(byte);
  }
  if (press.alt && !press.ctrl) return {};  // the browser's menus
  const std::optional<std::uint8_t> byte = UnicodeToCp437(*point);
  // Only glyphs: a typed character never becomes a control byte.
  if (!byte || *byte < 0x20 || *byte == 0x7F) return {};
  return Bytes(*byte);
}

}  // namespace console::web
