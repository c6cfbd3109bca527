/*
 * Turns the bytes of an ANSI art file into a grid of 80-column cells, noting for each written cell
 * the file place it came from. Parser's constructor strips the SAUCE record, sizes the grid and
 * makes the checks that need the whole file; Run then takes one byte or escape sequence at a time
 * through Step. Put stamps each character with the current pen at the cursor, while Sequence moves
 * the cursor or changes the pen. Faults inside a step are thrown by Fail and caught in Run, which
 * records them and reads on. Blink is reported only once the reading is over, because its meaning
 * can change until then.
 */
#include "tools/issuec/ansi_art.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tools/issuec/hex_text.h"

namespace issuec {
namespace {

constexpr int kColumns = 80;
// ansilove looks for a sequence's final byte only this far after "ESC[".
constexpr std::size_t kLongestSequenceBody = 14;
// After this many faults a file's report stops: the rest is most often the
// same fault again.
constexpr std::size_t kMostFaults = 12;

// SGR colour numbers follow the ANSI order; the PC's attribute bits do not.
constexpr std::array<std::uint8_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};
// Both name tables are indexed in ANSI order, like the pen's colours, and not by PC attribute
// bits.
constexpr std::array<const char*, 8> kAnsiColourNames = {"black", "red",     "green", "brown",
                                                         "blue",  "magenta", "cyan",  "light grey"};
constexpr std::array<const char*, 8> kBrightAnsiColourNames = {
    "dark grey", "light red", "light green", "yellow", "light blue", "light magenta", "light cyan", "white"};

const std::string kKnownSequences =
    "the reader knows ESC[...m colours, ESC[nA/B/C/D and ESC[r;cH cursor moves, ESC[s and ESC[u";

// The pen as ansilove keeps it: colour numbers in ANSI order, bold adds 8.
struct Pen {
  // Runs from 0 to 15, where 8 and up are the bright colours; the background stays within 0 to 7.
  int foreground = 7;
  int background = 0;
  // Kept apart from the 8 in the foreground so that a colour chosen later is bright too: ESC[1;31m
  // goes from 7 to 15, then to 1 + 8 = 9.
  bool bold = false;
  bool inverse = false;
  bool blink = false;

  // Background in the high four bits, foreground in the low four. ESC[1;33;44m gives foreground 11
  // and background 4, so 1 << 4 | 6 | 8 = 1Eh. The table ends at 7, so bit 80h is never set here;
  // blink is left out and reported by ReportBlink instead.
  console::Attribute Attribute() const {
    int fg = foreground, bg = background;
    // Inverse swaps the two hues, but brightness stays with the foreground: 9 on 4 becomes 12 on
    // 1.
    if (inverse) {
      bg = foreground % 8;
      fg = background + (foreground & 8);
    }
    return static_cast<console::Attribute>(kAnsiToPcColour[bg & 7] << 4 |
                                           kAnsiToPcColour[fg & 7] | (fg & 8));
  }
};

// Reads a little-endian 16-bit value; the caller must make sure that at + 1 is still inside the
// bytes.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

class Parser {
 public:
  // The SAUCE record is read from the full bytes, since bytes_ no longer holds it. Faults found
  // here are stored and not thrown, because Run's catch is not yet around them.
  Parser(std::span<const std::uint8_t> bytes, int rows) : bytes_(WithoutSauce(bytes)) {
    read_.picture.rows = rows;
    read_.picture.cells.assign(static_cast<std::size_t>(rows) * kColumns, console::Cell{});
    read_.picture.sourcePlace.assign(read_.picture.cells.size(), FilePlace{0, 0});
    read_.picture.rowPlace.assign(rows, FilePlace{0, 0});
    read_.picture.sauce = ReadSauce(bytes);
    if (read_.picture.sauce) {
      // Only a starting value: ESC[?33h and ESC[?33l in the picture can still change it.
      iceColours_ = read_.picture.sauce->iceColours;
      CheckSauce(*read_.picture.sauce);
    }
    CheckNotUtf8();
  }

