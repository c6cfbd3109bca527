// The reader as plain text, run as a user runs it: --list against the
// manifest, --print of every entry against its source (with and without
// colour), the names it refuses, a closed pipe and a full disk, and the
// line-by-line mode on a pipe and in a tmux pane whose TERM is dumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "issue_format/issue_layout.h"
#include "issue_sources.h"
#include "process.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_pane.h"

namespace reader::testing {
namespace {

using test_support::ProgramRunResult;
using test_support::Stream;

// Stands between title and credit in an entry's heading, and between the parts of a line in the
// line-by-line list.
const std::string kDash = " \u2014 ";

// Runs the reader once with `keys` as its input. TERM and PAGER are set here so that the
// environment of whoever runs the tests cannot change the results. For `noColour`, nullopt leaves
// NO_COLOR unset, while an empty string sets it to nothing; the two are separate cases below.
ProgramRunResult Reader(std::vector<std::string> arguments, std::string keys = {},
                        Stream output = Stream::File, std::optional<std::string> noColour = std::nullopt) {
  return test_support::RunProgram(
      {.binary = READER_BINARY,
       .arguments = std::move(arguments),
       .keys = std::move(keys),
       .output = output,
       .terminal = output == Stream::Terminal,
       .environment = {{"TERM", "xterm-256color"}, {"PAGER", std::nullopt}, {"NO_COLOR", noColour}}});
}

// A final line end adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b". Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at runs of two or more blanks, so a single blank stays inside its field: "a  b c    d"
// gives "a", "b c" and "d". The line must not end in two blanks, for then `start` becomes npos and
// the last substr throws.
std::vector<std::string> SplitOnTwoBlanks(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t gap; (gap = line.find("  ", start)) != std::string::npos;) {
    fields.push_back(line.substr(start, gap - start));
    // Skips the whole run, however wide the padding is, so that no empty field comes out of it.
    start = line.find_first_not_of(' ', gap);
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Replaces from left to right and goes on after the inserted text, so a replacement that contains
// `what` is not replaced again. `what` must not be empty, or the loop would not end.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

// What --print shows of one entry, from its sources.
std::string ExpectedPrint(int entry) {
  const SourceEntry source = SourceEntries()[entry - 1];
  std::string text = source.title + kDash + source.credit + "\n\n";
  // The source lines come with their trailing blanks dropped, so the program must drop them too
  // for its output to match.
  for (const SourceLine& line : SourceLines(entry)) text += line.text + "\n";
  return text;
}

// Text with its SGR sequences taken out, and each character's attribute
// as the sequences set it (-1 outside any).
struct Decoded {
  std::string text;
  // Each line end opens a new list, so there is one more list than line ends, and after a final
  // line end the last one is empty.
  std::vector<std::vector<int>> attributes;  // by line, by character
};

// Steps through the output one sequence or one UTF-8 character at a time. Each escape character is
// taken to open an SGR sequence, whose codes start two bytes on and run up to the 'm'. For
// example, the codes 97;44 give foreground 7 + 8 = 15 and background 1, so the attribute is 15 | 1
// << 4 = 0x1F.
Decoded DecodeSgr(const std::string& coloured) {
  // ANSI numbers its colours with red as 1 and blue as 4, PC attributes the other way round, so
  // the table swaps those two bits: ANSI 3 becomes 6.
  constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Decoded out;
  out.attributes.emplace_back();
  int attribute = -1;
  for (std::size_t i = 0; i < coloured.size();) {
    if (coloured[i] == '\x1b') {
      const std::size_t end = coloured.find('m', i);
      std::istringstream codes(coloured.substr(i + 2, end - i - 2));
      // The colours start afresh with each sequence: one that names only a foreground is read as
      // being on background 0, whatever came before it.
      int fg = 7, bg = 0;
      bool reset = false;
      for (std::string code; std::getline(codes, code, ';');) {
        const int n = std::stoi(code);
        if (n == 0) reset = true;
        else if (n >= 30 && n <= 37) fg = kAnsiToPc[n - 30];
        else if (n >= 90 && n <= 97) fg = kAnsiToPc[n - 90] + 8;
        else if (n >= 40 && n <= 47) bg = kAnsiToPc[n - 40];
        else ADD_FAILURE() << "SGR " << n;
      }
      // A 0 among the codes wins over any colours named in the same sequence.
      attribute = reset ? -1 : fg | bg << 4;
      i = end + 1;
      continue;
    }
    const auto lead = static_cast<unsigned char>(coloured[i]);
    // The lead byte tells the length. Three bytes are the most a code page 437 character takes in
    // UTF-8, so four-byte characters are not provided for.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    out.text += coloured.substr(i, length);
    if (coloured[i] == '\n') {
      // The line end gets no attribute of its own, but it must come after a reset, or the
      // background could run on into the next line.
      EXPECT_EQ(attribute, -1) << "a line ends with its colours reset";
      out.attributes.emplace_back();
    } else {
      out.attributes.back().push_back(attribute);
    }
    i += length;
  }
  return out;
}

TEST(PlainText, TheListIsTheManifestInMenuOrder) {
  const ProgramRunResult run = Reader({"--list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  const std::vector<std::string> lines = Lines(run.output);
  const std::vector<SourceEntry> entries = SourceEntries();
  // Ends the test on a mismatch, because the loop below indexes both lists by entry number.
  ASSERT_EQ(lines.size(), entries.size()) << run.output;
  for (int n = 1; n <= kEntryCount; ++n) {
    const SourceEntry& e = entries[n - 1];
    const std::vector<std::string> want = {e.name, std::string(layout::Menu(layout::Entry(n).menu).barLabel),
                                           e.title, e.credit};
    // Comparing the split fields leaves the column widths open: padding of two blanks or more
    // passes.
    EXPECT_EQ(SplitOnTwoBlanks(lines[n - 1]), want) << lines[n - 1];
  }
}

struct PrintCase {
  const char* what;
  std::vector<std::string> colourOption;
  Stream output;
  bool coloured;  // the coloured entries come with their colours
  // Unset, empty and non-empty are three different cases: only a non-empty value takes the colours
  // from auto, and --color=always wins even over that.
  std::optional<std::string> noColour = std::nullopt;
};

// Runs the reader once for each pair of case and entry. Output without colours is compared byte
// for byte with the source; coloured output is first decoded, then its text and its attributes are
// checked separately.
TEST(PlainText, EveryEntryPrintsAsItsSource) {
  const PrintCase cases[] = {
      {"never", {"--color=never"}, Stream::File, false},
      {"auto into a file", {}, Stream::File, false},
      {"always", {"--color=always"}, Stream::File, true},
      {"--color alone", {"--color"}, Stream::File, true},
      {"auto on a terminal", {"--color=auto"}, Stream::Terminal, true},
      {"auto on a terminal, NO_COLOR set", {}, Stream::Terminal, false, "1"},
      {"auto on a terminal, NO_COLOR empty", {}, Stream::Terminal, true, ""},
      {"always, NO_COLOR set", {"--color=always"}, Stream::File, true, "1"},
  };
  const std::vector<SourceEntry> entries = SourceEntries();
  for (const PrintCase& c : cases) {
    for (int entry = 1; entry <= kEntryCount; ++entry) {
      SCOPED_TRACE(std::string(c.what) + ", " + entries[entry - 1].name);
      std::vector<std::string> arguments = {"--print", entries[entry - 1].name};
      arguments.insert(arguments.end(), c.colourOption.begin(), c.colourOption.end());
      const ProgramRunResult run = Reader(arguments, {}, c.output, c.noColour);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.error, "");
      std::string output = c.output == Stream::Terminal ? run.terminal : run.output;
      // The terminal turns each line end the program writes into a carriage return and a line
      // feed; this undoes it.
      if (c.output == Stream::Terminal) output = Replaced(output, "\r\n", "\n");
      // Plain text entries have no cell colours in their source, so they must come out without
      // escapes even when colours are asked for.
      const bool colours = c.coloured && layout::Entry(entry).kind == TextKind::CellText;
      if (!colours) {
        EXPECT_EQ(output.find('\x1b'), std::string::npos);
        EXPECT_EQ(output, ExpectedPrint(entry));
        continue;
      }
      const Decoded decoded = DecodeSgr(output);
      EXPECT_EQ(decoded.text, ExpectedPrint(entry));
      // Each shown character in its cell's colours; blanks in its background.
      const std::vector<SourceLine> source = SourceLines(entry);
      for (std::size_t n = 0; n < source.size(); ++n) {
        const std::vector<int>& got = decoded.attributes[n + 2];  // under the heading and its blank line
        std::vector<std::string> glyphs;
        // Cuts the line into characters so that an index is a screen column: the attributes go by
        // column, while a character may take up to three bytes.
        for (std::size_t i = 0; i < source[n].text.size();) {
          const auto lead = static_cast<unsigned char>(source[n].text[i]);
          const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
          glyphs.push_back(source[n].text.substr(i, length));
          i += length;
        }
        // Must hold before the loop below may use one index for both lists.
        ASSERT_EQ(got.size(), glyphs.size()) << "line " << n;
        for (std::size_t column = 0; column < got.size(); ++column) {
          const int want = source[n].attributes[column];
          // A blank shows no foreground, so only the high four bits count: 0x17 and 0x1F both pass
          // for a blank on background 1.
          if (glyphs[column] == " ") EXPECT_EQ(got[column] >> 4, want >> 4) << "line " << n << " column " << column;
          else EXPECT_EQ(got[column], want) << "line " << n << " column " << column;
        }
      }
    }
  }
}

TEST(PlainText, AllIsEveryEntryInMenuOrderABlankLineApart) {
  std::string want;
  // The blank line goes between entries, with none before the first or after the last.
  for (int entry = 1; entry <= kEntryCount; ++entry) want += (entry > 1 ? "\n" : "") + ExpectedPrint(entry);
  const ProgramRunResult run = Reader({"--print", "all"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, want);
  // Named entries come in the order given, not in menu order, and an option may stand between the
  // names.
  const ProgramRunResult two = Reader({"--print", "top-picks", "--color=never", "news"});
  EXPECT_EQ(two.output, ExpectedPrint(13) + "\n" + ExpectedPrint(1));
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string error;  // NAMES: the names that exist
};

// All of these end with status 2 and an empty output, even where a good name comes before the bad
// one: the names have to be checked before anything is printed. An escape character in a name is
// shown as '?', so the message cannot send a sequence to the terminal.
TEST(PlainText, RefusalsPrintNothingAndSayWhy) {
  std::string names;
  for (const SourceEntry& e : SourceEntries()) names += (names.empty() ? "" : ", ") + e.name;
  const RefusalCase cases[] = {
      {"an unknown name", {"--print", "bogus"}, "reader: no entry named 'bogus'; the entries: NAMES, or all\n"},
      {"after a good one", {"--print", "news", "bogus"}, "reader: no entry named 'bogus'; the entries: NAMES, or all\n"},
      {"names are lower case", {"--print", "NEWS"}, "reader: no entry named 'NEWS'; the entries: NAMES, or all\n"},
      {"an empty name", {"--print", ""}, "reader: no entry named ''; the entries: NAMES, or all\n"},
      {"a name with escapes", {"--print", "\x1b[2J"}, "reader: no entry named '?[2J'; the entries: NAMES, or all\n"},
      {"no names", {"--print"}, "reader: option '--print' needs entry names, or all (see 'reader --help')\n"},
      {"a name without --print", {"news"}, "reader: unexpected argument 'news' (see 'reader --help')\n"},
      {"two ways at once", {"--list", "--plain"},
       "reader: only one of --list, --print and --plain, not also '--plain' (see 'reader --help')\n"},
      {"a colour word it lacks", {"--print", "news", "--color=sometimes"},
       "reader: --color takes always, never or auto, not 'sometimes' (see 'reader --help')\n"},
      {"--list takes no value", {"--list=all"}, "reader: option '--list=all' takes no value (see 'reader --help')\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRunResult run = Reader(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    // The names are filled in from the manifest, so a new entry does not call for new messages
    // here.
    EXPECT_EQ(run.error, Replaced(c.error, "NAMES", names));
  }
}

TEST(PlainText, AClosedPipeEndsQuietlyAsSigpipeDoes) {
  struct PipeCase {
    const char* print;
    // 141 is 128 + 13, the shell's status for a program ended by SIGPIPE. 0 is accepted only where
    // the reader may have finished writing first.
    std::vector<std::string> statuses;  // as bash's PIPESTATUS has it
  };
  // The issue once fits in a pipe's buffer, so the reader may have written
  // it all before head goes; four times over it is still writing then.
  const PipeCase cases[] = {{"all", {"0", "141"}}, {"all all all all", {"141"}}};
  // With SIGPIPE ignored where the reader starts, too, it ends as by it.
  for (const PipeCase& c : cases) {
    for (const char* before : {"", "trap '' PIPE; "}) {
      SCOPED_TRACE(std::string(before) + c.print);
      test_support::ScratchDirectory folder;
      // Here head leaves after one line, which closes the pipe on the reader. The backslash before
      // $ keeps the shell that starts bash from expanding PIPESTATUS inside the double quotes;
      // bash itself has to do it.
      const test_support::CommandResult run = test_support::RunCommand(
          std::string("bash -c \"") + before + "'" READER_BINARY "' --print " + c.print +
          " 2>error | head -1; echo \\${PIPESTATUS[0]}\"");
      const std::string heading = SourceEntries()[0].title + kDash + SourceEntries()[0].credit + "\n";
      ASSERT_EQ(run.output.rfind(heading, 0), 0u) << run.output;
      // What follows the heading is the status that echo wrote; its line end is cut off before the
      // lookup.
      const std::string status = run.output.substr(heading.size());
      EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), status.substr(0, status.size() - 1)),
                c.statuses.end())
          << status;
      EXPECT_EQ(test_support::ReadFile("error"), "");
    }
  }
}

TEST(PlainText, AFullDiskIsAWriteError) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--print", "all"}, {"--list"}, {"--plain"}}) {
    // Writes to the full device fail with "No space left on device". The input is there for
    // --plain, which reads answers; it must still report the failed write with status 1.
    const ProgramRunResult run = test_support::RunProgram(
        {.binary = READER_BINARY, .arguments = arguments, .keys = "q\n", .output = Stream::DevFull});
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.error, "reader: write error: No space left on device\n") << arguments[0];
  }
}

