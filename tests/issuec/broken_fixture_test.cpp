// `issuec check` names each fault of a broken issue as
// `file:line:column: what is wrong; what to do` and exits 1; the build's
// compile step stops on the same faults. Each case corrupts one file of a
// copy of the valid fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs and the 1Ah byte as they stand. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // issuec starts. The old contents are truncated.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct CompileRun {
  int exitCode;
  std::string errors;
};

// Runs `issuec check` on `folder`, or the build's compile step writing
// `folder`.cpp; the folder's name appears in the messages.
CompileRun RunIssuec(const fs::path& folder, bool compile) {
  // The error file lies beside the folder, not in it, so it does not become part of the issue
  // being checked.
  fs::path errors = folder.string() + ".stderr";
  // The tool's path is followed by `check '/tmp/a/broken'` or by `'/tmp/a/broken'
  // '/tmp/a/broken.cpp'`. The single quotes hold a path with blanks together in the shell.
  std::string command = std::string(ISSUEC_PATH) + (compile ? " '" : " check '") + folder.string() + "'" +
                        (compile ? " '" + folder.string() + ".cpp'" : "") + " >/dev/null 2>'" + errors.string() + "'";
  // system() waits for the shell, so the error file is complete when the next line reads it. The
  // result is a wait status, which the macros unpack.
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(errors)};
}

// A fresh copy of the valid fixture.
fs::path CopyOfFixture(const std::string& name) {
  // The process id keeps test processes running at the same time apart. Within one process the
  // same name gives the same folder, so tests sharing a name must run in turn.
  fs::path folder = fs::temp_directory_path() / ("issuec-test-" + std::to_string(getpid())) / name;
  // A failed ASSERT leaves a test before its own cleanup. Without this removal the next copy would
  // meet the old files, and fs::copy without options reports an existing file as an error.
  fs::remove_all(folder);
  // Only the parent is made, as fs::copy creates the folder itself. Without the recursive option
  // it takes the files directly in the fixture and leaves subfolders out.
  fs::create_directories(folder.parent_path());
  fs::copy(ISSUEC_FIXTURE_DIR, folder);
  return folder;
}

enum class Edit { Replace, Append, SetLine, RemoveLine, CutFrom };

// The strings come from literals, so a zero byte would end them early and edits must do without
// it. A hex escape also takes in every hex digit after it, so a byte followed by one needs the
// literal split in two.
struct BrokenCase {
  const char* name;
  // The file to corrupt. The fault may be reported in another one: a label changed in manifest.txt
  // shows up in box-articles.ans, since the two must agree.
  const char* file;
  Edit edit;
  std::string find;     // Replace, CutFrom: the first occurrence; SetLine, RemoveLine: the line number
  std::string replace;  // Replace, SetLine: the new text; Append: the added bytes
  std::string expected;  // `file:line: ...` substring, file relative to the folder
};

// googletest finds this by argument-dependent lookup, so it must stay in BrokenCase's namespace;
// otherwise a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Works on its own copy of the bytes and returns the changed file. Empty stands for an edit that
// found no place, so no case can cut a file down to nothing.
std::string Apply(const BrokenCase& c, std::string bytes) {
  switch (c.edit) {
    case Edit::Replace:
    case Edit::CutFrom: {
      // Only the first occurrence counts, so the search text must be long enough to hit the
      // intended place first. CutFrom drops the match as well: "abc'de" cut from the quote leaves
      // "abc".
      std::size_t at = bytes.find(c.find);
      if (at == std::string::npos) return {};
      return c.edit == Edit::CutFrom ? bytes.substr(0, at) : bytes.replace(at, c.find.size(), c.replace);
    }
    case Edit::Append: return bytes + c.replace;
    case Edit::SetLine:
    case Edit::RemoveLine: {
      std::size_t start = 0;
      for (int n = 1; n < std::stoi(c.find); ++n) start = bytes.find('\n', start) + 1;
      std::size_t end = bytes.find('\n', start) + 1;
      // The range includes the line's own newline. SetLine puts one back; RemoveLine does not, so
      // every later line moves up by one.
      return bytes.replace(start, end - start, c.edit == Edit::SetLine ? c.replace + "\n" : "");
    }
  }
  return {};
}

// One character over each limit: 46 for the network text's last line, 80 for a screen line. Only
// the width matters, not the letters.
const std::string x47(47, 'x'), y81(81, 'y');

