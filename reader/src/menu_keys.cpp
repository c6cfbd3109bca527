/*
 * Waits for one key and names it for the menu; an arrow takes two reads, 00h and then its scan
 * code, and any key the menu does not use becomes Other.
 */
#include "reader/menu_keys.h"

namespace reader {

MenuKey ReadMenuKey(console::Pc& pc) {
  std::uint8_t byte = pc.ReadKeyNoEcho();
  if (byte == 0x00) {
    switch (pc.ReadKeyNoEcho()) {  // the scan code
      case 0x4B: return MenuKey::Left;
      case 0x4D: return MenuKey::Right;
      case 0x48: return MenuKey::Up;
      case 0x50: return MenuKey::Down;
      default: return MenuKey::Other;
    }
  }
  switch (byte) {
    case 0x0D: return MenuKey::Enter;
    case 0x1B: return MenuKey::Esc;
    default: return MenuKey::Other;
  }
}

}  // namespace reader
