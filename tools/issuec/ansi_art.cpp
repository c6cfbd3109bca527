#include "tools/issuec/ansi_art.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tools/issuec/hex_text.h"
#include "tools/issuec/source_error.h"

namespace issuec {
namespace {

constexpr int kColumns = 80;
// ansilove looks for a sequence's final byte only this far after "ESC[".
constexpr std::size_t kLongestSequenceBody = 14;

// SGR colour numbers follow the ANSI order; the PC's attribute bits do not.
constexpr std::array<std::uint8_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The pen as ansilove keeps it: colour numbers in ANSI order, bold adds 8.
struct Pen {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool inverse = false;

  console::Attribute Attribute() const {
    int fg = foreground, bg = background;
    if (inverse) {
      bg = foreground % 8;
      fg = background + (foreground & 8);
    }
    return static_cast<console::Attribute>(kAnsiToPcColour[bg & 7] << 4 |
                                           kAnsiToPcColour[fg & 7] | (fg & 8));
  }
};

class Parser {
 public:
  Parser(std::span<const std::uint8_t> bytes, int rows) : bytes_(bytes) {
    picture_.rows = rows;
    picture_.cells.assign(static_cast<std::size_t>(rows) * kColumns, console::Cell{});
    picture_.sourceLine.assign(picture_.cells.size(), 0);
    picture_.rowLine.assign(rows, 0);
  }