// Section rules as the texts write them, ending one column past or short of
// the 79th.
std::string Repeat(const std::string& s, int n) {
  // A box character takes three bytes in UTF-8, so the string constructor that repeats a single
  // char cannot build a rule.
  std::string out;
  while (n-- > 0) out += s;
  return out;
}
// The start is 10 columns wide (2 blanks, 2 lines, a blank, RULE, a blank), and 70 more make 80.
// Both constants must stay above kCases, which copies them when it is initialised in file order.
const std::string kRuleTo80 = "  ── RULE " + Repeat("─", 70);
// 1 blank, 30 lines, 13 columns of framed title and 34 lines make 78, one short of the 79th.
const std::string kHeadlineTo78 = " " + Repeat("═", 30) + "╡ T I T L E ╞" + Repeat("═", 34);

// Line numbers: a full row of an .ans file has no line end, so it shares
// its line with the next row.
const BrokenCase kCases[] = {
    // The pictures.
    {"title's bottom line broken", "title.ans", Edit::Replace, "\x1b[0;1;37m\xc4", "\x1b[0;1;37m=",
     "title.ans:15:130: row 22, column 26: the title's bottom line: expected C4h, found 3Dh"},
    {"bright background in the iCE title", "title.ans", Edit::Replace, "\x1b[0;31m", "\x1b[0;5;31m",
     "title.ans:1:10: a bright background, dark grey (ESC[5m in an iCE-colour picture) (row 0, column 0); 80 cells"},
    {"blink in the bar", "bar.ans", Edit::Replace, "\x1b[0;30;47m", "\x1b[0;5;30;47m",
     "bar.ans:1:29: blinking text (ESC[5m) (row 0, column 4)"},
    {"title saved for a wider canvas", "title.ans", Edit::Replace, "\x01\x01\x50", "\x01\x01\xa0",
     "title.ans:1:1: the SAUCE record says the picture is 160 columns wide"},
    {"title one row too tall", "title.ans", Edit::Replace, "\x1a", "\r\nmore\x1a",
     "title.ans:16:1: character 6Dh below the picture's 23 rows"},
    {"title saved as another kind of file", "title.ans", Edit::Replace, "\x01\x01\x50", "\x05\x01\x50",
     "title.ans:1:1: the SAUCE record says this is not ANSI art (data type 5, file type 1)"},
    {"something between the bar's labels", "bar.ans", Edit::Replace, "Reviews ", "Reviews*",
     "bar.ans:1:78: row 0, column 55: the bar between its labels must be blank light grey, found 2Ah in 70h"},
    {"a box's empty row written", "box-info.ans", Edit::Replace, "\x1b[20C", "x\x1b[19C",
     "box-info.ans:3:11: row 2, column 1: the box's interior off the item rows must be blank, found 78h"},
    {"bar label misspelt", "bar.ans", Edit::Replace, "Quit", "Quix",
     "bar.ans:1:90: row 0, column 67: bar label \"Quit\": expected 74h, found 78h"},
    {"bar's left blocks dim", "bar.ans", Edit::Replace, "\x1b[0;1;37;47m\xdb", "\x1b[0;37;47m\xdb",
     "bar.ans:1:11: row 0, column 0: band's left shading: DBh must be in 7Fh, found 77h"},
    {"bar label in white", "bar.ans", Edit::Replace, "Reviews", "\x1b[1mReviews",
     "bar.ans:1:75: row 0, column 48: bar label \"Reviews\": 52h must be in 70h, found 78h"},
    {"bar's hidden last cell written", "bar.ans", Edit::Replace, "\xc4\r\n", "\xc4\xc4\r\n",
     "bar.ans:1:219: row 1, column 79: the screen's last cell (never shown): expected 20h, found C4h"},
    {"bar's bottom line in red", "bar.ans", Edit::Replace, "\x1b[0;36m\xc4", "\x1b[0;31m\xc4",
     "bar.ans:1:122: row 1, column 0: the bar's bottom line: colour 04h is not a shade of cyan or white"},
    {"footer without its quote", "viewer-footer.ans", Edit::Replace, "'", " ",
     "viewer-footer.ans:1:146: row 1, column 6: the title's opening quote: expected 27h, found 20h"},
    {"footer cut short", "viewer-footer.ans", Edit::CutFrom, "'", "",
     "viewer-footer.ans:1:118: row 1, column 0: the picture has 2 rows, it must have 3"},
    {"header line broken", "viewer-header.ans", Edit::Replace, "\xc4", "-",
     "viewer-header.ans:1:8: row 0, column 0: the header's line (or a logo stroke): expected C4h, found 2Dh"},
    {"box corner wrong", "box-info.ans", Edit::Replace, "\xda", "\xc9",
     "box-info.ans:1:10: row 0, column 0: box corner: expected DAh, found C9h"},
    {"box label in light cyan", "box-info.ans", Edit::Replace, "\x1b[0;36m", "\x1b[0;1;36m",
     "box-info.ans:2:25: row 1, column 6: item label in 0Bh, must be cyan on black (03h)"},
    {"box label misspelt", "box-articles.ans", Edit::Replace, "Trivia", "Trivla",
     "box-articles.ans:6:30: row 5, column 13: item 3's label must read"},
    {"box shadow row shifted", "box-reviews.ans", Edit::Replace, "\x1b[2C", "\x1b[3C",
     "box-reviews.ans:8:1: row 7, column 2: box shadow row: expected C4h, found 20h"},
    {"something beside the box", "box-reviews.ans", Edit::Append, "", "\x1b[1A\x1b[30C!",
     "box-reviews.ans:9:10: row 7, column 30: outside the box's cells, found 21h"},
    // The texts.
    {"news past its 6799 cells", "01-news.ans", Edit::Replace, "\x1b[40C\r\n", "\x1b[40CZ\r\n",
     "01-news.ans:2:6127: row 84, column 79: entry 1: the last line must end before column 79"},
    {"members one row too long", "02-members.ans", Edit::Append, "", "more",
     "02-members.ans:2:3612: character 6Dh below the picture's 51 rows"},
    {"network's last line too long", "05-network.txt", Edit::SetLine, "15", x47,
     "05-network.txt:15:47: entry 5: line 15 is 47 characters wide; the last line may hold 46"},
    {"trivia line too wide", "07-trivia.txt", Edit::SetLine, "40", y81,
     "07-trivia.txt:40:81: entry 7: line 40 is 81 characters wide; the screen is 80 columns"},
    {"a tab in the essay", "09-essay.txt", Edit::SetLine, "3", "a\tb", "09-essay.txt:3:2: control character U+0009"},
    {"a curly quote in the reviews", "12-reviews.txt", Edit::SetLine, "2", "it\xE2\x80\x99s",
     "12-reviews.txt:2:3: U+2019 is not in code page 437"},
    {"picks a line short", "13-picks.txt", Edit::RemoveLine, "4", "",
     "13-picks.txt:10:1: entry 13: the text has 10 lines, it must have 11"},
    {"poem a line long", "10-poem.txt", Edit::Append, "", "\n",
     "10-poem.txt:15:1: entry 10: the text has 15 lines, it must have 14"},
    {"section rule one column long", "07-trivia.txt", Edit::SetLine, "1", kRuleTo80,
     "07-trivia.txt:1:80: entry 7: a section rule must end in the 79th of the 80 columns, this one "
     "ends in the 80th"},
    {"headline rule one column short", "12-reviews.txt", Edit::SetLine, "1", kHeadlineTo78,
     "12-reviews.txt:1:78: entry 12: a section rule must end in the 79th of the 80 columns, this one "
     "ends in the 78th"},
    {"news rule reaching the edge", "01-news.ans", Edit::Replace, "\xcd\r\n", "\xcd\xcd",
     "01-news.ans:1:146: row 1, column 79: entry 1: a section rule must end in the 79th of the 80 columns"},
    // The manifest.
    {"title too short", "manifest.txt", Edit::Replace, "Fixture Trivia!", "Fixture Trivia",
     "manifest.txt:61:9: entry 7's title must be 15 characters"},
    // As long as the title the table asks for, but shifted off the opening quote.
    {"title with a leading blank", "manifest.txt", Edit::Replace, "\"Fixture Trivia!\"", "\" Fixture Trivia\"",
     "manifest.txt:61:9: entry 7's title must be left-aligned"},
    {"credit without its lines", "manifest.txt", Edit::Replace, "── Five", "Five",
     "manifest.txt:15:8: credit 5: must begin with two"},
    {"credit without a group tag", "manifest.txt", Edit::Replace, "── Six [FIX]", "── Six",
     "manifest.txt:17:8: credit 6: must name the author and the group tag"},
    {"team credit without brackets", "manifest.txt", Edit::Replace, "[The Fixture Staff]", "The Fixture Staff",
     "manifest.txt:21:8: credit 8: the team's credit names the team in brackets"},
    {"credit too long", "manifest.txt", Edit::Replace, "Seven [FIX]", "Seven Seven Seven Seven [FIX]",
     "manifest.txt:19:8: credit 7: longer than 30 characters"},
    {"farewell line too short", "manifest.txt", Edit::Replace, "Fixture!!", "Fixture!",
     "manifest.txt:4:8: a farewell line must be 42 characters, this one has 41"},
    {"a dollar in the farewell", "manifest.txt", Edit::Replace, "Fixture!!", "Fixture!$",
     "manifest.txt:4:49: a farewell line must not hold '$'"},
    {"farewell without the magazine", "manifest.txt", Edit::Replace, "ZINTRA ...", "Zintra ...",
     "manifest.txt:4:8: the first farewell line must begin with \"ZINTRA ... \""},
    {"farewell credits someone else", "manifest.txt", Edit::Replace, "by Coder Fixture", "by Coder Fixtura",
     "manifest.txt:4:8: the first farewell line must credit the reader's coder, Coder Fixture (credit 2)"},
    {"group name not in capitals", "manifest.txt", Edit::Replace, "THE FIXTURE", "The FIXTURE",
     "manifest.txt:5:14: the group's name in the farewell must be in capitals"},
    {"group name not framed", "manifest.txt", Edit::Replace, "-  =  THE", "-- =  THE",
     "manifest.txt:5:8: the second farewell line must be"},
    {"label wider than its box", "manifest.txt", Edit::Replace, "\"Poem One\"", "\"Poem One Poem One Poem One\"",
     "manifest.txt:80:9: entry 10's label must be 1 to 22 characters"},
    // The highlight's markers take the first and last of the 21 places.
    {"label under the highlight's markers", "manifest.txt", Edit::Replace, "\"Issue Reviews\"",
     "\"Reviews of This Issue\"",
     "manifest.txt:92:9: entry 12's label: 'R' falls under the highlight's marker; at most 19 characters"},
    {"label under the last marker too", "manifest.txt", Edit::Replace, "\"Issue Reviews\"",
     "\"Reviews of This Issue\"", "manifest.txt:92:29: entry 12's label: 'e' falls under the highlight's marker"},
    {"label and box disagree", "manifest.txt", Edit::Replace, "label: \"Net\"", "label: \"Nett\"",
     "box-articles.ans:2:30: row 1, column 13: item 1's label must read"},
    {"entry credited wrongly", "manifest.txt", Edit::Replace, "credit: \"7\"", "credit: \"6\"",
     "manifest.txt:63:10: entry 7 is credited to credit 7"},
    {"plain text given as ANSI", "manifest.txt", Edit::Replace, "03-about.txt", "03-about.ans",
     "manifest.txt:35:8: entry 3's text must be a .txt file"},
    {"name with capitals", "manifest.txt", Edit::Replace, "name: \"trivia\"", "name: \"Trivia\"",
     "manifest.txt:60:8: entry 7's name must be 1 to 16 lowercase letters, digits and hyphens"},
    {"name too long", "manifest.txt", Edit::Replace, "name: \"trivia\"", "name: \"trivia-of-the-month\"",
     "manifest.txt:60:8: entry 7's name must be 1 to 16"},
    {"name twice", "manifest.txt", Edit::Replace, "name: \"trivia\"", "name: \"news\"",
     "manifest.txt:60:8: entry 7's name \"news\" is already entry 1's"},
    {"name the reader keeps", "manifest.txt", Edit::Replace, "name: \"trivia\"", "name: \"all\"",
     "manifest.txt:60:8: entry 7's name \"all\" is kept for the reader itself"},
    {"entry without a name", "manifest.txt", Edit::Replace, "name: \"trivia\"\n", "",
     "manifest.txt:58:1: [entry 7] needs a 'name'"},
    {"text file missing", "manifest.txt", Edit::Replace, "04-coder.txt", "04-koder.txt",
     "04-koder.txt:1:1: cannot read the file"},
    {"manifest syntax", "manifest.txt", Edit::Replace, "[entry 2]", "[entry two]",
     "manifest.txt:28:1: unknown section [entry two]"},
};

