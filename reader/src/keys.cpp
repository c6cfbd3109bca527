/*
 * Reads the PC's key bytes and names them for the menu and the article viewer, and turns viewer
 * keys into scroll distances. Extended keys arrive as 00h and then a scan code, so both readers
 * must take the second byte even for a key they do not use; otherwise it would be read as the next
 * key.
 */
#include "reader/keys.h"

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

// Keys the viewer does not know are swallowed here, so the caller redraws only for a known key.
ViewerKey ReadViewerKey(console::Pc& pc) {
  for (;;) {
    const std::uint8_t byte = pc.ReadKeyNoEcho();
    if (byte == 0x1B || byte == 0x0D) return ViewerKey::Leave;
    if (byte != 0x00) continue;
    switch (pc.ReadKeyNoEcho()) {  // the scan code decides
      case 0x48: return ViewerKey::Up;
      case 0x50: return ViewerKey::Down;
      case 0x49: return ViewerKey::PageUp;
      case 0x51: return ViewerKey::PageDown;
      default: break;
    }
  }
}

int ScrollStep(ViewerKey key) {
  switch (key) {
    case ViewerKey::Up: return -1;
    case ViewerKey::Down: return 1;
    // One line less than the 17-line window, so a line stays in view from page to page.
    // ShowArticle clamps the result to the text.
    case ViewerKey::PageUp: return -16;
    case ViewerKey::PageDown: return 16;
    case ViewerKey::Leave: break;
  }
  return 0;
}

}  // namespace reader
