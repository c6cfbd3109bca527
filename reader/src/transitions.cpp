/*
 * The menu as a state machine in two constant tables: one gives, for each state and key, the next
 * state and the kind of move; the other gives the screen operations for each kind. Step looks up
 * both, has the MenuScreen run the operations in order, and returns the next state. TransitionFor
 * draws nothing, which lets RouteToEntry search the same table. Both tables are indexed by enum
 * values, so their order must follow the enums.
 */
#include "reader/transitions.h"

namespace reader {
namespace {

using enum MenuId;
using enum TransitionKind;

// The cast is needed because braces do not allow an int parameter to be narrowed.
constexpr Transition To(MenuId menu, int item, TransitionKind kind) {
  return {{menu, static_cast<std::uint8_t>(item)}, kind};
}
// "-": the key is not recognised; the state stays. Filled in with the row's
// own state by TransitionFor.
constexpr Transition kBarDash = {{}, BarStays};
// Kept apart from the bar's dash because the screen work differs: BarStays draws the bar item
// again, ItemStays draws nothing.
constexpr Transition kItemDash = {{}, ItemStays};
// The viewer comes back to the item it was opened from, so the next state is the row's own here
// too.
constexpr Transition kView = {{}, View};
constexpr Transition kQuit = {{}, QuitProgram};

// One state and where its six keys lead. For example, from the first item of Info, Right goes to
// the first item of Articles with its drop-down open, but Left goes to the Quit bar state, since
// Quit has no items. Up on a first item and Down on a last one are dashes: the highlight does not
// wrap, while the bar does.
struct StateRow {
  ReaderState state;
  // Left, Right, Up, Down, Enter, Esc (Other is "-" in every state).
  std::array<Transition, 6> onKey;
};

// clang-format off
constexpr std::array<StateRow, 17> kTransitions = {{
  // state          Left                         Right                              Up                          Down                        Enter                              Esc
  {{Info, 0},     {{To(Quit, 0, BarToBar),       To(Articles, 0, BarToBar),         kBarDash,                   kBarDash,                   To(Info, 1, BarToFirstItem),       kBarDash}}},
  {{Articles, 0}, {{To(Info, 0, BarToBar),       To(Reviews, 0, BarToBar),          kBarDash,                   kBarDash,                   To(Articles, 1, BarToFirstItem),   kBarDash}}},
  {{Reviews, 0},  {{To(Articles, 0, BarToBar),   To(Quit, 0, BarToBar),             kBarDash,                   kBarDash,                   To(Reviews, 1, BarToFirstItem),    kBarDash}}},
  {{Quit, 0},     {{To(Reviews, 0, BarToBar),    To(Info, 0, BarToBar),             kBarDash,                   kBarDash,                   kQuit,                             kBarDash}}},
  {{Info, 1},     {{To(Quit, 0, ItemToQuitBar),  To(Articles, 1, ItemToOtherMenu),  kItemDash,                  To(Info, 2, ItemToItem),    kView,                             To(Info, 0, ItemToOwnBar)}}},
  {{Info, 2},     {{To(Quit, 0, ItemToQuitBar),  To(Articles, 1, ItemToOtherMenu),  To(Info, 1, ItemToItem),    To(Info, 3, ItemToItem),    kView,                             To(Info, 0, ItemToOwnBar)}}},
  {{Info, 3},     {{To(Quit, 0, ItemToQuitBar),  To(Articles, 1, ItemToOtherMenu),  To(Info, 2, ItemToItem),    To(Info, 4, ItemToItem),    kView,                             To(Info, 0, ItemToOwnBar)}}},
  {{Info, 4},     {{To(Quit, 0, ItemToQuitBar),  To(Articles, 1, ItemToOtherMenu),  To(Info, 3, ItemToItem),    kItemDash,                  kView,                             To(Info, 0, ItemToOwnBar)}}},
  {{Articles, 1}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  kItemDash,                  To(Articles, 2, ItemToItem), kView,                            To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 2}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 1, ItemToItem), To(Articles, 3, ItemToItem), kView,                           To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 3}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 2, ItemToItem), To(Articles, 4, ItemToItem), kView,                           To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 4}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 3, ItemToItem), To(Articles, 5, ItemToItem), kView,                           To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 5}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 4, ItemToItem), To(Articles, 6, ItemToItem), kView,                           To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 6}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 5, ItemToItem), To(Articles, 7, ItemToItem), kView,                           To(Articles, 0, ItemToOwnBar)}}},
  {{Articles, 7}, {{To(Info, 1, ItemToOtherMenu), To(Reviews, 1, ItemToOtherMenu),  To(Articles, 6, ItemToItem), kItemDash,                  kView,                             To(Articles, 0, ItemToOwnBar)}}},
  {{Reviews, 1},  {{To(Articles, 1, ItemToOtherMenu), To(Quit, 0, ItemToQuitBar),   kItemDash,                  To(Reviews, 2, ItemToItem), kView,                             To(Reviews, 0, ItemToOwnBar)}}},
  {{Reviews, 2},  {{To(Articles, 1, ItemToOtherMenu), To(Quit, 0, ItemToQuitBar),   To(Reviews, 1, ItemToItem), kItemDash,                  kView,                             To(Reviews, 0, ItemToOwnBar)}}},
}};

