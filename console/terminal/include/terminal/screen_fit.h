// How the 80x25 screen fits the terminal: whole on 80x25 and larger; on a
// terminal of 24 rows, 24 of the 25 rows (the view leaves out the row that
// carries least at that moment); on anything smaller, a notice instead.
// The emulated screen stays 25 rows: only what is shown changes.
#pragma once

#include <cstddef>

#include "console/cell.h"

namespace console::terminal {

enum class Fit { Whole, ShortView, Notice };

Fit FitFor(int columns, int rows);

// The notice for a terminal of `columns` x `rows`: what is needed, what
// there is, and how to leave. Returns the count written to `out`
// (kNoticeSize is always enough).
inline constexpr std::size_t kNoticeSize = 320;
std::size_t FormatNotice(int columns, int rows, char* out, std::size_t size);

// The row the 24-row view leaves out: never the row of a visible cursor;
// of the others, the one with the fewest runs of alike cells, where a row
// of at most four runs (blank, a rule of one glyph in any
// colours, a frame's edges)
// counts as carrying nothing; text, a prompt, a menu or a picture carry
// more. On a tie the row left out before stays, else the lowest goes.
// `previous` is the row left out before, or -1.
int RowToLeaveOut(const Display& display, int previous);

// `display` without row `leftOut`: the rows below it move up one, the last
// row repeats the one above it (never shown on 24 rows), and the cursor
// moves with its row.
void MakeShortView(const Display& display, int leftOut, Display& view);

}  // namespace console::terminal