// `file:line:column: what is wrong; what to do`.
bool Actionable(const std::string& fault) {
  // The extension with its colon marks where the numbers begin; a search for the first colon could
  // stop at one inside the folder's path.
  std::size_t at = fault.find(".ans:");
  if (at == std::string::npos) at = fault.find(".txt:");
  if (at == std::string::npos) return false;
  at += 5;
  // First the line, then the column: each needs at least one digit and a colon after it. In
  // "bar.ans:1:29: blinking" `at` goes from 8 to 10 to 13, the blank before the description.
  for (int number = 0; number < 2; ++number) {
    const std::size_t digits = fault.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string::npos || fault[digits] != ':') return false;
    at = digits + 1;
  }
  const std::size_t hint = fault.find("; ", at);
  // There must be at least one character between the blank and "; ", and some text after it. npos
  // is larger than any position and would pass hint > at + 1, so it is excluded by name. compare()
  // accepts `at` equal to the length and then finds no blank.
  return fault.compare(at, 1, " ") == 0 && hint > at + 1 && hint != std::string::npos && hint + 2 < fault.size();
}

// Holds no state, as each case makes its own copy of the fixture. The instances run as
// Table/BrokenFixture, apart from the plain BrokenFixture tests below.
class BrokenFixture : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFixture, StopsTheBuildWithFileLineAndFault) {
  const BrokenCase& c = GetParam();
  fs::path folder = CopyOfFixture("broken");
  std::string corrupted = Apply(c, ReadAll(folder / c.file));
  // Stops a case whose search text is not in the fixture. Otherwise an empty file would be written
  // and the failure would seem to lie in issuec.
  ASSERT_FALSE(corrupted.empty()) << "the edit does not apply to " << c.file;
  WriteAll(folder / c.file, corrupted);
  CompileRun run = RunIssuec(folder, false);
  EXPECT_EQ(run.exitCode, 1);
  // The folder in front pins the path as given on the command line. A substring is enough, as one
  // edit can cause several faults and some entries give only the start of a message.
  EXPECT_NE(run.errors.find(folder.string() + "/" + c.expected), std::string::npos)
      << "expected: " << c.expected << "\nstderr:\n" << run.errors;
  // Every fault names its place and what to do; the last line counts them.
  std::istringstream lines(run.errors);
  // Lines are checked one step late. With two faults and a count, the first is checked on reading
  // the second, the second on reading the count, and the count is left in `last`, never passed to
  // Actionable.
  std::string line, last;
  while (std::getline(lines, line)) {
    if (!last.empty()) {
      EXPECT_TRUE(Actionable(last)) << last;
    }
    last = line;
  }
  EXPECT_NE(last.find(" fault"), std::string::npos) << last;
  fs::remove_all(folder.parent_path());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFixture, testing::ValuesIn(kCases));