// Each operation applies to the state the transition leads to.
constexpr std::array<ScreenOps, 10> kOperations = {{
  /* BarToBar        */ {{ScreenOp::ShowBarItem},                                                    1},
  /* BarToFirstItem  */ {{ScreenOp::PaintBackground, ScreenOp::ShowItem},                             2},
  /* ItemToItem      */ {{ScreenOp::ShowItem},                                                        1},
  /* ItemToOtherMenu */ {{ScreenOp::PaintBackground, ScreenOp::ShowItem},                             2},
  /* ItemToQuitBar   */ {{ScreenOp::ShowBarItem},                                                    1},
  /* ItemToOwnBar    */ {{ScreenOp::PaintBackground, ScreenOp::ShowBarItem},                          2},
  /* View            */ {{ScreenOp::OpenViewer, ScreenOp::PaintBackground, ScreenOp::ShowItem},       3},
  /* BarStays        */ {{ScreenOp::ShowBarItem},                                                    1},
  /* ItemStays       */ {{},                                                                         0},
  /* QuitProgram     */ {{ScreenOp::QuitReader},                                                     1},
}};
// clang-format on

}  // namespace

// The returned transition always has its next state filled in, so callers can use it without
// looking at the kind.
Transition TransitionFor(ReaderState state, MenuKey key) {
  for (const StateRow& row : kTransitions) {
    if (row.state != state) continue;
    // Other has no column in onKey, so it must be handled before the key is used as an index.
    Transition t = key == MenuKey::Other ? (state.item == 0 ? kBarDash : kItemDash)
                                         : row.onKey[static_cast<int>(key)];
    // The shared constants for these four kinds hold an empty state. Without this line, Up on the
    // Reviews bar state would lead to that empty state instead of staying on Reviews.
    if (t.kind == BarStays || t.kind == ItemStays || t.kind == View || t.kind == QuitProgram) t.next = state;
    return t;
  }
  return {state, state.item == 0 ? BarStays : ItemStays};  // not one of the 17 states
}

// Refers into the constant table, so the result stays valid. A new kind needs its row at the
// position of its enum value.
const ScreenOps& OperationsOf(TransitionKind kind) { return kOperations[static_cast<int>(kind)]; }

// Enter on item 2 of Reviews, for example, is a View: the viewer runs until it is left, then the
// background and the same item are painted again, and the state returned is unchanged.
ReaderState Step(ReaderState state, MenuKey key, MenuScreen& screen) {
  const Transition t = TransitionFor(state, key);
  const ScreenOps& ops = OperationsOf(t.kind);
  // The order counts: the background must come before the bar or item drawn over it, and the
  // repainting after the viewer. ItemStays has a count of 0, so the loop does nothing.
  for (int i = 0; i < ops.count; ++i) {
    switch (ops.ops[i]) {
      case ScreenOp::PaintBackground: screen.PaintBackground(); break;
      // Draws the state being entered, not the one being left. Moving from an item to Quit runs
      // this operation alone; the painter itself repaints the background for Quit, which covers
      // the open drop-down.
      case ScreenOp::ShowBarItem: screen.ShowBarItem(t.next.menu); break;
      // Enough by itself between items of one menu, since the painter draws the whole drop-down
      // again and so removes the old highlight.
      case ScreenOp::ShowItem: screen.ShowItem(t.next.menu, t.next.item); break;
      // No item is passed: the screen opens the one it showed last, so an item state has to be
      // entered through ShowItem.
      case ScreenOp::OpenViewer: screen.OpenViewer(); break;
      case ScreenOp::QuitReader: screen.QuitReader(); break;
    }
  }
  return t.next;
}

}  // namespace reader
