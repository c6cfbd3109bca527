// The route to an entry's viewer, walked on the transition table and on a
// running reader, and what the reader tells its watcher on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/scripted_backend.h"
#include "reader/entry_route.h"
#include "reader/run_reader.h"
#include "reader/transitions.h"
#include "synthetic_issue.h"

namespace reader {
namespace {

// Item 0 stands for the bar with no drop-down open, so a menu without items still contributes one
// state. The other states are the open drop-down with each of its items highlighted, counted from
// 1.
std::vector<ReaderState> AllStates() {
  std::vector<ReaderState> states;
  for (MenuId menu : {MenuId::Info, MenuId::Articles, MenuId::Reviews, MenuId::Quit}) {
    states.push_back({menu, 0});
    for (int item = 1; item <= layout::Menu(menu).itemCount; ++item)
      states.push_back({menu, static_cast<std::uint8_t>(item)});
  }
  return states;
}

ReaderState StateOf(int entryNumber) {
  const layout::EntryRow& entry = layout::Entry(entryNumber);
  return {entry.menu, static_cast<std::uint8_t>(entry.item)};
}

// The fewest keys from `from` to Enter on the entry, by trying every key
// sequence of growing length: the route must be that short.
int FewestKeys(ReaderState from, int entryNumber) {
  // Holds the states reachable with exactly length - 1 keys. Repeats are not removed, so it can
  // grow up to sixfold per key and stays manageable only because the routes are short.
  std::vector<ReaderState> frontier{from};
  for (int length = 1; length <= 16; ++length) {
    // The length includes the closing Enter: starting on the entry's own item matches at once and
    // gives 1. Testing before expanding makes the first match the shortest.
    for (const ReaderState& state : frontier)
      if (state == StateOf(entryNumber)) return length;
    std::vector<ReaderState> next;
    for (const ReaderState& state : frontier)
      for (MenuKey key : {MenuKey::Left, MenuKey::Right, MenuKey::Up, MenuKey::Down, MenuKey::Enter, MenuKey::Esc}) {
        const Transition move = TransitionFor(state, key);
        // Keys that open a viewer or quit leave the menus, so no walk continues through them.
        if (move.kind != TransitionKind::View && move.kind != TransitionKind::QuitProgram) next.push_back(move.next);
      }
    frontier = std::move(next);
  }
  // No route has a negative count, so an entry out of reach fails the caller's comparison.
  return -1;
}

TEST(RouteToEntry, FromEveryStateItIsAShortestWalkEndingInTheEntrysViewer) {
  for (const ReaderState& from : AllStates()) {
    for (int entry = 1; entry <= kEntryCount; ++entry) {
      const KeyRoute route = RouteToEntry(from, entry);
      ReaderState state = from;
      TransitionKind last{};
      for (int i = 0; i < route.count; ++i) {
        const Transition move = TransitionFor(state, route.keys[i]);
        ASSERT_NE(move.kind, TransitionKind::QuitProgram);
        // Only the last key may open a viewer; an earlier one would send the remaining keys to
        // that viewer instead of the menu.
        ASSERT_TRUE(move.kind != TransitionKind::View || i == route.count - 1) << "a viewer opened on the way";
        last = move.kind;
        state = move.next;
      }
      EXPECT_EQ(last, TransitionKind::View) << "entry " << entry;
      // The transition that opens the viewer keeps the menu and item, so the state afterwards
      // still names the entry.
      EXPECT_EQ(state, StateOf(entry)) << "entry " << entry;
      EXPECT_EQ(route.count, FewestKeys(from, entry)) << "entry " << entry;
    }
  }
}

TEST(RouteToEntry, FromTheTitleItGoesAlongTheBarThenDownTheDropDown) {
  using enum MenuKey;
  struct Case {
    int entry;
    std::vector<MenuKey> keys;
  };
  // Entry 7 is the third article, as articles start at entry 5: Right, Enter to land on item 1,
  // two Downs, Enter. For entry 12 the bar wraps, so two Lefts would tie; the length check alone
  // accepts either, and this row settles on Right.
  const Case cases[] = {
      {1, {Enter, Enter}},
      {4, {Enter, Down, Down, Down, Enter}},
      {7, {Right, Enter, Down, Down, Enter}},
      {12, {Right, Right, Enter, Enter}},  // as short as two steps left past Quit
  };
  for (const Case& c : cases) {
    const KeyRoute route = RouteToEntry({MenuId::Info, 0}, c.entry);
    EXPECT_EQ(std::vector<MenuKey>(route.keys.begin(), route.keys.begin() + route.count), c.keys) << c.entry;
  }
}

TEST(BytesOf, EveryMenuKeyReadsBackAsItself) {
  for (MenuKey key : {MenuKey::Left, MenuKey::Right, MenuKey::Up, MenuKey::Down, MenuKey::Enter, MenuKey::Esc}) {
    const KeyBytes bytes = BytesOf(key);
    // Starts as Other, which is not among the keys tried, so a read that never assigns it fails
    // the comparison.
    MenuKey read = MenuKey::Other;
    console::RunScripted([&](console::Pc& pc) { read = ReadMenuKey(pc); },
                         std::string(bytes.bytes.begin(), bytes.bytes.begin() + bytes.count));
    EXPECT_EQ(read, key);
  }
  EXPECT_EQ(BytesOf(MenuKey::Other).count, 0);
}

struct Told {
  ReaderState state;
  int viewing;
  friend bool operator==(const Told&, const Told&) = default;
};
// The watcher lambda below captures nothing, so it can only reach its record through a variable at
// namespace scope.
std::vector<Told> told;

TEST(ReaderWatcher, IsToldEachStateAndEachViewerThatOpens) {
  told.clear();
  // Right, Enter, Down, Enter (the viewer), Esc (back), Left.
  console::RunScripted(
      [](console::Pc& pc) {
        RunReaderOn(pc, testing::SyntheticIssue(), [](ReaderState state, int viewing) {
          told.push_back({state, viewing});
        });
      },
      std::string("\0\x4d\r\0\x50\r\x1b\0\x4b", 10));
  // The first record is the starting state, told before any key. Viewing is 6 while the second
  // article is open, since 5 + 2 - 1 = 6, and returns to 0 on Esc. The final Left moves to the
  // neighbouring menu with its drop-down still open, on item 1 and not item 2.
  const std::vector<Told> expected = {
      {{MenuId::Info, 0}, 0},     {{MenuId::Articles, 0}, 0}, {{MenuId::Articles, 1}, 0},
      {{MenuId::Articles, 2}, 0}, {{MenuId::Articles, 2}, 6}, {{MenuId::Articles, 2}, 0},
      {{MenuId::Info, 1}, 0},
  };
  EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace reader
