// Pictures through libansilove: ANSI art, or BIN cells (character and
// attribute bytes, 80 columns), as PNG, in the 80x25 VGA font with
// 9-pixel columns and without iCE colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/cell.h"

namespace screenshot {

enum class ArtFormat { Ansi, Binary };

// The PNG bytes, or empty with `error` set.
std::vector<std::uint8_t> RenderPng(std::span<const std::uint8_t> bytes, ArtFormat format,
                                    std::string& error);

// BIN bytes of a run of cells.
std::vector<std::uint8_t> BinaryCells(std::span<const console::Cell> cells);

}  // namespace screenshot