// The bash completion, as bash calls it: the words so far, the last one
// being completed.
std::string Completions(const std::string& words) {
  // The words are pasted into a bash array, so quotes in them are bash's own: "" is an empty last
  // word, as after a blank. They must hold no single quote, which would end the script. The
  // completions come back on one line with blanks between them, and no completions give a bare
  // line end.
  const test_support::CommandResult run = test_support::RunCommand(
      "bash -c 'source \"" READER_COMPLETION "\"; COMP_WORDS=(" + words +
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zintra_reader; echo \"${COMPREPLY[*]}\"'");
  return run.output;
}

TEST(PlainText, BashCompletesTheEntryNamesAfterPrint) {
  std::string names;
  // Each name brings its own blank, so that "all" can follow directly in the expected line.
  for (const SourceEntry& e : SourceEntries()) names += e.name + " ";
  struct CompletionCase {
    std::string words, completions;
  };
  const CompletionCase cases[] = {
      {"reader --print \"\"", names + "all\n"},
      {"reader --print news m", "members midnight-modem\n"},
      {"reader --color=never --print to", "top-picks\n"},
      {"reader ne", "\n"},  // no names without --print
      {"reader --pr", "--print\n"},
      {"reader --color = n", "never\n"},  // where '=' breaks words
      {"reader --color=a", "--color=always --color=auto\n"},
  };
  for (const CompletionCase& c : cases) EXPECT_EQ(Completions(c.words), c.completions) << c.words;
}