  AnsiRead Run() {
    while (at_ < bytes_.size()) {
      // ansilove wraps before it looks at the next byte, whatever it is: a
      // CR LF right after a full row therefore leaves an empty row.
      if (column_ == kColumns) {
        // Eighty characters, then CR LF: the wrap here moves to row 1, CR changes nothing, and LF
        // moves on to row 2, so row 1 stays empty.
        ++row_;
        column_ = 0;
        wrapped_ = true;
      }
      // Only the first arrival counts, and the cursor may stand below the last row, hence the
      // range check.
      if (row_ < read_.picture.rows && read_.picture.rowPlace[row_].line == 0)
        read_.picture.rowPlace[row_] = Here();
      // 1Ah is the DOS end-of-file mark; what follows it is not drawn.
      if (bytes_[at_] == 0x1A) break;
      const std::size_t before = at_;
      try {
        Step();
      } catch (const SourceError& fault) {
        if (read_.faults.size() < kMostFaults) read_.faults.push_back(fault);
        // Sequence has usually moved at_ past a faulty sequence already. A bad character, or an
        // ESC without '[', leaves at_ where it was, and without this step the loop would never
        // end.
        if (at_ == before) ++at_;  // go on after the byte that failed
      }
    }
    // Must follow the loop: the cell count and the final iCE setting are known only now.
    ReportBlink();
    // The catch above and ReportBlink both stop adding at the limit, and the constructor adds two
    // faults at most, so the size never passes it and == is enough.
    if (read_.faults.size() == kMostFaults)
      read_.faults.back() = SourceError(read_.faults.back().line(),
                                        std::string(read_.faults.back().what()) + " (further faults of this file not shown)",
                                        read_.faults.back().column(), read_.faults.back().hint());
    return std::move(read_);
  }

 private:
  // The column counts bytes in the file's line, escape sequences included, so it differs from the
  // cursor's column in the grid.
  FilePlace Here() const { return {line_, static_cast<int>(at_ - lineStart_) + 1}; }

  // Grid rows and columns count from 0 here, while file places count from 1.
  std::string Where() const {
    return " (row " + std::to_string(row_) + ", column " + std::to_string(column_) + ")";
  }

  // At the start of the byte or sequence being read.
  [[noreturn]] void Fail(const std::string& what, const std::string& hint) const {
    // Uses the place saved by Step, since Sequence may have moved at_ beyond the sequence before
    // it finds the fault.
    throw SourceError(stepPlace_.line, what + Where(), stepPlace_.column, hint);
  }

  void CheckSauce(const SauceInfo& sauce) {
    auto fault = [&](const std::string& what, const std::string& hint) {
      read_.faults.emplace_back(1, "the SAUCE record " + what, 1, hint);
    };
    // Data type 1 is character art (file types 0 ASCII, 1 ANSi); 2 to 8 are
    // bitmaps, sound, binary text and the like. Other values are a record
    // left blank, which says nothing.
    constexpr int kCharacter = 1, kLastType = 8;
    // Data type 5, or type 1 with file type 2, is refused; types 0 and 9 pass as blank records.
    if ((sauce.dataType > kCharacter && sauce.dataType <= kLastType) ||
        (sauce.dataType == kCharacter && sauce.fileType > 1)) {
      fault("says this is not ANSI art (data type " + std::to_string(sauce.dataType) + ", file type " +
                std::to_string(sauce.fileType) + ")",
            "save the picture as ANSI (.ans) in your editor");
    } else if (sauce.dataType == kCharacter && sauce.width != 0 && sauce.width != kColumns) {
      fault("says the picture is " + std::to_string(sauce.width) + " columns wide; the reader's screen is 80 columns",
            "set the canvas to 80 columns in your editor and save again");
    }
  }

  // Box drawing and blocks in UTF-8 (U+2500-U+25FF: E2h 94h-97h, then a
  // continuation byte) read as code page 437 make "â" and a line glyph,
  // which no picture draws: the file is an export for today's terminals.
  void CheckNotUtf8() {
    // Borrows line_ and lineStart_ to find the place and must set both back afterwards, or Run
    // would count lines from the wrong start. Writing i + 2 on the left keeps files shorter than
    // three bytes from wrapping the unsigned size.
    for (std::size_t i = 0; i + 2 < bytes_.size(); ++i) {
      if (bytes_[i] == '\n') {
        ++line_;
        lineStart_ = i + 1;
      }
      if (bytes_[i] == 0xE2 && bytes_[i + 1] >= 0x94 && bytes_[i + 1] <= 0x97 && (bytes_[i + 2] & 0xC0) == 0x80) {
        read_.faults.emplace_back(line_, "the picture is written in UTF-8, not in code page 437",
                                  static_cast<int>(i - lineStart_) + 1,
                                  "save it as ANSI in code page 437 (the DOS character set), not as UTF-8 text");
        // One fault is enough, as the whole file has the same cause.
        break;
      }
    }
    line_ = 1;
    lineStart_ = 0;
  }