  AnsiPicture Run() {
    while (at_ < bytes_.size()) {
      // ansilove wraps before it looks at the next byte, whatever it is: a
      // CR LF right after a full row therefore leaves an empty row.
      if (column_ == kColumns) {
        ++row_;
        column_ = 0;
      }
      if (row_ < picture_.rows && picture_.rowLine[row_] == 0) picture_.rowLine[row_] = line_;
      std::uint8_t byte = bytes_[at_];
      if (byte == 0x1A) break;
      switch (byte) {
        case '\n':
          ++row_;
          column_ = 0;
          ++line_;
          ++at_;
          break;
        case '\r':
          ++at_;
          break;
        case 0x1B:
          Sequence();
          break;
        default:
          if (byte < 0x20) Fail("control character " + Hex(byte));
          Put(byte);
          ++at_;
      }
    }
    return std::move(picture_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw SourceError(line_, what + " (row " + std::to_string(row_) + ", column " +
                                 std::to_string(column_) + ")");
  }

  void Put(std::uint8_t character) {
    if (row_ >= picture_.rows)
      Fail("character " + Hex(character) + " below the picture's " +
           std::to_string(picture_.rows) + " rows");
    std::size_t index = static_cast<std::size_t>(row_) * kColumns + column_;
    picture_.cells[index] = {character, pen_.Attribute()};
    picture_.sourceLine[index] = line_;
    picture_.writtenRows = std::max(picture_.writtenRows, row_ + 1);
    ++column_;
  }

  void Sequence() {
    if (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '[')
      Fail("ESC not followed by '['");
    std::size_t start = at_ + 2, end = start;
    while (end < bytes_.size() && ((bytes_[end] >= '0' && bytes_[end] <= '9') || bytes_[end] == ';'))
      ++end;
    if (end >= bytes_.size()) Fail("unfinished escape sequence");
    std::string_view params(reinterpret_cast<const char*>(bytes_.data()) + start, end - start);
    char final = static_cast<char>(bytes_[end]);
    std::string shown = "ESC[" + std::string(params) + final;
    if (end - start + 1 > kLongestSequenceBody) Fail("escape sequence too long: " + shown);
    at_ = end + 1;
    switch (final) {
      case 'm': Sgr(params, shown); break;
      case 'C': column_ = std::min(column_ + Count(params, shown), kColumns); break;
      case 'D': column_ = std::max(column_ - Count(params, shown), 0); break;
      case 'A': row_ = std::max(row_ - Count(params, shown), 0); break;
      case 'B': row_ += Count(params, shown); break;
      case 'H':
      case 'f': Position(params, shown); break;
      case 's': savedRow_ = row_, savedColumn_ = column_; break;
      case 'u': row_ = savedRow_, column_ = savedColumn_; break;
      default: Fail("unsupported escape sequence " + shown);
    }
  }

  int Number(std::string_view digits, const std::string& shown) const {
    if (digits.empty() || digits.size() > 4) Fail("bad parameter in " + shown);
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
  }

  // Cursor moves take one count; 0 or none means 1.
  int Count(std::string_view params, const std::string& shown) const {
    if (params.empty()) return 1;
    if (params.find(';') != std::string_view::npos) Fail("more than one count in " + shown);
    int n = Number(params, shown);
    return n == 0 ? 1 : n;
  }

  void Position(std::string_view params, const std::string& shown) {
    int row = 1, column = 1;
    if (!params.empty()) {
      std::size_t semicolon = params.find(';');
      std::string_view first = params.substr(0, semicolon);
      if (!first.empty()) row = Number(first, shown);
      if (semicolon != std::string_view::npos) column = Number(params.substr(semicolon + 1), shown);
    }
    if (row < 1 || column < 1 || column > kColumns) Fail("bad position in " + shown);
    row_ = row - 1;
    column_ = column - 1;
  }

  void Sgr(std::string_view params, const std::string& shown) {
    if (params.empty()) Fail("empty " + shown + ": write ESC[0m for a reset");
    while (true) {
      std::size_t semicolon = params.find(';');
      int value = Number(params.substr(0, semicolon), shown);
      Attribute(value, shown);
      if (semicolon == std::string_view::npos) break;
      params.remove_prefix(semicolon + 1);
    }
  }

  void Attribute(int value, const std::string& shown) {
    if (value == 0) {
      pen_ = Pen{};
    } else if (value == 1) {
      // ansilove adds 8 whenever it sees a bold, even on a bright colour.
      if (pen_.foreground >= 8) Fail("bold on an already bright colour in " + shown);
      pen_.foreground += 8;
      pen_.bold = true;
    } else if (value == 5) {
      Fail("blink (SGR 5) is not allowed: " + shown);
    } else if (value == 7) {
      pen_.inverse = true;
    } else if (value == 27) {
      pen_.inverse = false;
    } else if (value >= 30 && value <= 37) {
      pen_.foreground = value - 30 + (pen_.bold ? 8 : 0);
    } else if (value >= 40 && value <= 47) {
      pen_.background = value - 40;
    } else {
      Fail("unsupported SGR " + std::to_string(value) + " in " + shown);
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  int line_ = 1;
  int row_ = 0, column_ = 0;
  int savedRow_ = 0, savedColumn_ = 0;
  Pen pen_;
  AnsiPicture picture_;
};

}  // namespace

std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kSauceSize = 128, kCommentLineSize = 64, kCommentCountAt = 104;
  if (bytes.size() < kSauceSize) return bytes;
  std::size_t sauce = bytes.size() - kSauceSize;
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()) + sauce, 7) != "SAUCE00")
    return bytes;
  std::size_t comments = bytes[sauce + kCommentCountAt];
  std::size_t block = 5 + comments * kCommentLineSize;
  if (comments > 0 && sauce >= block &&
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + sauce - block, 5) == "COMNT")
    sauce -= block;
  return bytes.first(sauce);
}

int AnsiPicture::LineOf(int row, int column) const {
  if (int line = sourceLine[row * kColumns + column]) return line;
  if (rowLine[row] != 0) return rowLine[row];
  for (int i = row * kColumns + column; i >= 0; --i)
    if (sourceLine[i] != 0) return sourceLine[i];
  return 1;
}

AnsiPicture ParseAnsiArt(std::span<const std::uint8_t> bytes, int rows) {
  return Parser(WithoutSauce(bytes), rows).Run();
}

}  // namespace issuec