// Nothing but printable text and line ends.
void ExpectOnlyText(const std::string& output) {
  // Bytes from 80h up pass, since they belong to UTF-8 characters; tabs, carriage returns and
  // escapes do not. The ASSERT leaves only this function, so the calling test goes on.
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte == '\n') continue;
    ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " at " << i;
  }
}

TEST(LineByLine, OnAPipeEveryEntryByNumberOrNameThenTheFarewell) {
  const std::vector<SourceEntry> entries = SourceEntries();
  std::string answers;
  for (int entry = 1; entry <= kEntryCount; ++entry)  // odd ones by number, even ones by name
    answers += (entry % 2 == 1 ? std::to_string(entry) : entries[entry - 1].name) + "\n";
  // After all the entries come an unknown name, an empty answer and the q that quits; none of them
  // may change the status or write an error.
  const ProgramRunResult run = Reader({"--plain"}, answers + "nothing-here\n\nq\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  ExpectOnlyText(run.output);
  // Each search starts where the last entry was found, which is what makes the order count. At the
  // end the farewell must come after the last entry.
  std::size_t at = 0;
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const SourceEntry& e = entries[entry - 1];
    const std::string title = e.title == e.label ? "" : kDash + e.title;  // a label the title repeats, once
    const std::string listed = "\n" + std::to_string(entry) + " " + e.label + title + kDash + e.credit + "\n";
    EXPECT_NE(run.output.find(listed), std::string::npos) << listed;
    at = run.output.find(ExpectedPrint(entry), at);
    ASSERT_NE(at, std::string::npos) << "entry " << entry << " whole, in order";
  }
  EXPECT_NE(run.output.find("There is no entry \"nothing-here\""), std::string::npos);
  const std::string farewell = "ZINTRA ... reader coded by";
  EXPECT_NE(run.output.find(farewell, at), std::string::npos);
}