  void Step() {
    // Has to come first, since every Fail below reports this place.
    stepPlace_ = Here();
    std::uint8_t byte = bytes_[at_];
    switch (byte) {
      case '\n':
        // LF alone also returns to column 0, which is why CR can be skipped without moving the
        // cursor.
        ++row_;
        column_ = 0;
        ++at_;
        ++line_;
        lineStart_ = at_;
        if (wrapped_) emptyRowAfterWrap_ = true;
        break;
      case '\r':
        ++at_;
        break;
      case 0x1B:
        Sequence();
        break;
      default:
        if (byte < 0x20)
          Fail("control character " + Hex(byte),
               "remove it: a picture holds printable characters, CR LF and ESC[ sequences only");
        Put(byte);
        ++at_;
    }
    // CR and LF leave the flag standing so that the LF of a CR LF still sees the wrap before it.
    if (byte != '\r' && byte != '\n') wrapped_ = false;
  }

  void Put(std::uint8_t character) {
    if (row_ >= read_.picture.rows) {
      // Only the first character below the picture is a fault; the rest are dropped without moving
      // the cursor.
      if (belowReported_) return;
      belowReported_ = true;
      std::string hint = "the picture has " + std::to_string(read_.picture.rows) +
                         " rows: remove what stands below them";
      if (emptyRowAfterWrap_)
        hint += ", and end full 80-column rows without CR LF (after the 80th character the wrap "
                "already starts the next row, so a CR LF there adds an empty one)";
      Fail("character " + Hex(character) + " below the picture's " + std::to_string(read_.picture.rows) + " rows",
           hint);
    }
    // Always inside the grid: upward moves stop at row 0, rows too low were turned away above, and
    // Run wraps column 80 before each step.
    std::size_t index = static_cast<std::size_t>(row_) * kColumns + column_;
    read_.picture.cells[index] = {character, pen_.Attribute()};
    read_.picture.sourcePlace[index] = Here();
    // The cursor can go back up, so the highest row wins and not the latest.
    read_.picture.writtenRows = std::max(read_.picture.writtenRows, row_ + 1);
    if (pen_.blink && blinkCells_++ == 0) {
      blinkPlace_ = Here();
      blinkWhere_ = Where();
      // With inverse on, the shown background is the foreground's hue, as in Pen::Attribute.
      blinkBackground_ = pen_.inverse ? pen_.foreground % 8 : pen_.background;
    }
    ++column_;
  }

  // One fault for all the cells drawn with SGR 5: the reader's screen
  // shows neither blinking nor, in its place, bright backgrounds.
  void ReportBlink() {
    // In iCE mode ESC[5;44m is reported as a light blue background, with blue as the nearest
    // colour on offer.
    if (blinkCells_ == 0 || read_.faults.size() >= kMostFaults) return;
    const std::string count = blinkCells_ == 1 ? "" : "; " + std::to_string(blinkCells_) + " cells in all";
    if (iceColours_)
      read_.faults.emplace_back(
          blinkPlace_.line,
          std::string("a bright background, ") + kBrightAnsiColourNames[blinkBackground_] +
              " (ESC[5m in an iCE-colour picture)" + blinkWhere_ + count,
          blinkPlace_.column,
          std::string("the reader's screen has the 8 dark backgrounds only: give these cells one of them (") +
              kAnsiColourNames[blinkBackground_] + " is the nearest), or draw the bright colour as a foreground in a full block (DBh)");
    else
      read_.faults.emplace_back(
          blinkPlace_.line, "blinking text (ESC[5m)" + blinkWhere_ + count, blinkPlace_.column,
          "the reader shows nothing blinking: turn blink off for these cells in your editor");
  }

