/*
 * Builds a complete starter issue in memory and then writes it to a folder that must be new or
 * empty. The pictures are strings of code page 437 bytes and ANSI colour codes, put together from
 * Sgr, Row, LineRow and Band. The entry texts begin as lines from PlaceholderLines, which CellText
 * colours and PlainText turns into UTF-8. Menu columns, box sizes and text lengths come from the
 * layout tables and follow changes there, while the widths written as plain numbers have to add up
 * to 80 by themselves.
 */
#include "tools/issuec/new_issue.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "issue_format/issue_layout.h"
#include "tools/issuec/hex_text.h"
#include "tools/issuec/text_rules.h"

namespace issuec {
namespace {

namespace layout = reader::layout;
namespace fs = std::filesystem;

constexpr int kColumns = 80;
constexpr char kLine = '\xC4';  // ─ in code page 437
const std::string kEsc = "\x1b[";

// Each entry's placeholder: its file, short name, item label and role.
struct Placeholder {
  const char* file;
  const char* name;
  const char* label;
  const char* role;
};

// Entry n sits at index n - 1, because every lookup pairs this table with the layout by number.
// With fewer rows than kEntryCount the code would still compile, but the places left over would
// hold null pointers.
constexpr std::array<Placeholder, reader::kEntryCount> kPlaceholders = {{
    {"01-news.ans", "news", "News File", "the issue's news file (coloured)"},
    {"02-members.ans", "members", "Member List", "the member listing (coloured)"},
    {"03-about.txt", "about", "About", "about the magazine"},
    {"04-coder.txt", "coder", "Coder's Notes", "the programmer's notes"},
    {"05-network.txt", "network", "The Network", "the message network's article"},
    {"06-wars.txt", "wars", "Group Wars", "group wars"},
    {"07-trivia.txt", "trivia", "Trivia", "the trivia column"},
    {"08-scene.txt", "scene", "Local Scene", "the local art scene"},
    {"09-essay.txt", "essay", "Essay", "an essay on the art"},
    {"10-poem.txt", "poem-one", "Poem One", "a poem"},
    {"11-poem.txt", "poem-two", "Poem Two", "another poem"},
    {"12-reviews.txt", "reviews", "Pack Reviews", "the pack reviews"},
    {"13-picks.txt", "top-picks", "Top Picks", "the top picks of the month"},
}};

constexpr std::array<const char*, reader::kCreditCount> kCredits = {
    "Editor Name [TAG]", "Coder Name [TAG]", "Author Three [TAG]", "Author Four [TAG]",
    "Author Five [TAG]", "Author Six [TAG]", "Author Seven [TAG]", "[The Whole Staff]"};
const std::string kCoder = "Coder Name";  // credit 2's handle, whom the farewell names
const std::string kGroup = "THE NAME OF YOUR GROUP";

// The codes passed in here begin with 0, which resets the colour first, so no brightness or
// background carries over from the piece before.
std::string Sgr(std::string_view codes) { return kEsc + std::string(codes) + "m"; }

// A row of `visible` cells: a full one wraps by itself, a shorter one ends
// with CR LF.
std::string Row(const std::string& text, int visible) { return visible == kColumns ? text : text + "\r\n"; }

// An odd blank goes to the right: 9 characters in 20 get 5 blanks before and 6 after. The text may
// not be longer than `width`, or the right-hand count wraps round to a huge length.
std::string Centred(std::string_view text, int width) {
  const int left = (width - static_cast<int>(text.size())) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - left - text.size(), ' ');
}

// A line of C4h in cyan, white and light cyan thirds.
std::string LineRow(int width) {
  // The middle part takes what the division leaves over, so the row is exactly `width` cells: 80
  // gives 26, 28 and 26; 79 gives 26, 27 and 26.
  const int third = width / 3;
  return Sgr("0;36") + std::string(third, kLine) + Sgr("0;1;37") + std::string(width - 2 * third, kLine) +
         Sgr("0;1;36") + std::string(third, kLine);
}

// The light-grey band's shading at both ends, around `middle` (72 cells).
std::string Band(const std::string& middle) {
  // Four cells at each end and 72 between make 80; colour codes inside `middle` take no cell.
  // CheckBandEnds tests these two colours as 7Fh and 78h.
  return Sgr("0;1;37;47") + "\xDB\xB2\xB1\xB0" + middle + Sgr("0;1;30;47") + "\xB0\xB1\xB2\xDB";
}

std::string TitlePicture() {
  const char* lines[] = {
      "ZINTRA \xFA a new issue",
      "",
      "title.ans: the title picture, 80 columns by 23 rows",
      "rows 0 to 21 are yours to draw; row 22 stays a line of C4h",
      "in shades of cyan and white, above the menu bar (bar.ans)",
      "",
      "draw over this in your ANSI editor and save it as ANSI",
      "(code page 437, 80 columns, no blink or bright backgrounds)",
      "",
      "issuec check <folder>     issuec preview <folder>",
  };
  std::string out;
  for (int r = 0; r < 22; ++r) {
    if (r == 0 || r == 21) {
      out += Row(Sgr("0;34") + std::string(kColumns, r == 0 ? '\xDC' : '\xDF'), kColumns);  // half blocks
      continue;
    }
    // The ten text lines land on rows 6 to 15; other rows get an empty string, which Centred turns
    // into 76 blanks. Two edge cells at each side make it 80.
    const int at = r - 6;
    std::string text = at >= 0 && at < static_cast<int>(std::size(lines)) ? lines[at] : "";
    out += Row(Sgr("0;1;34") + "\xDB\xB1" + Sgr(at == 0 ? "0;1;33" : "0;37") + Centred(text, 76) + Sgr("0;1;34") +
                   "\xB1\xDB",
               kColumns);
  }
  return out + Row(LineRow(kColumns), kColumns);
}

std::string BarPicture() {
  // The band begins at screen column 4, after the left shading, so 4 comes off each label's
  // column. Replacing as many blanks as the label has characters keeps the band at 72.
  std::string band(72, ' ');
  for (const layout::MenuRow& menu : layout::kMenuTable)
    band.replace(menu.barColumn - 4, menu.barLabel.size(), menu.barLabel);
  // The lower row stops at 79 cells because CheckBarPicture wants the screen's last cell blank.
  return Row(Band(Sgr("0;30;47") + band), kColumns) + Row(LineRow(kColumns - 1), kColumns - 1);
}

std::string ViewerHeader() {
  // Rows 0 and 3 are 30 + 4 + 46 = 80 cells, and their half blocks pass the header check as logo
  // strokes. The rows between skip 30 columns with a cursor move; for Row it matters only that
  // they are shorter than 80.
  const std::string stroke = Sgr("0;1;34");
  return Row(LineRow(30) + stroke + "\xDF\xDF\xDF\xDF" + Sgr("0;36") + std::string(46, kLine), kColumns) +
         Row(Sgr("0;1;34") + kEsc + "30C" + "\xDB\xDB Z I N T R A \xDB\xDB", 48) +
         Row(Sgr("0;34") + kEsc + "30C" + "\xB2\xB2 viewer-header \xB2\xB2", 49) +
         Row(LineRow(30) + stroke + "\xDC\xDC\xDC\xDC" + Sgr("0;36") + std::string(46, kLine), kColumns);
}

std::string ViewerFooter() {
  // Two blanks, the quote and 69 blanks fill the 72 cells and put the quote in screen column 6.
  // CheckViewerFooter compares the colour of the blanks too, hence the change after the second.
  const std::string band = Band(Sgr("0;1;37;47") + "  " + Sgr("0;30;47") + "'" + std::string(69, ' '));
  return Row(LineRow(kColumns), kColumns) + Row(band, kColumns) + Row(LineRow(kColumns), kColumns);
}

std::string BoxPicture(const layout::MenuRow& menu) {
  // The picture has m + 2 rows: top frame, m - 1 rows inside, bottom frame and shadow row. From
  // row 1 on, a row runs one cell past the frame, into column w, for the shadow.
  const int w = menu.boxWidth, m = menu.boxRows;
  const std::string frame = Sgr("0;1;36"), shadow = Sgr("0;33") + "\xDB";
  std::string out = Row(frame + "\xDA" + std::string(w - 2, kLine) + "\xBF", w);
  // Counts up as item rows are met from the top down, so a menu's entries must be numbered in the
  // order their items stand in the box.
  int entry = layout::FirstEntry(menu.id);
  for (int r = 1; r < m; ++r) {
    // A row without an item only moves the cursor across the inside. Item rows are screen rows in
    // the layout, so file row r is compared as boxRow + r.
    std::string interior = kEsc + std::to_string(w - 2) + "C";
    for (int i = 0; i < menu.itemCount; ++i)
      if (menu.itemRows[i] == menu.boxRow + r) interior = Sgr("0;36") + Centred(kPlaceholders[entry++ - 1].label, w - 2);
    out += Row(frame + "\xB3" + interior + frame + "\xB3" + shadow, w + 1);
  }
  out += Row(frame + "\xC0" + std::string(w - 2, kLine) + "\xD9" + shadow, w + 1);
  return out + Row(kEsc + "2C" + Sgr("0;1;30") + std::string(w - 2, kLine) + Sgr("0;36") + kLine, w + 1);
}

// A text's last line is cut to the entry's length.
int LastLineLength(const layout::EntryRow& row) { return row.textLength - kColumns * (row.lines - 1); }

// An entry's placeholder text in code page 437, line by line: a section
// rule with the file's name, what the text is and what limits it keeps,
// then numbered lines to its last.
std::vector<std::string> PlaceholderLines(int entry) {
  const layout::EntryRow& row = layout::Entry(entry);
  // Lines before the last count as 80 each, however short they are: a textLength of 1500 in 19
  // lines leaves 1500 - 1440 = 60.
  const int last = LastLineLength(row);
  std::string heading = "  \xC4\xC4 " + std::string(kPlaceholders[entry - 1].file) + " ";
  // The heading must be shorter than kSectionRuleEnd at this point, since the unsigned subtraction
  // would wrap round. One byte is one column here.
  heading += std::string(kSectionRuleEnd - heading.size(), '\xC4');
  std::vector<std::string> lines = {
      heading,
      "Entry " + std::to_string(entry) + ": " + kPlaceholders[entry - 1].role + ".",
      "Exactly " + std::to_string(row.lines) + " lines of at most 80 columns; the last line at most " +
          std::to_string(last) + ".",
      row.maxTopLine == 0 ? "It fits the viewer's window, 17 lines: no scrolling."
                          : "The viewer shows 17 lines at a time and scrolls the rest.",
      "A section rule, a run of four or more of - = \xC4 \xCD, ends in column 79."};
  lines.resize(std::min<std::size_t>(lines.size(), row.lines - 1));  // the last line says it is the last
  while (static_cast<int>(lines.size()) < row.lines) {
    const int n = static_cast<int>(lines.size()) + 1;
    lines.push_back("line " + std::to_string(n) + " of " + std::to_string(row.lines) + (n == row.lines ? " (the last)" : ""));
  }
  if (static_cast<int>(lines.back().size()) > last) lines.back().resize(last);
  return lines;
}

// A coloured text: the heading in light cyan, what it is in yellow and
// grey, the numbered lines in greens.
std::string CellText(int entry) {
  std::string out;
  int n = 0;
  for (const std::string& line : PlaceholderLines(entry)) {
    const char* colour = n == 0 ? "0;1;36" : n == 1 ? "0;1;33" : n < 5 ? "0;37" : n % 2 ? "0;32" : "0;1;32";
    out += Row(Sgr(colour) + line, static_cast<int>(line.size()));
    ++n;
  }
  return out;
}

std::string PlainText(int entry) {
  std::string out;
  // Plain texts get UTF-8 and bare line feeds, unlike the coloured ones, which keep code page 437
  // bytes and CR LF.
  for (const std::string& line : PlaceholderLines(entry)) out += Utf8Of(line) + "\n";
  return out;
}

std::string Fitted(std::string text, std::size_t width, char pad) {
  // Cuts as well as pads. The width is in bytes, which equals characters for the ASCII text passed
  // in here.
  text.resize(width, pad);
  return text;
}

std::string Manifest() {
  std::string out =
      "# The issue's manifest: titles, credits, item labels, the farewell lines\n"
      "# and which file holds which entry's text. Values stand in double quotes,\n"
      "# UTF-8, only characters that code page 437 has.\n"
      "\n"
      "# Printed when the reader quits: two lines of exactly 42 characters. The\n"
      "# first begins \"ZINTRA ... \" and names the reader's coder (credit 2); the\n"
      "# second is \"-  =  \" + the group's name in capitals + \"  =  -\".\n"
      "[farewell]\n";
  // The words, kCoder and a blank take 27 + 10 + 1 = 38 of the 42 characters, so four dots follow.
  // The next line is 6 + 30 + 6 = 42.
  out += "line: \"" + Fitted("ZINTRA ... reader coded by " + kCoder + " ", 42, '.') + "\"\n";
  out += "line: \"-  =  " + Fitted(kGroup, 30, ' ') + "  =  -\"\n";
  out += "\n# The authors, right-aligned in 30 characters: \"── Handle [TAG]\";\n"
         "# credit 8 names the whole team in brackets.\n";
  for (int c = 1; c <= reader::kCreditCount; ++c)
    out += "[credit " + std::to_string(c) + "]\ntext: \"\u2500\u2500 " + kCredits[c - 1] + "\"\n";
  out += "\n# Each entry: its text's file, a short name (1-16 of a-z, 0-9 and '-'),\n"
         "# its title (exactly as long as said), its item label (centred in its\n"
         "# box, whose first and last places stay blank under the highlight's\n"
         "# markers) and its credit (fixed by the layout).\n";
  for (int n = 1; n <= reader::kEntryCount; ++n) {
    const layout::EntryRow& row = layout::Entry(n);
    const Placeholder& p = kPlaceholders[n - 1];
    const int width = layout::Menu(row.menu).labelWidth;
    const std::string title = Fitted("Title " + std::to_string(n) + " ", row.titleLength, '.');
    out += "\n# entry " + std::to_string(n) + ": " + p.role + "; title exactly " + std::to_string(row.titleLength) +
           " characters, label at most " + std::to_string(width - 2) + "\n";
    out += "[entry " + std::to_string(n) + "]\nfile: \"" + p.file + "\"\nname: \"" + p.name + "\"\ntitle: \"" + title +
           "\"\nlabel: \"" + p.label + "\"\ncredit: \"" + std::to_string(row.credit) + "\"\n";
  }
  return out;
}

}  // namespace

