// WEXLNET.APP byte for byte through whole runs of the form, its failure
// rows, and what a break leaves on disk.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "applyform/runtime_error.h"
#include "form_harness.h"

namespace applyform_test {
namespace {

constexpr const char* kFile = "WEXLNET.APP";

// Fills the list up to the form's fifteen answers with rest, so a case spells out only the answers
// it is about.
std::vector<std::string> Answers(std::initializer_list<std::string> first, const std::string& rest = "") {
  std::vector<std::string> answers(first);
  while (answers.size() < 15) answers.push_back(rest);
  return answers;
}

struct AnswerSet {
  const char* name;
  std::vector<std::string> typed;
  // Counted by hand rather than taken from ExpectedFile, so a mistake shared by the form and that
  // helper still shows. 520 bytes is the file with fifteen empty answers; each byte kept from an
  // answer adds one.
  std::size_t expectedSize;
};

void PrintTo(const AnswerSet& c, std::ostream* out) { *out << c.name; }
class ApplicationFileBytes : public ::testing::TestWithParam<AnswerSet> {};

TEST_P(ApplicationFileBytes, HoldExactlyTheLinesOfTheAnswers) {
  ScratchDirectory dir;
  const AnswerSet& set = GetParam();
  FormScript script{TypeAnswers(set.typed) + "x"};
  const FormOutcome run = RunFormScripted(script);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  const std::string file = ReadWholeFile(kFile);
  EXPECT_EQ(file, ExpectedFile(set.typed));
  EXPECT_EQ(file.size(), set.expectedSize);
  EXPECT_EQ(file.back(), '\n');
  // 0x1A is the end-of-file mark of DOS text files; the form must not write one.
  EXPECT_EQ(file.find('\x1A'), std::string::npos);
}

const std::string k40 = "The quick brown fox jumps over a lazy do";  // 40
// The sums follow the bytes kept, not the keys typed: 41 characters add only 40. The code page 437
// case counts 13 for its first answer because each character there is one byte, though several in
// UTF-8, and 14 for the single colons after it. FullSet adds 141 and comes to 661.
INSTANTIATE_TEST_SUITE_P(
    AnswerSets, ApplicationFileBytes,
    ::testing::Values(
        AnswerSet{"FifteenEmpty", Answers({}), 520},
        AnswerSet{"FullSet",
                  {"The Lantern Loft", "555-014-2207", "Renegade 05-11", "USR Courier HST", "14400",
                   "Nightjar", "Nora Jarvis", "555-201-8813", "Tuckerton, NJ", "340 megs", "FidoNet",
                   "no", "maybe", "yes", "against it"},
                  520 + 16 + 12 + 14 + 15 + 5 + 8 + 11 + 12 + 13 + 8 + 7 + 2 + 5 + 3 + 10},
        AnswerSet{"FortyCharacters", Answers({k40}, k40), 520 + 15 * 40},
        AnswerSet{"FortyOneCharactersKeepForty", Answers({k40 + "g"}), 520 + 40},
        AnswerSet{"CodePage437AsTyped", Answers({Cp437("·■:∙ ÇüÄ █▓ ½")}, ":"), 520 + 13 + 14},
        AnswerSet{"TrailingAndLeadingBlanksKept", Answers({"  two  "}, "  two  "), 520 + 7 + 14 * 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationFile, CodePage437AnswerBytesLandUnchanged) {
  ScratchDirectory dir;
  // Spelled as raw bytes and compared at a fixed offset, so neither Cp437 nor ExpectedFile has a
  // part in the result.
  const std::string typed = "\xFA\xFE\x3A";
  const FormOutcome run = RunFormScripted({TypeAnswers(Answers({typed})) + "x"});
  ASSERT_EQ(run.exitCode, 0);
  const std::string file = ReadWholeFile(kFile);
  // Header (44), empty line (2), then the first label's 27 bytes.
  EXPECT_EQ(file.substr(46 + 27, 5), std::string("\xFA\xFE\x3A\r\n"));
}

TEST(ApplicationFile, ReplacesALongerExistingFile) {
  ScratchDirectory dir;
  // The new file has 520 + 5 = 525 bytes; if the old one were not cut, 1475 of its Z bytes would
  // follow.
  WriteWholeFile(kFile, std::string(2000, 'Z'));
  const auto answers = Answers({"short"});
  const FormOutcome run = RunFormScripted({TypeAnswers(answers) + "x"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(answers));
}

// The file on disk while the form is still open: only whole blocks.
struct BreakPoint {
  const char* name;
  std::vector<std::string> answered;  // before the break, during the next question
  std::string partial;                // typed into the question the break interrupts
  // A multiple of 128, the size of the blocks the form writes; what is still in its buffer at the
  // break never reaches the disk.
  std::size_t diskBytes;
};

void PrintTo(const BreakPoint& c, std::ostream* out) { *out << c.name; }
class BreakLeavesWholeBlocks : public ::testing::TestWithParam<BreakPoint> {};

TEST_P(BreakLeavesWholeBlocks, OnDisk) {
  ScratchDirectory dir;
  const BreakPoint& p = GetParam();
  FormScript script{TypeAnswers(p.answered) + p.partial};
  // Questions count from 1, so four answers given means the fifth is being asked.
  const int asked = static_cast<int>(p.answered.size()) + 1;
  const int typed = static_cast<int>(p.partial.size());
  // The break waits until the field of that question holds the partial text. Coming sooner, it
  // would find fewer answers given and put "^C" in another place. The numbers are captured by
  // value, as the form calls this during the run.
  script.breakWhen = [asked, typed](const console::Display& d) { return AskingField(d, asked, typed); };
  const FormOutcome run = RunFormScripted(script);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 255);
  // Only pads the list so that ExpectedFile can build a whole file; in each row the compared bytes
  // end before the first padded answer.
  std::vector<std::string> all = p.answered;
  while (all.size() < 15) all.push_back("");
  const std::string file = ReadWholeFile(kFile);
  EXPECT_EQ(file.size(), p.diskBytes);
  EXPECT_EQ(file, ExpectedFile(all).substr(0, p.diskBytes));
  // "^C" and a line end at the cursor, right after what was typed.
  const int answerRow = asked <= 9 ? 6 + asked : asked <= 11 ? asked - 3 : asked;
  // Questions 1 to 9 stand in rows 7 to 15 at column 18, 10 and 11 in rows 7 and 8 at column 55,
  // and 12 to 15 in the rows of their own numbers, also at column 55. The fifth question with "ab"
  // typed thus expects "^C" in row 11 at column 20.
  const int answerColumn = asked <= 9 ? 18 : 55;
  EXPECT_EQ(RowText(run.display, answerRow, answerColumn + static_cast<int>(p.partial.size()), 2), "^C");
}

// Each size is the bytes produced so far rounded down to whole blocks: 162 leaves 128 on disk and
// 34 unwritten, 553 leaves 512 and 41. At the first question the 46 bytes of the heading fill no
// block, so the file is there but empty.
INSTANTIATE_TEST_SUITE_P(
    Points, BreakLeavesWholeBlocks,
    ::testing::Values(BreakPoint{"FirstQuestion", {}, "abc", 0},
                      // header 44 + 2 + two lines of 39 = 124; the third line's first 4 bytes fill the block
                      BreakPoint{"FifthAfterFourOfTen", {"0123456789", "0123456789", "0123456789", "0123456789"}, "ab", 128},
                      // 46 + 4 * 29 = 162: the block went out inside the fourth line
                      BreakPoint{"FifthAfterFourEmpty", {"", "", "", ""}, "", 128},
                      // 46 + 11 * 39 + 39 (section) + 39 = 553: four blocks
                      BreakPoint{"ThirteenthAfterTwelveOfTen", std::vector<std::string>(12, "0123456789"), "x", 512}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure line and exit code of a refused file operation.
struct FailureRow {
  const char* name;
  std::function<void()> arrange;            // in the scratch directory, before the run
  // Limits and dropped privileges cannot simply be taken back, so rows that need them run the form
  // in a child process.
  std::function<bool()> prepareChild;       // null: run in this process
  std::vector<std::string> answers;
  // Serves twice: as the exit code and as the three digits in the line.
  int errorNumber;
  const char* line;
  int lineColumn, lineRow;                  // where the line starts on the screen
  std::size_t diskBytes;                    // what the file keeps, or npos to skip
};


void PrintTo(const FailureRow& c, std::ostream* out) { *out << c.name; }
class FailureRows : public ::testing::TestWithParam<FailureRow> {};

// Runs each row twice, once with standard output on the screen and once redirected, since the
// failure line goes to a different place each time while the exit code and the file must come out
// the same.
TEST_P(FailureRows, ReportTheErrorAndEndWithItsNumber) {
  ScratchDirectory dir;
  const FailureRow& row = GetParam();
  if (row.arrange) row.arrange();
  for (bool toScreen : {true, false}) {
    SCOPED_TRACE(toScreen ? "standard output is the screen" : "standard output redirected");
    FormScript script{TypeAnswers(row.answers) + "x", toScreen};
    const FormOutcome run = row.prepareChild ? RunFormInChild(script, row.prepareChild) : RunFormScripted(script);
    ASSERT_NE(run.exitCode, -2) << "the child could not be prepared";
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, row.errorNumber);
    if (toScreen) {
      // 31 is the length of the line without its line end. TextFrom has to read on into the next
      // row: a line starting at column 69 has 12 characters there and 19 below.
      EXPECT_EQ(TextFrom(run.display, row.lineColumn, row.lineRow, 31), row.line);
      EXPECT_EQ(run.standardOutput, "");
    } else {
      EXPECT_EQ(run.standardOutput, std::string(row.line) + "\r\n");
    }
    if (row.diskBytes != std::string::npos && std::filesystem::is_regular_file(kFile)) {
      std::vector<std::string> all = row.answers;
      while (all.size() < 15) all.push_back("");
      // The start of the file must be right up to the last byte that fitted, also when that is in
      // the middle of an answer.
      EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(all).substr(0, row.diskBytes));
    }
    // The second pass needs the same start as the first. Removing comes before arranging because a
    // directory cannot be created twice and a read-only file may refuse to be written again. Rows
    // without arrange instead run their second pass over the cut file left by the first.
    if (row.arrange) {
      std::filesystem::remove_all(kFile);
      row.arrange();
    }
  }
}

// A write that crosses the limit comes back short, and one that starts at the limit fails with
// EFBIG; the rows below use both.
std::function<bool()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    // No SIGXFSZ disposition here: the program must keep that signal from ending it.
    rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

std::function<bool()> NoMoreFileDescriptors() {
  return [] {
    // dup returns the lowest free descriptor, and the limit is one above the highest number
    // allowed. With 0 to 2 open it returns 3, and a limit of 3 makes the next open fail with
    // EMFILE.
    const int lowestFree = dup(0);
    if (lowestFree < 0) return false;
    close(lowestFree);
    rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
  };
}

const std::vector<std::string> kTenEach(15, "0123456789");

// The address in the line tells the step that failed: 00A3 creating, 01C4 writing a block, 0209
// closing. Creating fails before anything is drawn, hence row 1, column 1. The second block ends
// at byte 256, inside the sixth answer line (bytes 242 to 280); that answer stands in row 12 and
// Enter has moved the cursor to row 13.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailureRows,
    ::testing::Values(
        FailureRow{"ReadOnlyFile",
                   [] {
                     // Written first, as the mode set next forbids it. Root is not held back by
                     // mode bits, so this row needs BecomeUnprivileged to fail at all.
                     WriteWholeFile(kFile, "old content\r\n");
                     chmod(kFile, 0444);
                   },
                   BecomeUnprivileged, kTenEach, 5, "Runtime error 005 at 0000:00A3.", 1, 1, std::string::npos},
        FailureRow{"DirectoryOfThatName", [] { std::filesystem::create_directory(kFile); }, nullptr, kTenEach, 5,
                   "Runtime error 005 at 0000:00A3.", 1, 1, std::string::npos},
        // 200 bytes fit: the second block (inside the sixth answer line) is cut at 72 bytes
        FailureRow{"ShortWrite", nullptr, FileSizeLimit(200), kTenEach, 101, "Runtime error 101 at 0000:01C4.", 1, 13,
                   200},
        // the limit falls on the first block's end: the second block write takes nothing (EFBIG)
        FailureRow{"NothingWrittenAtTheLimit", nullptr, FileSizeLimit(128), kTenEach, 101,
                   "Runtime error 101 at 0000:01C4.", 1, 13, 128},
        // the close writes the last 30 of 670 bytes (5 * 128 + 30); the cursor stands
        // after the dimmed second heading, so the line starts at column 69 and wraps
        FailureRow{"ShortWriteAtClose", nullptr, FileSizeLimit(660), kTenEach, 101,
                   "Runtime error 101 at 0000:0209.", 69, 10, 660},
        FailureRow{"TooManyOpenFiles", nullptr, NoMoreFileDescriptors(), kTenEach, 4,
                   "Runtime error 004 at 0000:00A3.", 1, 1, std::string::npos}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationFileFailure, ReadOnlyFileKeepsItsContentAndNothingIsDrawn) {
  ScratchDirectory dir;
  WriteWholeFile(kFile, "old content\r\n");
  chmod(kFile, 0444);
  const FormOutcome run = RunFormInChild({TypeAnswers(kTenEach) + "x"}, BecomeUnprivileged);
  ASSERT_EQ(run.exitCode, 5);
  EXPECT_EQ(ReadWholeFile(kFile), "old content\r\n");
  // Only the failure line: no fade, no form.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const console::Cell& cell = CellAt(run.display, column, row);
      if (row == 1 && column <= 31) continue;
      // An assertion rather than an expectation: a form drawn by mistake would otherwise report up
      // to 1969 cells.
      ASSERT_EQ(cell.character, ' ') << "column " << column << " row " << row;
    }
  // One character more than the line, to show that a blank follows it.
  EXPECT_EQ(RowText(run.display, 1, 1, 32), "Runtime error 005 at 0000:00A3. ");
  // The display counts its cursor from 0, unlike the helpers, which count from 1: the line end has
  // moved it to the start of the second row.
  EXPECT_EQ(run.display.cursorRow, 1);
  EXPECT_EQ(run.display.cursorColumn, 0);
}

TEST(ApplicationFileFailure, CurrentDirectoryGoneIsPathNotFound) {
  ScratchDirectory dir;
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The full path is needed because the folder being removed is the current one. The process then
  // stands in a folder without a name, where creating a file fails with ENOENT.
  std::filesystem::remove(dir.path() + "/gone");
  const FormOutcome run = RunFormScripted({TypeAnswers(kTenEach) + "x", false});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.standardOutput, "Runtime error 003 at 0000:00A3.\r\n");
}

// 0xDA is the upper left corner of a frame in code page 437, so finding it shows that the form was
// not cleared. Row 12 holds the sixth answer, whose Enter set off the failing write; the file
// keeps one block of 128 bytes and 72 of the next.
TEST(ApplicationFileFailure, ShortWriteLeavesTheFormOnScreen) {
  ScratchDirectory dir;
  const FormOutcome run = RunFormInChild({TypeAnswers(kTenEach) + "x"}, FileSizeLimit(200));
  ASSERT_EQ(run.exitCode, 101);
  // The frame and the answers so far are still there; the line sits over the form.
  EXPECT_EQ(RowText(run.display, 1, 1, 1), "\xDA");
  EXPECT_EQ(RowText(run.display, 12, 18, 10), "0123456789");
  EXPECT_EQ(RowText(run.display, 13, 1, 31), "Runtime error 101 at 0000:01C4.");
  EXPECT_EQ(ReadWholeFile(kFile).size(), 200u);
}

struct MappingCase {
  int errnoValue;
  int errorNumber;
};

TEST(RuntimeErrorNumbers, OperatingSystemErrorsMapOntoThePcNumbers) {
  // Several errors share a number: a full disk, the file size limit and a used-up quota all give
  // 101, so a changed entry can alter the exit code of more than one failure.
  const MappingCase cases[] = {{ENOENT, 3},   {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},
                               {EPERM, 5},    {EISDIR, 5},  {ENOSPC, 101}, {EFBIG, 101}, {EDQUOT, 101},
                               {EROFS, 150},  {ENXIO, 152}, {EIO, 160},    {EINVAL, 162}, {EOVERFLOW, 162}};
  for (const MappingCase& c : cases)
    EXPECT_EQ(applyform::ErrorNumberForErrno(c.errnoValue), c.errorNumber) << "errno " << c.errnoValue;
}

TEST(RuntimeErrorNumbers, EveryCheckHasItsOwnPlace) {
  for (std::size_t i = 0; i < applyform::kCheckPlaces.size(); ++i)
    for (std::size_t j = i + 1; j < applyform::kCheckPlaces.size(); ++j) {
      const auto& a = applyform::kCheckPlaces[i];
      const auto& b = applyform::kCheckPlaces[j];
      // Two checks with the same segment and offset would print the same address, and the failure
      // line could no longer tell them apart. Starting j after i compares each pair once and no
      // place with itself.
      EXPECT_FALSE(a.segment == b.segment && a.offset == b.offset) << i << " and " << j;
    }
}

TEST(RuntimeErrorNumbers, LineHasThreeDigitsAndUpperCaseHex) {
  // Chosen to show the format: 0x0A1B needs its leading zero, both numbers have letters that must
  // be upper case, and error 4 below must be filled up to 004.
  const applyform::CheckPlace place{applyform::CheckSite::Close, 0x0A1B, 0xC0DE};
  const auto line = applyform::FormatRuntimeError(152, place);
  EXPECT_EQ(std::string(line.data(), line.size()), "Runtime error 152 at 0A1B:C0DE.\r\n");
  const auto small = applyform::FormatRuntimeError(4, place);
  EXPECT_EQ(std::string(small.data(), small.size()), "Runtime error 004 at 0A1B:C0DE.\r\n");
}

}  // namespace
}  // namespace applyform_test