// The build stops on a broken issue, and leaves no image behind.
TEST(BrokenFixture, StopsTheBuildWithoutAnImage) {
  fs::path folder = CopyOfFixture("broken");
  WriteAll(folder / "13-picks.txt", "one line only\n");
  CompileRun run = RunIssuec(folder, true);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("13-picks.txt:1:1: entry 13: the text has 1 lines"), std::string::npos) << run.errors;
  // The image would lie beside the folder. The valid fixture is compiled under another name, so
  // its image cannot be mistaken for one made here.
  EXPECT_FALSE(fs::exists(folder.string() + ".cpp"));
  fs::remove_all(folder.parent_path());
}

// One run names the faults of every file, not only the first.
TEST(BrokenFixture, NamesEveryFaultInOneRun) {
  fs::path folder = CopyOfFixture("broken");
  WriteAll(folder / "10-poem.txt", ReadAll(folder / "10-poem.txt") + "\n");
  WriteAll(folder / "09-essay.txt", "a\tb\n" + ReadAll(folder / "09-essay.txt"));
  std::string manifest = ReadAll(folder / "manifest.txt");
  manifest.replace(manifest.find("name: \"trivia\""), 14, "name: \"Trivia\"");
  manifest.replace(manifest.find("[entry 2]"), 9, "[entry two]");
  WriteAll(folder / "manifest.txt", manifest);
  std::string bar = ReadAll(folder / "bar.ans");
  bar.replace(bar.find("Quit"), 4, "Quix");
  // The bar gets two faults, a misspelt label and an escape sequence at the end; the second must
  // not keep the first from being reported.
  WriteAll(folder / "bar.ans", bar + "\x1b[2J");
  CompileRun run = RunIssuec(folder, false);
  EXPECT_EQ(run.exitCode, 1);
  for (const char* fault : {"10-poem.txt:15:1: entry 10: the text has 15 lines", "09-essay.txt:1:2: control character",
                            "manifest.txt:60:8: entry 7's name must be", "manifest.txt:28:1: unknown section [entry two]",
                            "bar.ans:1:", "unsupported escape sequence ESC[2J", "bar label \"Quit\": expected 74h"})
    EXPECT_NE(run.errors.find(fault), std::string::npos) << fault << "\nstderr:\n" << run.errors;
  fs::remove_all(folder.parent_path());
}

TEST(ValidFixture, CompilesSilently) {
  fs::path folder = CopyOfFixture("valid");
  CompileRun run = RunIssuec(folder, true);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  // ReadAll gives an empty string for a file that was not written, so this also fails when no
  // image came out.
  EXPECT_NE(ReadAll(folder.string() + ".cpp").find("constinit const IssueImage kIssueImage"),
            std::string::npos);
  fs::remove_all(folder.parent_path());
}

}  // namespace
