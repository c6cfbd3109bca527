/*
 * Compiles a directory holding a manifest, pictures and texts into one issue image with a list of
 * diagnostics. Compiler::Run takes the parts in turn, and each part copies what it could read into
 * its place in the image. Faults are added to the shared diagnostics instead of ending the run, so
 * one run can report faults from many files. The menu boxes are handled from within Strings
 * because their check needs the labels made there. A last pass over the finished image runs only
 * when nothing has been reported, and an image that comes with diagnostics may be incomplete.
 */
#include "tools/issuec/compile_issue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "issue_format/issue_layout.h"
#include "tools/issuec/ansi_art.h"
#include "tools/issuec/hex_text.h"
#include "tools/issuec/manifest.h"
#include "tools/issuec/manifest_rules.h"
#include "tools/issuec/picture_rules.h"
#include "tools/issuec/source_error.h"
#include "tools/issuec/text_loader.h"
#include "tools/issuec/text_rules.h"

namespace issuec {
namespace {

namespace layout = reader::layout;
using reader::MenuId;
using reader::TextKind;

constexpr int kColumns = 80;

// Binary mode keeps CR LF and 1Ah as they are in the file on every platform. A file that cannot be
// opened gives nothing, while an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only a view: the string must stay alive and unchanged while the span is in use.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Good for one Run, which moves the result out at its end.
class Compiler {
 public:
  explicit Compiler(std::string directory) : directory_(std::move(directory)) {}

  CompiledIssue Run() {
    result_.image = std::make_unique<reader::IssueImage>();
    reader::IssueImage& image = *result_.image;
    std::optional<Manifest> manifest = LoadManifest();
    // Needs nothing from the manifest, so these pictures are checked even when the manifest cannot
    // be read.
    Pictures(image);
    if (manifest) {
      Strings(*manifest, image);
      Texts(*manifest, image);
    }
    BarLabels(image);
    // Has to stay last, since it looks at the image as all the other steps left it.
    CheckPrintable(image);
    return std::move(result_);
  }

 private:
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  Diagnostics& diagnostics() { return result_.diagnostics; }

  void Fault(const std::string& name, const SourceError& e) {
    diagnostics().Add(Path(name), e.line(), e.column(), e.what(), e.hint());
  }

  // Nothing returned means that the fault is already reported, so callers just give up on that
  // file.
  std::optional<std::string> Read(const std::string& name) {
    std::optional<std::string> bytes = ReadFile(Path(name));
    if (!bytes)
      diagnostics().Add(Path(name), 1, 1, "cannot read the file",
                        "put it beside the manifest (issuec new makes every file an issue needs)");
    return bytes;
  }

  // The manifest as far as it reads, its faults reported; the rules then
  // check every value it gives.
  std::optional<Manifest> LoadManifest() {
    std::optional<std::string> text = Read("manifest.txt");
    if (!text) return std::nullopt;
    ManifestRead read = ReadManifest(*text);
    // Faults do not discard the manifest: the values that did read are still used, and Strings and
    // Texts skip those whose line is 0.
    for (const SourceError& e : read.faults) Fault("manifest.txt", e);
    return std::move(read.manifest);
  }

  // The picture as read, its faults reported; nothing when unreadable.
  std::optional<AnsiPicture> LoadPicture(const std::string& name, int rows) {
    std::optional<std::string> bytes = Read(name);
    if (!bytes) return std::nullopt;
    AnsiRead read = ReadAnsiArt(Bytes(*bytes), rows);
    // The picture is returned even with faults, so that the callers' own checks can add theirs in
    // the same run.
    for (const SourceError& e : read.faults) Fault(name, e);
    return std::move(read.picture);
  }

  void Pictures(reader::IssueImage& image) {
    // One row of the table below: the source file, its height, its rule check and the part of the
    // image it fills.
    struct Picture {
      const char* file;
      int rows;
      void (*check)(PictureReport&);
      std::span<console::Cell> cells;  // the picture's first cells, row by row
    };
    for (const Picture& picture :
         {Picture{"title.ans", 23, CheckTitlePicture, image.backgroundPicture},
          Picture{"bar.ans", 2, CheckBarPicture, image.barPicture},
          Picture{"viewer-header.ans", 4, CheckViewerHeader, image.viewerHeader},
          Picture{"viewer-footer.ans", 3, CheckViewerFooter, image.viewerFooter}}) {
      auto p = LoadPicture(picture.file, picture.rows);
      // LoadPicture has already reported the missing file; the other pictures still get their
      // turn.
      if (!p) continue;
      PictureReport report(diagnostics(), Path(picture.file), *p);
      picture.check(report);
      // The destination sets the count, so its span must not be larger than the rows * 80 cells
      // that were read.
      std::copy_n(p->cells.begin(), picture.cells.size(), picture.cells.begin());
    }
  }

