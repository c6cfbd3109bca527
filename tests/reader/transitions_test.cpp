// Every state with every key: the next state and the screen operations in
// order, against the menu system's transition table as documented.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "reader/transitions.h"

namespace reader {
namespace {

using enum MenuId;

// Puts Step through a hand-written transition table and checks two results for each state and key:
// the state it returns and the screen operations it asks for. RecordingScreen stands in for the
// real screen and turns each call into a string, while OperationsFor works out the strings
// expected from the starting state and its table cell. Both sides spell menus through Name, so the
// strings match exactly or the failure reads plainly. The table tests build a new RecordingScreen
// for each step, because the recorded calls pile up and are never cleared.
std::string Name(MenuId m) {
  switch (m) {
    case Info: return "Info";
    case Articles: return "Articles";
    case Reviews: return "Reviews";
    case Quit: return "Quit";
  }
  return "?";
}
std::string Name(ReaderState s) { return "(" + Name(s.menu) + ", " + std::to_string(s.item) + ")"; }

class RecordingScreen final : public MenuScreen {
 public:
  // Kept in call order, since the order is compared too: a background painted after its item would
  // fail. The spelling and spaces must match those in OperationsFor.
  std::vector<std::string> calls;
  void PaintBackground() override { calls.push_back("PaintBackground"); }
  void ShowBarItem(MenuId m) override { calls.push_back("ShowBarItem " + Name(m)); }
  void ShowItem(MenuId m, int item) override {
    calls.push_back("ShowItem " + Name(m) + " " + std::to_string(item));
  }
  // Returns at once, as if the viewer had already been left, so the repainting that Step does
  // afterwards lands in the same list, after "show".
  void OpenViewer() override { calls.push_back("show"); }
  void QuitReader() override { calls.push_back("QuitReader"); }
};

// A cell of the table: "-" (not recognised), "view", "quit" or the next state.
struct Cell {
  // Only Go uses next. The other three kinds leave it value-initialised, and the test expects the
  // state to stay as it was.
  enum Kind { Dash, View, QuitReader, Go } kind;
  ReaderState next{};
};
constexpr Cell D{Cell::Dash}, V{Cell::View}, Q{Cell::QuitReader};
// The cast is needed because brace initialisation does not accept a narrowing from a variable int.
constexpr Cell S(MenuId m, int item) { return {Cell::Go, {m, static_cast<std::uint8_t>(item)}}; }

struct Row {
  ReaderState state;
  // The position is the key: kKeys and kKeyNames in the test below use the same order, so all
  // three must change together.
  std::array<Cell, 6> cells;  // Left, Right, Up, Down, Enter, Esc
};

// clang-format off
const std::array<Row, 17> kTable = {{
  // State         Left              Right             Up                Down              Enter             Esc
  {{Info, 0},     {S(Quit, 0),       S(Articles, 0),   D,                D,                S(Info, 1),       D}},
  {{Articles, 0}, {S(Info, 0),       S(Reviews, 0),    D,                D,                S(Articles, 1),   D}},
  {{Reviews, 0},  {S(Articles, 0),   S(Quit, 0),       D,                D,                S(Reviews, 1),    D}},
  {{Quit, 0},     {S(Reviews, 0),    S(Info, 0),       D,                D,                Q,                D}},
  {{Info, 1},     {S(Quit, 0),       S(Articles, 1),   D,                S(Info, 2),       V,                S(Info, 0)}},
  {{Info, 2},     {S(Quit, 0),       S(Articles, 1),   S(Info, 1),       S(Info, 3),       V,                S(Info, 0)}},
  {{Info, 3},     {S(Quit, 0),       S(Articles, 1),   S(Info, 2),       S(Info, 4),       V,                S(Info, 0)}},
  {{Info, 4},     {S(Quit, 0),       S(Articles, 1),   S(Info, 3),       D,                V,                S(Info, 0)}},
  {{Articles, 1}, {S(Info, 1),       S(Reviews, 1),    D,                S(Articles, 2),   V,                S(Articles, 0)}},
  {{Articles, 2}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 1),   S(Articles, 3),   V,                S(Articles, 0)}},
  {{Articles, 3}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 2),   S(Articles, 4),   V,                S(Articles, 0)}},
  {{Articles, 4}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 3),   S(Articles, 5),   V,                S(Articles, 0)}},
  {{Articles, 5}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 4),   S(Articles, 6),   V,                S(Articles, 0)}},
  {{Articles, 6}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 5),   S(Articles, 7),   V,                S(Articles, 0)}},
  {{Articles, 7}, {S(Info, 1),       S(Reviews, 1),    S(Articles, 6),   D,                V,                S(Articles, 0)}},
  {{Reviews, 1},  {S(Articles, 1),   S(Quit, 0),       D,                S(Reviews, 2),    V,                S(Reviews, 0)}},
  {{Reviews, 2},  {S(Articles, 1),   S(Quit, 0),       S(Reviews, 1),    D,                V,                S(Reviews, 0)}},
}};
// clang-format on

