/*
 * Runs the input through a libansilove context: the bytes are copied into a mapping, the ANSI or
 * binary loader draws them, and the PNG is copied out. BinaryCells turns screen cells into the
 * input for the binary loader.
 */
#include "tools/screenshot/ansilove_render.h"

#include <sys/mman.h>

#include <cstring>

#include <ansilove.h>

namespace screenshot {

std::vector<std::uint8_t> RenderPng(std::span<const std::uint8_t> bytes, ArtFormat format,
                                    std::string& error) {
  ansilove_ctx ctx;
  ansilove_options options;
  // Empty input is turned away here, as mmap refuses a length of 0.
  if (ansilove_init(&ctx, &options) != 0 || bytes.empty()) {
    error = "ansilove_init failed or nothing to render";
    return {};
  }
  // ansilove_clean unmaps the buffer, so it lives in a mapping of its own.
  void* map = mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    error = "out of memory";
    return {};
  }
  std::memcpy(map, bytes.data(), bytes.size());
  ctx.buffer = static_cast<std::uint8_t*>(map);
  ctx.maplen = ctx.length = bytes.size();
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 9;
  options.icecolors = false;
  int status = format == ArtFormat::Ansi ? ansilove_ansi(&ctx, &options) : ansilove_binary(&ctx, &options);
  std::vector<std::uint8_t> png;
  // Both the PNG and the error text are taken from ctx before ansilove_clean releases what it
  // holds.
  if (status == 0)
    png.assign(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
  else
    error = ansilove_error(&ctx);
  ansilove_clean(&ctx);
  return png;
}

std::vector<std::uint8_t> BinaryCells(std::span<const console::Cell> cells) {
  std::vector<std::uint8_t> bytes;
  // Two bytes a cell, character first: a screen of 80x25 makes 4000 bytes.
  bytes.reserve(cells.size() * 2);
  for (const console::Cell& c : cells) {
    bytes.push_back(c.character);
    bytes.push_back(c.attribute);
  }
  return bytes;
}

}  // namespace screenshot