  void Sequence() {
    if (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '[')
      Fail("ESC not followed by '['", "remove the ESC: " + kKnownSequences);
    std::size_t start = at_ + 2, end = start;
    const bool privateMode = end < bytes_.size() && bytes_[end] == '?';
    if (privateMode) ++end;
    while (end < bytes_.size() && ((bytes_[end] >= '0' && bytes_[end] <= '9') || bytes_[end] == ';'))
      ++end;
    // Without this, Run would step over the ESC alone and draw the rest of the broken sequence as
    // text.
    if (end >= bytes_.size()) at_ = end;
    if (end >= bytes_.size()) Fail("unfinished escape sequence", "finish it with its letter or remove it");
    std::string_view params(reinterpret_cast<const char*>(bytes_.data()) + start, end - start);
    char final = static_cast<char>(bytes_[end]);
    std::string shown = "ESC[" + std::string(params) + final;
    at_ = end + 1;  // a faulty sequence is skipped whole
    // The length includes the final letter: 0;1;33;44m counts 10, and 13 characters of parameters
    // are the most that pass.
    if (end - start + 1 > kLongestSequenceBody) {
      Fail("escape sequence too long: " + shown,
           "split it in two: ansilove reads at most 13 characters after ESC[ (ESC[0;1;33;44m is fine)");
    }
    if (privateMode) {
      // Editors switch the line wrap (?7) and iCE colours (?33) so; ansilove
      // skips them, and so does the reader, once it knows what blink means.
      if ((params == "?7" || params == "?33") && (final == 'h' || final == 'l')) {
        if (params == "?33") iceColours_ = final == 'h';
        return;
      }
      Fail("unsupported escape sequence " + shown, kKnownSequences);
    }
    switch (final) {
      case 'm': Sgr(params, shown); break;
      // Stops at 80 and not at 79, so the next byte wraps: from column 70, ESC[20C leads to the
      // start of the next row.
      case 'C': column_ = std::min(column_ + Count(params, shown), kColumns); break;
      case 'D': column_ = std::max(column_ - Count(params, shown), 0); break;
      case 'A': row_ = std::max(row_ - Count(params, shown), 0); break;
      // Has no lower limit here; Put reports the first character drawn too low.
      case 'B': row_ += Count(params, shown); break;
      case 'H':
      case 'f': Position(params, shown); break;
      // There is one saved position and no stack; ESC[u without an earlier ESC[s goes to the top
      // left corner.
      case 's': savedRow_ = row_, savedColumn_ = column_; break;
      case 'u': row_ = savedRow_, column_ = savedColumn_; break;
      case 't':
        Fail("a 24-bit colour " + shown, "give these cells one of the 16 colours of the palette: the reader's screen has no others");
      default: Fail("unsupported escape sequence " + shown, "remove it: " + kKnownSequences);
    }
  }

  int Number(std::string_view digits, const std::string& shown) const {
    if (digits.empty() || digits.size() > 4)
      Fail("bad parameter in " + shown, "write each number with 1 to 4 digits");
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
  }

  // Cursor moves take one count; 0 or none means 1.
  int Count(std::string_view params, const std::string& shown) const {
    if (params.empty()) return 1;
    if (params.find(';') != std::string_view::npos)
      Fail("more than one count in " + shown, "give a cursor move one count, as in ESC[5C");
    int n = Number(params, shown);
    return n == 0 ? 1 : n;
  }

  // No parameters mean the top left corner, "5" is row 5, column 1, and ";5" is row 1, column 5. A
  // semicolon with nothing after it is a fault.
  void Position(std::string_view params, const std::string& shown) {
    int row = 1, column = 1;
    if (!params.empty()) {
      std::size_t semicolon = params.find(';');
      std::string_view first = params.substr(0, semicolon);
      if (!first.empty()) row = Number(first, shown);
      if (semicolon != std::string_view::npos) column = Number(params.substr(semicolon + 1), shown);
    }
    if (row < 1 || column < 1 || column > kColumns)
      Fail("bad position in " + shown, "rows count from 1, columns from 1 to 80");
    row_ = row - 1;
    column_ = column - 1;
  }