  void Boxes(reader::IssueImage& image, const std::array<std::string, reader::kEntryCount>& labels) {
    struct Box {
      MenuId menu;
      const char* file;
      std::span<console::Cell> cells;
    };
    for (const Box& box : {Box{MenuId::Info, "box-info.ans", image.infoBoxPicture},
                           Box{MenuId::Articles, "box-articles.ans", image.articlesBoxPicture},
                           Box{MenuId::Reviews, "box-reviews.ans", image.reviewsBoxPicture}}) {
      const layout::MenuRow& menu = layout::kMenuTable[static_cast<int>(box.menu)];
      // Two more rows than the menu's own: one for the top and one for the shadow below.
      auto p = LoadPicture(box.file, menu.boxRows + 2);
      if (!p) continue;
      std::vector<std::string> menuLabels;
      // Collects the labels in entry order. Here n counts from 0, unlike the entry numbers in
      // Strings.
      for (int n = 0; n < reader::kEntryCount; ++n)
        if (layout::kEntryTable[n].menu == box.menu) menuLabels.push_back(labels[n]);
      PictureReport report(diagnostics(), Path(box.file), *p);
      CheckBoxPicture(report, menu, menuLabels);
      // Top row, the middle rows with their shadow cell, the shadow row.
      const int w = menu.boxWidth;
      // Cells are packed without gaps, so the three copies must together match the box's room in
      // the image. A box 20 wide with 5 rows takes 20 + 5 * 21 + 19 = 144 cells.
      auto out = box.cells.begin();
      out = std::copy_n(&p->At(0, 0), w, out);
      for (int row = 1; row <= menu.boxRows; ++row) out = std::copy_n(&p->At(row, 0), w + 1, out);
      // The shadow row starts at column 2 and ends at column w, under the shadow cells of the rows
      // above; its first two columns are not stored.
      std::copy_n(&p->At(menu.boxRows + 1, 2), w - 1, out);
    }
  }

  void Strings(const Manifest& manifest, reader::IssueImage& image) {
    const std::string file = Path("manifest.txt");
    auto given = [](const ManifestValue& v) { return v.line != 0; };
    if (given(manifest.farewell[0]) && given(manifest.farewell[1]))
      image.farewellMessage = FarewellMessage(manifest, file, diagnostics());
    for (int c = 1; c <= reader::kCreditCount; ++c) {
      if (!given(manifest.credits[c - 1])) continue;
      std::string credit = Credit(manifest, c, file, diagnostics());
      // Copies the full fixed width, so Credit must return at least that many characters; the same
      // holds for Title below.
      std::copy_n(credit.begin(), reader::kCreditWidth, image.credits[c - 1].begin());
    }
    std::array<std::string, reader::kEntryCount> labels;
    // Labels are packed one after the other, each as wide as its menu asks, so the offset is a
    // running sum and not n times a width.
    std::size_t labelOffset = 0;
    for (int n = 1; n <= reader::kEntryCount; ++n) {
      const ManifestEntry& e = manifest.entries[n - 1];
      if (given(e.title)) {
        std::string title = Title(manifest, n, file, diagnostics());
        std::copy_n(title.begin(), reader::kTitleWidth, image.titles[n - 1].begin());
      }
      if (given(e.name)) image.names[n - 1] = Name(manifest, n, file, diagnostics());
      const layout::EntryRow& row = layout::kEntryTable[n - 1];
      const std::size_t width = layout::kMenuTable[static_cast<int>(row.menu)].labelWidth;
      // Blanks stand in for a missing label, so the labels after it keep their places and the box
      // check still gets one for every entry.
      labels[n - 1] = given(e.label) ? Label(manifest, n, file, diagnostics()) : std::string(width, ' ');
      std::copy(labels[n - 1].begin(), labels[n - 1].end(), image.itemLabels.begin() + labelOffset);
      labelOffset += labels[n - 1].size();
      if (given(e.credit) && given(e.file)) CheckEntryReferences(manifest, n, file, diagnostics());
    }
    // Comes after the loop because a box needs the labels of all its entries.
    Boxes(image, labels);
  }

