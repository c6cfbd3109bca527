// The web edition's pictures, drawn by the page's own rasterizer and font:
// the title screen (the share image, and the page without JavaScript) and
// the icons (a "Z" of the VGA font).
#pragma once

#include <string>

#include "issue_format/issue_image.h"

namespace webissue {

// The reader's first screen on `image` as a PNG, 720x400.
std::string TitleScreenPng(const reader::IssueImage& image);

// The font's "Z" in light cyan on black, as an SVG of its pixels.
std::string IconSvg();

// The same, `size` pixels square, as a PNG.
std::string IconPng(int size);

}  // namespace webissue
