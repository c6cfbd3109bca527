/*
 * Finds a shortest sequence of keys that opens an entry from a given menu state, and gives the DOS
 * bytes for each key. The search asks TransitionFor, the same table the running menu uses, so a
 * change to the menu changes the routes with it. States are numbered so that plain arrays can
 * serve as the visited marks and the queue.
 */
#include "reader/entry_route.h"

#include "reader/transitions.h"

namespace reader {
namespace {

// The 17 states as indexes: the four bar states, then each menu's items.
constexpr int kStates = 4 + kEntryCount;

// Bar states take 0 to 3 by the value of their MenuId; entries, counted from 1, follow from 4 on.
// StateAt is the inverse and must change together with this.
int IndexOf(ReaderState state) {
  if (state.item == 0) return static_cast<int>(state.menu);
  return 3 + layout::EntryNumberOf(state.menu, state.item);
}

ReaderState StateAt(int index) {
  if (index < 4) return {static_cast<MenuId>(index), 0};
  const layout::EntryRow& entry = layout::Entry(index - 3);
  return {entry.menu, static_cast<std::uint8_t>(entry.item)};
}

constexpr std::array<MenuKey, 6> kKeys = {MenuKey::Right, MenuKey::Left, MenuKey::Down,
                                          MenuKey::Up,    MenuKey::Enter, MenuKey::Esc};

}  // namespace

KeyRoute RouteToEntry(ReaderState from, int entryNumber) {
  // Breadth first over the states; the route ends with Enter on the entry's item.
  std::array<int, kStates> previous;
  std::array<MenuKey, kStates> keyFrom{};
  // -1 marks a state not reached yet. The start is its own predecessor, so it counts as reached
  // and is never queued again.
  previous.fill(-1);
  std::array<int, kStates> queue{};
  int head = 0, tail = 0;
  const int start = IndexOf(from);
  previous[start] = start;
  queue[tail++] = start;
  const layout::EntryRow& target = layout::Entry(entryNumber);
  const int goal = IndexOf({target.menu, static_cast<std::uint8_t>(target.item)});
  while (head < tail && previous[goal] < 0) {
    const int at = queue[head++];
    for (const MenuKey key : kKeys) {
      const Transition move = TransitionFor(StateAt(at), key);
      // These two lead to no new menu state: one opens the viewer, the other ends the program.
      if (move.kind == TransitionKind::View || move.kind == TransitionKind::QuitProgram) continue;
      const int next = IndexOf(move.next);
      if (previous[next] >= 0) continue;
      previous[next] = at;
      keyFrom[next] = key;
      queue[tail++] = next;
    }
  }
  KeyRoute route;
  // 16 keys are enough: a shortest route visits none of the 17 states twice. Walking back from the
  // goal yields the keys last first, hence the second loop. From the Info bar state to item 2 of
  // Articles the route is Right, Enter, Down, and then the Enter that opens it. If the start is
  // the goal, only that Enter remains.
  std::array<MenuKey, 16> reversed{};
  int count = 0;
  for (int at = goal; at != start; at = previous[at]) reversed[count++] = keyFrom[at];
  for (int i = count - 1; i >= 0; --i) route.keys[route.count++] = reversed[i];
  route.keys[route.count++] = MenuKey::Enter;
  return route;
}

// The reverse of ReadMenuKey: arrows are 00h and a scan code, Enter and Esc a single byte. Other
// has no bytes and gives an empty result.
KeyBytes BytesOf(MenuKey key) {
  switch (key) {
    case MenuKey::Left: return {{0x00, 0x4B}, 2};
    case MenuKey::Right: return {{0x00, 0x4D}, 2};
    case MenuKey::Up: return {{0x00, 0x48}, 2};
    case MenuKey::Down: return {{0x00, 0x50}, 2};
    case MenuKey::Enter: return {{0x0D}, 1};
    case MenuKey::Esc: return {{0x1B}, 1};
    case MenuKey::Other: break;
  }
  return {};
}

}  // namespace reader