// The screen operations of a move, as the table of operations per
// transition states them.
std::vector<std::string> OperationsFor(ReaderState from, Cell cell) {
  const std::string bar = "ShowBarItem ";
  const std::string item = "ShowItem ";
  switch (cell.kind) {
    case Cell::Dash:  // bar: the same bar item again; item: nothing
      // Up on (Info, 0) gives "ShowBarItem Info", while Up on (Info, 1) gives no call at all.
      if (from.item == 0) return {bar + Name(from.menu)};
      return {};
    case Cell::View:
      // The menu has to be drawn again over the viewer's screen. Enter on (Articles, 5) gives
      // "show", "PaintBackground", "ShowItem Articles 5".
      return {"show", "PaintBackground", item + Name(from.menu) + " " + std::to_string(from.item)};
    case Cell::QuitReader:
      return {"QuitReader"};
    case Cell::Go: break;
  }
  // The tests from here on depend on their order: each one relies on the earlier ones having
  // returned. After the first two, from is known to be an item in a drop-down, not a place on the
  // bar.
  const ReaderState to = cell.next;
  if (from.item == 0 && to.item == 0) return {bar + Name(to.menu)};  // Left, Right on the bar
  // The fixed 1 holds because Enter on the bar leads to the first item in each table row that
  // opens a menu.
  if (from.item == 0) return {"PaintBackground", item + Name(to.menu) + " 1"};  // Enter
  if (to.item != 0 && to.menu == from.menu)  // Up, Down
    return {item + Name(to.menu) + " " + std::to_string(to.item)};
  // The highlighted number is not carried across: Left from (Articles, 7) goes to (Info, 1), so
  // the calls are "PaintBackground", "ShowItem Info 1".
  if (to.item != 0) return {"PaintBackground", item + Name(to.menu) + " 1"};  // to another menu
  // Must come before the last return, which would expect a separate PaintBackground as well. Left
  // from (Info, 3) is such a move.
  if (to.menu == Quit) return {bar + "Quit"};  // the Quit bar item repaints the background itself
  return {"PaintBackground", bar + Name(to.menu)};  // Esc to its own bar item
}

TEST(TransitionTable, EveryStateWithEveryKeyLeadsWhereTheTableSaysWithItsOperations) {
  constexpr std::array<MenuKey, 6> kKeys = {MenuKey::Left,  MenuKey::Right, MenuKey::Up,
                                            MenuKey::Down,  MenuKey::Enter, MenuKey::Esc};
  const char* kKeyNames[] = {"Left", "Right", "Up", "Down", "Enter", "Esc"};
  for (const Row& row : kTable) {
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(Name(row.state) + " " + kKeyNames[k]);
      const Cell cell = row.cells[k];
      RecordingScreen screen;
      const ReaderState next = Step(row.state, kKeys[k], screen);
      // View and quit cells expect the starting state back, just as a dash does; what sets them
      // apart is the list of calls.
      EXPECT_EQ(Name(next), Name(cell.kind == Cell::Go ? cell.next : row.state));
      EXPECT_EQ(screen.calls, OperationsFor(row.state, cell));
    }
  }
}

TEST(TransitionTable, AKeyNotRecognisedRepaintsTheBarItemOrNothingAndKeepsTheState) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(Name(row.state));
    RecordingScreen screen;
    EXPECT_EQ(Step(row.state, MenuKey::Other, screen), row.state);
    // D is passed whatever the row holds, so the expected calls depend only on whether the state
    // is on the bar or on an item.
    EXPECT_EQ(screen.calls, OperationsFor(row.state, D));
  }
}

TEST(TransitionTable, TheStateAfterEscThenEnterIsItemOneWhateverWasHighlighted) {
  for (const ReaderState from : {ReaderState{Info, 4}, ReaderState{Articles, 5}, ReaderState{Reviews, 2}}) {
    RecordingScreen screen;
    // From (Articles, 5), Esc gives (Articles, 0) and Enter then gives (Articles, 1): the bar
    // state has no room for the old item 5. The screen is shared by both steps because its calls
    // are not compared here.
    const ReaderState bar = Step(from, MenuKey::Esc, screen);
    EXPECT_EQ(Step(bar, MenuKey::Enter, screen), (ReaderState{from.menu, 1})) << Name(from);
  }
}

}  // namespace
}  // namespace reader