  // A text's bytes, or nothing after reporting why not.
  std::optional<std::vector<std::uint8_t>> Text(const std::string& name, const layout::EntryRow& row,
                                                int entry) {
    // What remains for the last line once the others are full: 200 cells in 3 lines leave 200 - 2
    // * 80 = 40.
    const int lastLength = row.textLength - kColumns * (row.lines - 1);
    const std::string where = "entry " + std::to_string(entry) + ": ";
    std::vector<std::uint8_t> bytes;
    if (row.kind == TextKind::CellText) {
      auto p = LoadPicture(name, row.lines);
      if (!p) return std::nullopt;
      bool fits = true;
      // Only a shortage can show up here, since ReadAnsiArt reports characters below the last row
      // and does not store them. A picture with nothing written counts 0 rows, so the place is
      // then looked up in row 0.
      if (p->writtenRows != row.lines && p->writtenRows <= row.lines) {
        FilePlace place = p->PlaceOf(std::max(p->writtenRows - 1, 0), 0);
        diagnostics().Add(Path(name), place.line, place.column,
                          where + "the text has " + std::to_string(p->writtenRows) +
                              " lines, it must have " + std::to_string(row.lines),
                          "add " + Counted(row.lines - p->writtenRows, "line") +
                              " (a blank written in the last line makes it count)");
        fits = false;
      }
      // These cells lie beyond textLength and would be lost without notice. With a last line of
      // 40, columns 40 to 79 must be blank; only the character counts, so a coloured space passes.
      for (int c = lastLength; c < kColumns; ++c)
        if (p->At(row.lines - 1, c).character != ' ') {
          FilePlace place = p->PlaceOf(row.lines - 1, c);
          diagnostics().Add(Path(name), place.line, place.column,
                            "row " + std::to_string(row.lines - 1) + ", column " + std::to_string(c) +
                                ": " + where + "the last line must end before column " +
                                std::to_string(lastLength) + " (the text is " +
                                std::to_string(row.textLength) + " cells)",
                            "shorten the last line to " + std::to_string(lastLength) + " columns");
          fits = false;
          break;
        }
      for (int r = 0; r < row.lines; ++r) {
        std::string characters(kColumns, ' ');
        for (int c = 0; c < kColumns; ++c) characters[c] = static_cast<char>(p->At(r, c).character);
        if (std::optional<int> end = MisplacedRuleEnd(characters)) {
          // The end counts columns from 1, the grid from 0, hence the - 1 here and in the message.
          FilePlace place = p->PlaceOf(r, *end - 1);
          diagnostics().Add(Path(name), place.line, place.column,
                            "row " + std::to_string(r) + ", column " + std::to_string(*end - 1) + ": " +
                                where + SectionRuleFault(*end),
                            SectionRuleHint(*end));
          fits = false;
        }
      }
      if (!fits) return std::nullopt;
      // Character and attribute alternate, so attributes stand at the odd offsets; CheckPrintable
      // relies on this order.
      for (int i = 0; i < row.textLength; ++i) {
        bytes.push_back(p->cells[i].character);
        bytes.push_back(p->cells[i].attribute);
      }
      return bytes;
    }
    std::optional<std::string> utf8 = Read(name);
    if (!utf8) return std::nullopt;
    std::vector<SourceError> faults;
    std::vector<std::string> lines = LoadTextLines(*utf8, &faults);
    for (const SourceError& e : faults) Fault(name, e);
    bool fits = faults.empty();
    const int count = static_cast<int>(lines.size());
    if (count != row.lines) {
      diagnostics().Add(Path(name), std::max(count, 1), 1,
                        where + "the text has " + std::to_string(count) + " lines, it must have " +
                            std::to_string(row.lines),
                        count < row.lines ? "add " + Counted(row.lines - count, "line") + " (blank ones count)"
                                          : "take " + Counted(count - row.lines, "line") + " off");
      fits = false;
    }
    // Missing lines become empty ones and surplus lines are dropped, so the loop can run over
    // row.lines whatever the file held.
    lines.resize(row.lines);
    for (int n = 0; n < row.lines; ++n) {
      const bool last = n + 1 == row.lines;
      const int limit = last ? lastLength : kColumns;
      const int width = static_cast<int>(lines[n].size());
      if (width > limit) {
        // Points at the first character too many: a line of 83 where 80 fit is marked at column
        // 81, to be shortened by 3.
        diagnostics().Add(Path(name), n + 1, limit + 1,
                          where + "line " + std::to_string(n + 1) + " is " + std::to_string(width) +
                              " characters wide; " +
                              (last ? "the last line may hold " + std::to_string(limit)
                                    : std::string("the screen is 80 columns")),
                          "shorten it by " + std::to_string(width - limit) + " or break it onto the next line");
        fits = false;
      } else if (std::optional<int> end = MisplacedRuleEnd(lines[n])) {
        diagnostics().Add(Path(name), n + 1, *end, where + SectionRuleFault(*end), SectionRuleHint(*end));
        fits = false;
      }
      // Every line takes 80 bytes, so line n starts at n * 80 in the stored text.
      lines[n].resize(kColumns, ' ');
      bytes.insert(bytes.end(), lines[n].begin(), lines[n].end());
    }
    // Cuts the padding off the last line: 3 lines make 240 bytes, and a textLength of 200 keeps 40
    // of the last.
    bytes.resize(row.textLength);
    // Decided only after the loop, so that every line has been checked and reported first.
    if (!fits) return std::nullopt;
    return bytes;
  }