TEST(LineByLine, TheEndOfInputQuitsToo) {
  // The input ends before any answer, after a whole one, and in the middle of a line that has no
  // line end.
  for (const std::string& keys : {std::string(), std::string("3\n"), std::string("3")}) {
    const ProgramRunResult run = Reader({"--plain"}, keys);
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_NE(run.output.find("reader coded by"), std::string::npos) << keys;
  }
}

// --- in a terminal whose TERM is dumb ---

class DumbPane : public test_support::TmuxPane {
 public:
  // `jobs`: the reader a job of its own, as an interactive shell runs it, so
  // that Ctrl-C reaches it and its pager only.
  explicit DumbPane(const std::string& pager, bool jobs = false)
      : test_support::TmuxPane({.name = "reader-plain",
                                .program = "TERM=dumb PAGER=" + pager + " '" READER_BINARY "'",
                                .workingDirectory = std::filesystem::current_path().string(),
                                // Starts once the pane's raw output is recorded.
                                .before = std::string(jobs ? "set -m; " : "") +
                                          "while [ ! -e piped ]; do sleep 0.02; done",
                                .statusLine = false,
                                .utf8Locale = true}) {
    // The order matters. The pane's shell waits for the file "piped", the recording into "raw" is
    // set up meanwhile, and only then is "piped" written, so "raw" holds the reader's output from
    // its first byte. Both files lie in the current directory, so each pane needs a fresh scratch
    // directory made before it: a "piped" left over would let the reader start too soon.
    started_ = Start();
    Tmux("pipe-pane -o -t 0 \"cat > '" + std::filesystem::current_path().string() + "/raw'\"");
    std::ofstream("piped").put('\n');
  }
  // The constructor cannot return the result of Start, so it is kept for the tests to assert on
  // first.
  bool started() const { return started_; }
  // Empty text presses Enter alone, which is an answer too: the list at the menu prompt, the next
  // page at a "more" prompt.
  void Answer(const std::string& text) {
    if (!text.empty()) Type(text);
    Press("Enter");
  }

