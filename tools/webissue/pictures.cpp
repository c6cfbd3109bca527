/*
 * Draws the title screen and the icons. The title picture comes from running the reader without
 * keys on a scripted backend, then rasterizing the last display it presented. Both icons share one
 * glyph, its trimmed rows, its colour and the same layout in glyph pixels, so the SVG and the PNGs
 * show the same shape; a change to the margin has to be made in both functions.
 */
#include "pictures.h"

#include <gd.h>

#include <memory>
#include <stdexcept>

#include "console/pc.h"
#include "headless/scripted_backend.h"
#include "reader/run_reader.h"
#include "web/rasterizer.h"

namespace webissue {
namespace {

namespace web = console::web;

struct ImageDeleter {
  void operator()(gdImagePtr image) const { gdImageDestroy(image); }
};
using Image = std::unique_ptr<gdImage, ImageDeleter>;

// Pixels hold red in the lowest byte, then green, then blue.
int GdColour(std::uint32_t rgba) { return gdTrueColor(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF); }

std::string Png(const Image& image) {
  int size = 0;
  // gd allocates this buffer, so it is copied and then released with gdFree.
  void* bytes = gdImagePngPtrEx(image.get(), &size, 9);
  if (!bytes) throw std::runtime_error("cannot encode a PNG");
  std::string png(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  gdFree(bytes);
  return png;
}

constexpr unsigned char kIconGlyph = 'Z';
constexpr int kIconColour = 11;  // light cyan

// A text colour is not a palette entry itself: it selects a DAC index, and that DAC entry becomes
// the pixel.
std::uint32_t IconPixel() { return web::PixelOf(console::DefaultDac()[console::kTextColourDacIndex[kIconColour]]); }

// The glyph's rows without the blank scan lines above and below it.
struct GlyphBox {
  int top = 0, bottom = web::kGlyphHeight - 1;
};
// Both bounds are inclusive, so the height is bottom - top + 1. The loops stop when the bounds
// meet, so even a blank glyph would give one row.
GlyphBox InkRows() {
  const web::GlyphRows& rows = web::kVgaFont[kIconGlyph];
  GlyphBox box;
  while (box.top < box.bottom && rows[box.top] == 0) ++box.top;
  while (box.bottom > box.top && rows[box.bottom] == 0) --box.bottom;
  return box;
}

// Column 0 is the leftmost and reads bit 8; column 8 reads bit 0.
bool Ink(int row, int column) { return (web::kVgaFont[kIconGlyph][row] >> (8 - column)) & 1; }

}  // namespace

std::string TitleScreenPng(const reader::IssueImage& issue) {
  console::ScriptedBackend backend;
  console::Display display;
  {
    console::Pc pc(backend);
    try {
      reader::RunReaderOn(pc, issue);
    } catch (const console::ProgramEnd&) {
      // the keys ran out: the reader waits on its title screen
    }
    display = backend.lastPresented();
  }
  auto frame = std::make_unique<web::Framebuffer>();
  web::Rasterize(display, web::BlinkPhase{}, *frame);
  Image image(gdImageCreateTrueColor(web::kScreenWidth, web::kScreenHeight));
  for (int y = 0; y < web::kScreenHeight; ++y)
    for (int x = 0; x < web::kScreenWidth; ++x)
      gdImageSetPixel(image.get(), x, y, GdColour((*frame)[static_cast<std::size_t>(y * web::kScreenWidth + x)]));
  return Png(image);
}

std::string IconSvg() {
  const GlyphBox box = InkRows();
  const int height = box.bottom - box.top + 1;
  // The larger dimension plus 2 leaves at least one pixel of margin around the glyph: 9 wide and
  // 10 high gives a side of 12.
  const int side = std::max(height, web::kGlyphWidth) + 2;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(side) + " " +
                    std::to_string(side) + "\" shape-rendering=\"crispEdges\"><rect width=\"" + std::to_string(side) +
                    "\" height=\"" + std::to_string(side) + "\"/><path fill=\"#";
  static constexpr char kHex[] = "0123456789abcdef";
  const std::uint32_t ink = IconPixel();
  // Lowest byte first, since that is red: a pixel of 0xFFFF55 is written as 55ffff.
  for (int shift : {0, 8, 16}) {
    svg += kHex[(ink >> (shift + 4)) & 0xF];
    svg += kHex[(ink >> shift) & 0xF];
  }
  svg += "\" d=\"";
  const int left = (side - web::kGlyphWidth) / 2, top = (side - height) / 2;
  for (int row = box.top; row <= box.bottom; ++row)
    for (int column = 0; column < web::kGlyphWidth; ++column)
      if (Ink(row, column))
        svg += "M" + std::to_string(left + column) + " " + std::to_string(top + row - box.top) + "h1v1h-1z";
  return svg + "\"/></svg>\n";
}

std::string IconPng(int size) {
  const GlyphBox box = InkRows();
  const int height = box.bottom - box.top + 1;
  const int side = std::max(height, web::kGlyphWidth) + 2;
  // Whole-number scaling keeps the glyph's pixels equal in size, and the centring below takes up
  // the remainder. With side 12, size 192 gives scale 16. A size below side would give scale 0.
  const int scale = size / side;
  const int left = (size - web::kGlyphWidth * scale) / 2, top = (size - height * scale) / 2;
  // A new gd true-colour image is all black, so only the ink is drawn.
  Image image(gdImageCreateTrueColor(size, size));
  const int ink = GdColour(IconPixel());
  // Rectangle corners are inclusive in gd, hence the -1: at scale 16 and left 24, column 0 fills
  // 24 to 39 and column 1 starts at 40.
  for (int row = box.top; row <= box.bottom; ++row)
    for (int column = 0; column < web::kGlyphWidth; ++column)
      if (Ink(row, column))
        gdImageFilledRectangle(image.get(), left + column * scale, top + (row - box.top) * scale,
                               left + (column + 1) * scale - 1, top + (row - box.top + 1) * scale - 1, ink);
  return Png(image);
}

}  // namespace webissue
