// The menu system's state machine: which state a key leads to, and which
// screen operations the move carries out, as two tables of data.
#pragma once

#include <array>
#include <cstdint>

#include "reader/keys.h"
#include "reader/reader_state.h"

namespace reader {

enum class TransitionKind : std::uint8_t {
  BarToBar,         // Left, Right on the bar
  BarToFirstItem,   // Enter on a bar item with a drop-down
  ItemToItem,       // Up, Down within a drop-down
  ItemToOtherMenu,  // Left, Right from an item to item 1 of the neighbour
  ItemToQuitBar,    // Left from Info, Right from Reviews
  ItemToOwnBar,     // Esc
  View,             // Enter on an item
  BarStays,         // a key not recognised on the bar
  ItemStays,        // a key not recognised in a drop-down
  QuitProgram,      // Enter on Quit
};

struct Transition {
  ReaderState next;
  TransitionKind kind;
};

// The operations a transition is made of. Each applies to the state the
// transition leads to (for View and the Stays kinds: the same state).
enum class ScreenOp : std::uint8_t { PaintBackground, ShowBarItem, ShowItem, OpenViewer, QuitReader };

struct ScreenOps {
  std::array<ScreenOp, 3> ops;
  std::uint8_t count;
};

// The transition for `key` in `state` (one of the 17 states).
Transition TransitionFor(ReaderState state, MenuKey key);

// The operations of a transition kind, in order.
const ScreenOps& OperationsOf(TransitionKind kind);

// What the transitions paint with; the program paints onto the PC, a test
// may record the calls.
class MenuScreen {
 public:
  virtual void PaintBackground() = 0;
  virtual void ShowBarItem(MenuId menu) = 0;
  virtual void ShowItem(MenuId menu, int item) = 0;
  virtual void OpenViewer() = 0;  // on the entry of the current selection
  virtual void QuitReader() = 0;

 protected:
  ~MenuScreen() = default;
};

// Carries out the transition for `key` on `screen` and returns the new state.
ReaderState Step(ReaderState state, MenuKey key, MenuScreen& screen);

}  // namespace reader