 private:
  bool started_ = false;
};

const std::string kMenuPrompt = "Entry number or name, Enter for the list, q to quit:";

// The search moves on by one byte, so overlapping finds count as well: "aa" is twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(LineByLine, ADumbTerminalReachesEveryEntryPageByPage) {
  if (test_support::TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  test_support::ScratchDirectory folder;
  DumbPane pane("''");
  ASSERT_TRUE(pane.started());
  // The pane's raw output, as the program wrote it: each prompt counted
  // there is a new one.
  auto raw = [] { return test_support::ReadFile("raw"); };
  auto seen = [&](const std::string& what) { return Count(raw(), what); };
  ASSERT_TRUE(test_support::WaitUntil([&] { return seen(kMenuPrompt) == 1; })) << pane.Capture();
  const std::vector<SourceEntry> entries = SourceEntries();
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    SCOPED_TRACE(entries[entry - 1].name);
    // Counted before the answer is sent. The prompts of earlier entries stay in the recording, so
    // only a count that grows shows that the reader has responded.
    const std::size_t menus = seen(kMenuPrompt), ends = seen("-- end of the entry");
    std::size_t mores = seen("-- more:");
    pane.Answer(std::to_string(entry));
    for (;;) {  // a page at a time
      // Either prompt may come next: "more" if the entry goes on, "end" if this was its last page.
      ASSERT_TRUE(test_support::WaitUntil(
          [&] { return seen("-- more:") > mores || seen("-- end of the entry") > ends; }))
          << pane.Capture();
      if (seen("-- end of the entry") > ends) break;
      // Taken again for each page, so that the next wait needs yet another prompt.
      mores = seen("-- more:");
      pane.Answer("");
    }
    // Checks that each line is there, not where; an empty line is found at once.
    for (const SourceLine& line : SourceLines(entry)) EXPECT_NE(raw().find(line.text), std::string::npos) << line.text;
    // Enter at the end prompt leads back to the menu, which must ask anew before the next entry is
    // chosen.
    pane.Answer("");
    ASSERT_TRUE(test_support::WaitUntil([&] { return seen(kMenuPrompt) > menus; })) << pane.Capture();
  }
  // The last line of the list: once it shows again, the list has been written to its end.
  const std::string lastListed = "13 " + entries[12].label;
  const std::size_t lists = seen(lastListed);
  pane.Answer("");  // the list again
  ASSERT_TRUE(test_support::WaitUntil([&] { return seen(lastListed) > lists; })) << pane.Capture();
  pane.Answer("q");
  ASSERT_TRUE(pane.Ended()) << pane.Capture();
  EXPECT_EQ(pane.Status(), "0\n");
  // The terminal must be left in the modes it had before the reader ran.
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_NE(pane.Capture().find("reader coded by"), std::string::npos);
  EXPECT_EQ(raw().find('\x1b'), std::string::npos) << "no escape at all";
}

