// The IssueImage as a file, for a reader that takes its issue when it
// starts instead of at build time: the web edition that `issuec web` fills
// with an issue. A header line, then every item in storage order: cells as
// their character and attribute bytes, text offsets as four bytes, low
// byte first, strings as their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "issue_format/issue_image.h"

namespace reader {

inline constexpr std::string_view kImageHeader = "ZINTRA issue image 1\n";

namespace image_bytes {

// Hands every item of `image` (IssueImage, const or not) to `visit` in
// storage order, one call per run of cells, bytes or offsets.
template <class Image, class Visitor>
constexpr void VisitItems(Image& image, Visitor& visit) {
  visit(std::span(image.backgroundPicture));
  visit(std::span(image.barPicture));
  visit(std::span(image.infoBoxPicture));
  visit(std::span(image.articlesBoxPicture));
  visit(std::span(image.reviewsBoxPicture));
  visit(std::span(image.viewerHeader));
  visit(std::span(image.viewerFooter));
  visit(std::span(image.entryTexts));
  visit(std::span(image.textOffsets));
  for (auto& title : image.titles) visit(std::span(title));
  for (auto& credit : image.credits) visit(std::span(credit));
  for (auto& name : image.names) visit(std::span(name));
  visit(std::span(image.barLabels));
  visit(std::span(image.itemLabels));
  visit(std::span(image.farewellMessage));
}

template <class T>
constexpr std::size_t BytesOf() {
  if constexpr (std::is_same_v<std::remove_const_t<T>, Cell>) return 2;
  else return sizeof(T);
}

struct Counter {
  std::size_t total = 0;
  template <class T, std::size_t N>
  constexpr void operator()(std::span<T, N> run) { total += run.size() * BytesOf<T>(); }
};

struct Writer {
  std::uint8_t* at;
  constexpr void operator()(std::span<const Cell> run) {
    for (const Cell& c : run) *at++ = c.character, *at++ = c.attribute;
  }
  constexpr void operator()(std::span<const std::uint32_t> run) {
    for (std::uint32_t v : run)
      for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<std::uint8_t>(v >> shift);
  }
  constexpr void operator()(std::span<const std::uint8_t> run) {
    for (std::uint8_t b : run) *at++ = b;
  }
};

struct Reader {
  const std::uint8_t* at;
  constexpr void operator()(std::span<Cell> run) {
    for (Cell& c : run) c.character = *at++, c.attribute = *at++;
  }
  constexpr void operator()(std::span<std::uint32_t> run) {
    for (std::uint32_t& v : run) {
      v = 0;
      for (int shift = 0; shift < 32; shift += 8) v |= static_cast<std::uint32_t>(*at++) << shift;
    }
  }
  constexpr void operator()(std::span<std::uint8_t> run) {
    for (std::uint8_t& b : run) b = *at++;
  }
};

}  // namespace image_bytes

// The file's size: the header and every item.
inline constexpr std::size_t kImageFileBytes = [] {
  image_bytes::Counter counter{kImageHeader.size()};
  IssueImage image{};
  image_bytes::VisitItems(image, counter);
  return counter.total;
}();

// Writes the image into `out`, kImageFileBytes long.
inline void WriteImageFile(const IssueImage& image, std::span<std::uint8_t, kImageFileBytes> out) {
  std::uint8_t* at = out.data();
  for (char c : kImageHeader) *at++ = static_cast<std::uint8_t>(c);
  image_bytes::Writer writer{at};
  image_bytes::VisitItems(image, writer);
}

// Reads an image file into `image`; false (the image untouched) for bytes
// that are not one, of another size or another header.
inline bool ReadImageFile(std::span<const std::uint8_t> bytes, IssueImage& image) {
  if (bytes.size() != kImageFileBytes) return false;
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()), kImageHeader.size()) != kImageHeader) return false;
  image_bytes::Reader reader{bytes.data() + kImageHeader.size()};
  image_bytes::VisitItems(image, reader);
  return true;
}

}  // namespace reader