  void Texts(const Manifest& manifest, reader::IssueImage& image) {
    // Moves on by the layout's size even for a text that is missing or faulty, so the offsets are
    // the same whatever the files hold.
    std::size_t offset = 0;
    // Texts are stored in this order and not by entry number; the numbers count from 1, hence the
    // - 1 in each index.
    for (int entry : layout::kTextStorageOrder) {
      const layout::EntryRow& row = layout::kEntryTable[entry - 1];
      image.textOffsets[entry - 1] = static_cast<std::uint32_t>(offset);
      if (manifest.entries[entry - 1].file.line == 0) {
        offset += layout::TextBytes(row);
        continue;
      }
      if (auto bytes = Text(manifest.entries[entry - 1].file.text, row, entry))
        std::copy(bytes->begin(), bytes->end(), image.entryTexts.begin() + offset);
      offset += layout::TextBytes(row);
    }
  }

  // These labels come from the layout table alone, so no file of the issue can change them.
  void BarLabels(reader::IssueImage& image) {
    for (const layout::MenuRow& row : layout::kMenuTable)
      std::copy(row.barLabel.begin(), row.barLabel.end(),
                image.barLabels.begin() + layout::BarLabelOffset(row.id));
  }

  // The last word on two rules that hold for every byte the reader shows.
  void CheckPrintable(const reader::IssueImage& image) {
    // After any reported fault parts of the image may be unfilled, and checking them would blame
    // the compiler for faults of the issue.
    if (!diagnostics().Empty()) return;
    auto cells = [&](std::span<const console::Cell> run, const char* what) {
      for (const console::Cell& c : run)
        if (c.character < 0x20 || (c.attribute & 0x80)) {
          diagnostics().Add(directory_, 1, 1, std::string(what) + " holds a control character or blink",
                            "this is the compiler's fault, not the issue's: please report it");
          // One diagnostic for each run of cells is enough.
          return;
        }
    };
    cells(image.backgroundPicture, "the title picture");
    cells(image.barPicture, "the bar");
    cells(image.infoBoxPicture, "a box");
    cells(image.articlesBoxPicture, "a box");
    cells(image.reviewsBoxPicture, "a box");
    cells(image.viewerHeader, "the viewer's header");
    cells(image.viewerFooter, "the viewer's footer");
    for (int n = 1; n <= reader::kEntryCount; ++n) {
      const layout::EntryRow& e = layout::Entry(n);
      // Finds the text through the offsets that Texts stored, so it covers the bytes as they lie
      // in the image.
      std::span<const std::uint8_t> text(image.TextLine(n, 0), layout::TextBytes(e));
      for (std::size_t i = 0; i < text.size(); ++i) {
        // Attributes need a test of their own: 07h is a valid attribute but would fail as a
        // character below 20h.
        bool attribute = e.kind == TextKind::CellText && i % 2 == 1;
        if (attribute ? (text[i] & 0x80) != 0 : text[i] < 0x20) {
          diagnostics().Add(directory_, 1, 1, "an entry text holds a control character or blink",
                            "this is the compiler's fault, not the issue's: please report it");
          // Leaves only this entry's text; the entries after it are still checked.
          break;
        }
      }
    }
  }

  std::string directory_;
  CompiledIssue result_;
};

}  // namespace

CompiledIssue CompileIssue(const std::string& directory) { return Compiler(directory).Run(); }

}  // namespace issuec