  // Applies the numbers from left to right. In 1;99;44 the bold takes effect, 99 fails, and the 44
  // after it is never reached.
  void Sgr(std::string_view params, const std::string& shown) {
    if (params.empty())
      Fail("empty " + shown + " (ansilove ignores it)", "write ESC[0m for a reset");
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
      if (pen_.foreground >= 8)
        Fail("bold on an already bright colour in " + shown + " (ansilove would count it twice)",
             "drop this 1: the colour is bright already");
      pen_.foreground += 8;
      pen_.bold = true;
    } else if (value == 5) {
      // Only a reset with 0 turns blink off again; 25 is among the unsupported numbers.
      pen_.blink = true;
    } else if (value == 7) {
      pen_.inverse = true;
    } else if (value == 27) {
      pen_.inverse = false;
    } else if (value >= 30 && value <= 37) {
      // Replaces the old colour altogether, so the 8 for bold has to be added anew.
      pen_.foreground = value - 30 + (pen_.bold ? 8 : 0);
    } else if (value >= 40 && value <= 47) {
      pen_.background = value - 40;
    } else {
      Fail("unsupported SGR " + std::to_string(value) + " in " + shown + " (ansilove ignores it)",
           "use 0, 1, 7, 27, 30-37 and 40-47; to undo bold or a colour write ESC[0m and set the rest again");
    }
  }

  // A view of the caller's buffer, which must outlive the parser.
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::size_t lineStart_ = 0;
  FilePlace stepPlace_;
  int line_ = 1;
  // column_ runs from 0 to 80, where 80 means that the row is full and the next byte wraps.
  int row_ = 0, column_ = 0;
  int savedRow_ = 0, savedColumn_ = 0;
  bool wrapped_ = false;            // the last byte filled a row and the wrap moved on
  bool emptyRowAfterWrap_ = false;  // a CR LF came right after such a wrap
  bool belowReported_ = false;
  bool iceColours_ = false;
  int blinkCells_ = 0;
  FilePlace blinkPlace_;
  std::string blinkWhere_;
  int blinkBackground_ = 0;
  Pen pen_;
  AnsiRead read_;
};

constexpr std::size_t kSauceSize = 128, kCommentLineSize = 64;

}  // namespace

std::optional<SauceInfo> ReadSauce(std::span<const std::uint8_t> bytes) {
  // The record must be exactly the last 128 bytes; with anything after it the file counts as
  // having none. This check also keeps the fixed offsets below in range.
  if (bytes.size() < kSauceSize) return std::nullopt;
  std::span<const std::uint8_t> record = bytes.last(kSauceSize);
  if (std::string_view(reinterpret_cast<const char*>(record.data()), 7) != "SAUCE00") return std::nullopt;
  SauceInfo info;
  info.dataType = record[94];
  info.fileType = record[95];
  info.width = Word(record, 96);
  info.rows = Word(record, 98);
  info.comments = record[104];
  info.iceColours = (record[105] & 1) != 0;
  return info;
}

std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes) {
  std::optional<SauceInfo> sauce = ReadSauce(bytes);
  if (!sauce) return bytes;
  std::size_t end = bytes.size() - kSauceSize;
  // Two comment lines make a block of 5 + 2 * 64 = 133 bytes. It is cut off only when it fits
  // before the record and begins with COMNT; otherwise only the record goes.
  std::size_t block = 5 + static_cast<std::size_t>(sauce->comments) * kCommentLineSize;
  if (sauce->comments > 0 && end >= block &&
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + end - block, 5) == "COMNT")
    end -= block;
  return bytes.first(end);
}

FilePlace AnsiPicture::PlaceOf(int row, int column) const {
  if (FilePlace p = sourcePlace[row * kColumns + column]; p.line != 0) return p;
  if (rowPlace[row].line != 0) return rowPlace[row];
  for (int i = row * kColumns + column; i >= 0; --i)
    if (sourcePlace[i].line != 0) return sourcePlace[i];
  return {};
}

AnsiRead ReadAnsiArt(std::span<const std::uint8_t> bytes, int rows) { return Parser(bytes, rows).Run(); }

AnsiPicture ParseAnsiArt(std::span<const std::uint8_t> bytes, int rows) {
  AnsiRead read = ReadAnsiArt(bytes, rows);
  // The first fault found, which need not be the earliest in the file: SAUCE and UTF-8 faults come
  // before those of the cells.
  if (!read.faults.empty()) throw read.faults.front();
  return std::move(read.picture);
}

}  // namespace issuec
