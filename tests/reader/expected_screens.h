// The screens the reader must show, built from an issue image and the
// geometry as the reader's documentation gives it, for cell-by-cell
// comparison with the emulated display.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "console/cell.h"
#include "console/pc.h"
#include "headless/scripted_backend.h"
#include "issue_format/issue_image.h"
#include "reader/reader_state.h"

namespace reader::testing {

using console::Cell;

struct MenuGeometry {
  MenuId id;
  int barColumn, barLabelWidth;
  int boxRow, boxColumn, boxWidth, boxRows;
  std::vector<int> itemRows;
  int firstEntry;  // entry number of item 1
};
const MenuGeometry& GeometryOf(MenuId menu);

struct Screen {
  std::array<Cell, console::kCellCount> cells;
  explicit Screen(Cell blank) { cells.fill(blank); }
  Cell& At(int row, int column) { return cells[row * console::kColumns + column]; }
  // Runs on at column 0 of the next row after column 79, as the PC's writes do.
  void Put(int row, int column, std::span<const Cell> run);
  void Put(int row, int column, const std::uint8_t* characters, int count, console::Attribute a);
};

inline constexpr Cell kModeSetBlank{0x20, 0x07};
inline constexpr Cell kViewerBlank{0x20, 0x00};

// The menu screen of `state`, with the bottom-right cell as the screen had it before.
Screen MenuScreenOf(const IssueImage& image, ReaderState state, Cell bottomRight);
// The viewer on entry `entry` (1-13) with text line `top` in window row 4.
Screen ViewerScreenOf(const IssueImage& image, int entry, int top);

// Empty when equal; else the first differing cells, row and column first.
std::string Differences(const Screen& expected, const console::Display& actual);

// A code page 437 byte as UTF-8.
std::string Utf8(std::uint8_t byte);
// Rows 0 to `rows` - 1 of the screen as text with trailing blanks trimmed,
// as tmux's capture-pane gives them.
std::vector<std::string> TextRows(const Screen& screen, int rows = console::kRows);

// DOS key bytes.
namespace keys {
inline const std::string Left{"\0\x4b", 2}, Right{"\0\x4d", 2}, Up{"\0\x48", 2},
    Down{"\0\x50", 2}, PgUp{"\0\x49", 2}, PgDn{"\0\x51", 2}, Home{"\0\x47", 2}, F1{"\0\x3b", 2},
    Enter{"\r"}, Esc{"\x1b"};
std::string Times(int count, const std::string& key);
// From the start: the keys that open `menu`'s drop-down and highlight `item`.
std::string ToItem(MenuId menu, int item);
// From the start: the keys that open the viewer on entry 1-13.
std::string ToEntry(int entry);
}  // namespace keys

// Runs the reader on `image` with `keys`; the script's end stops it.
console::ScriptedRun RunOn(const IssueImage& image, const std::string& keys,
                           bool standardOutputIsScreen = true);

}  // namespace reader::testing