bool WriteNewIssue(const std::string& directory, std::string& error) {
  std::error_code ec;
  // An existing empty folder passes, and create_directories then accepts it without an error. If
  // the lookup itself fails, exists gives false and the creation below reports the trouble.
  if (fs::exists(directory, ec) && !fs::is_empty(directory, ec)) {
    error = directory + " already holds files; name a new folder, so that nothing is overwritten";
    return false;
  }
  fs::create_directories(directory, ec);
  if (ec) {
    error = "cannot create " + directory + ": " + ec.message();
    return false;
  }
  // All contents are built before the first file is opened. Entry files take their names from
  // kPlaceholders, as the manifest's `file` lines do, so the two agree.
  std::vector<std::pair<std::string, std::string>> files = {
      {"manifest.txt", Manifest()},          {"title.ans", TitlePicture()},
      {"bar.ans", BarPicture()},             {"viewer-header.ans", ViewerHeader()},
      {"viewer-footer.ans", ViewerFooter()}, {"box-info.ans", BoxPicture(layout::Menu(reader::MenuId::Info))},
      {"box-articles.ans", BoxPicture(layout::Menu(reader::MenuId::Articles))},
      {"box-reviews.ans", BoxPicture(layout::Menu(reader::MenuId::Reviews))}};
  for (int n = 1; n <= reader::kEntryCount; ++n)
    files.emplace_back(kPlaceholders[n - 1].file,
                       layout::Entry(n).kind == reader::TextKind::CellText ? CellText(n) : PlainText(n));
  for (const auto& [name, bytes] : files) {
    // Binary mode keeps line ends as built; text mode on Windows would turn each LF into CR LF.
    std::ofstream out(fs::path(directory) / name, std::ios::binary);
    out << bytes;
    if (!out) {
      error = "cannot write " + (fs::path(directory) / name).string();
      return false;
    }
  }
  return true;
}

}  // namespace issuec