// A page is the window's height when the entry opens, resized or not.
TEST(LineByLine, APageIsTheWindowsHeightAndQGoesBackMidEntry) {
  if (test_support::TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  test_support::ScratchDirectory folder;
  DumbPane pane("''");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(kMenuPrompt)) << pane.Capture();
  // Entry 7, which has to be longer than the 25-row page for a "more" prompt to appear.
  const SourceEntry trivia = SourceEntries()[6];
  for (int rows : {25, 12}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    // The pane is taken to start at 25 rows, so only the second round resizes it.
    if (rows != 25) {
      pane.Tmux("resize-window -t 0 -x 80 -y " + std::to_string(rows));
      pane.Tmux("clear-history -t 0");
    }
    pane.Answer(trivia.name);
    // The heading at the top, the prompt on the last row.
    ASSERT_TRUE(test_support::WaitUntil([&] {
      // The size is tested first, so the index of the last row is in range. With 12 rows the
      // heading is on the first, the prompt on the twelfth, and ten rows lie between.
      const std::vector<std::string> shown = Lines(pane.Capture());
      return static_cast<int>(shown.size()) >= rows && shown[rows - 1].rfind("-- more:", 0) == 0;
    })) << pane.Capture();
    EXPECT_EQ(Lines(pane.Capture())[0], trivia.title + kDash + trivia.credit) << pane.Capture();
    // At a "more" prompt q goes back to the menu; the q after the loop, at the menu prompt, ends
    // the reader.
    pane.Answer("q");
    ASSERT_TRUE(test_support::WaitUntil([&] {
      const std::vector<std::string> shown = Lines(pane.Capture());
      return !shown.empty() && shown.back().rfind(kMenuPrompt, 0) == 0;
    })) << pane.Capture();
    EXPECT_EQ(pane.Capture().find("-- end of the entry"), std::string::npos) << "q left mid-entry";
  }
  pane.Answer("q");
  ASSERT_TRUE(pane.Ended()) << pane.Capture();
  EXPECT_EQ(pane.Status(), "0\n");
}

