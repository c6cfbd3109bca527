#include "reader/quit_reader.h"

namespace reader {

void QuitReader(console::Pc& pc, const IssueImage& image) {
  pc.SetTextMode();
  pc.PrintDollarString(image.farewellMessage.data());  // its breaks are LF CR
  pc.SetCursorShape(6, 7);
  pc.ExitProgram(0);
}

}  // namespace reader