TEST(LineByLine, ThePagerGetsTheEntryOnItsInput) {
  if (test_support::TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  struct PagerCase {
    const char* what;
    std::string pager;
    bool shown;  // by the pager; else by the reader's own pages
  };
  // The first pager copies its input to a file for comparison, and its redirection works only if a
  // shell runs the command. The second cannot be started, so the reader must say so and show the
  // entry itself.
  const PagerCase cases[] = {
      {"a pager", "'cat >paged'", true},
      {"a pager that is not there", "no-such-pager-anywhere", false},
  };
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDirectory folder;
    DumbPane pane(c.pager);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.WaitForText(kMenuPrompt)) << pane.Capture();
    pane.Answer("about");
    if (c.shown) {
      // Waits for the whole text, not just for the file, which exists before the pager has
      // finished writing it.
      ASSERT_TRUE(test_support::WaitUntil([&] { return test_support::ReadFile("paged") == ExpectedPrint(3); }))
          << test_support::ReadFile("paged");
    } else {
      // Waited for without answering a "more" prompt, so this entry has to fit on one page.
      ASSERT_TRUE(pane.WaitForText("-- end of the entry")) << pane.Capture();
      EXPECT_NE(pane.Capture().find("(the pager could not run: the entry follows)"), std::string::npos);
      pane.Answer("");
    }
    ASSERT_TRUE(pane.WaitForText(kMenuPrompt)) << pane.Capture();
    pane.Answer("q");
    ASSERT_TRUE(pane.Ended()) << pane.Capture();
    EXPECT_EQ(pane.Status(), "0\n");
  }
}

// Ctrl-C while the pager runs is the pager's: it ends the pager, and the
// reader goes on at its menus.
TEST(LineByLine, CtrlCInThePagerLeavesTheReaderRunning) {
  if (test_support::TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  test_support::ScratchDirectory folder;
  // The file "paging" tells the test that the pager is running. The sleep is long enough that only
  // Ctrl-C ends it within the test, and exec puts it in the place of its shell. The last argument
  // turns job control on.
  DumbPane pane("'touch paging; exec sleep 30'", true);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForText(kMenuPrompt)) << pane.Capture();
  pane.Answer("news");
  // Without this wait, Ctrl-C could arrive before the pager has started.
  ASSERT_TRUE(test_support::WaitUntil([] { return std::filesystem::exists("paging"); }));
  pane.Press("C-c");
  // The first prompt is the one "news" was typed at; the second shows that the reader is back at
  // its menu.
  ASSERT_TRUE(test_support::WaitUntil([&] { return Count(pane.Capture(), kMenuPrompt) == 2; })) << pane.Capture();
  pane.Answer("q");
  ASSERT_TRUE(pane.Ended()) << pane.Capture();
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
}

}  // namespace
}  // namespace reader::testing
