#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "issue_format/issue_image.h"
#include "launcher/program.h"
#include "launcher/start_up.h"
#include "reader/run_reader.h"
#include "reader_plain/entry_output.h"
#include "reader_plain/linear_reader.h"
#include "reader_plain/text_output.h"
#include "usage.h"

namespace {

using console::CommandLineRequest;
using reader::kIssueImage;
namespace plain = reader::plain;

constexpr int kUsageStatus = 2;
constexpr int kDefaultPageLines = 24;

int RunOnTheScreen(const CommandLineRequest&) { return console::RunProgram(reader::RunReader); }

int ListEntries(const CommandLineRequest&) {
  plain::TextOutput out(STDOUT_FILENO);
  plain::ListEntries(kIssueImage, out);
  out.Flush();
  return plain::EndOfOutput(out, 0);
}

// --color's values as GNU tools spell them; none given: always.
struct ColourWord {
  std::string_view word;
  int colours;  // 1 always, 0 never, -1 when standard output is a terminal
};
constexpr ColourWord kColourWords[] = {{"always", 1}, {"yes", 1},  {"force", 1}, {"never", 0},   {"no", 0},
                                       {"none", 0},   {"auto", -1}, {"tty", -1},  {"if-tty", -1}};

int PrintEntries(const CommandLineRequest& request) {
  const console::GivenOption colour = request.Option("--color");
  int colours = colour.given && !colour.hasValue ? 1 : -1;
  if (colour.hasValue) {
    colours = -2;
    for (const ColourWord& word : kColourWords)
      if (colour.value == word.word) colours = word.colours;
    if (colours == -2)
      return console::RefuseArgument(reader::kCommandLine, "--color takes always, never or auto, not", colour.value);
  }
  if (colours < 0) colours = isatty(STDOUT_FILENO) ? 1 : 0;
  if (request.Operands().empty())
    return console::RefuseArgument(reader::kCommandLine, "option", "--print", " needs entry names, or all");
  // Every name is checked before anything is printed.
  for (std::string_view name : request.Operands()) {
    if (name == plain::kAllEntries || plain::FindEntry(kIssueImage, name) != 0) continue;
    plain::TextOutput error(STDERR_FILENO);
    error << "reader: no entry named '";
    error.Printable(name) << "'; the entries: ";
    plain::WriteEntryNames(kIssueImage, error);
    error << ", or " << plain::kAllEntries << "\n";
    return kUsageStatus;
  }
  plain::TextOutput out(STDOUT_FILENO);
  bool first = true;
  auto print = [&](int entry) {
    if (!first) out << "\n";
    first = false;
    plain::PrintEntry(kIssueImage, entry, out, colours == 1);
  };
  for (std::string_view name : request.Operands()) {
    if (name != plain::kAllEntries) print(plain::FindEntry(kIssueImage, name));
    else for (int entry = 1; entry <= reader::kEntryCount; ++entry) print(entry);
    if (out.failure() != 0) break;
  }
  out.Flush();
  return plain::EndOfOutput(out, 0);
}

// A page is the terminal's height; with no size known, $LINES or 24.
int PageLines() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  const char* lines = std::getenv("LINES");
  const int fromEnvironment = lines != nullptr ? std::atoi(lines) : 0;
  return fromEnvironment > 0 ? fromEnvironment : kDefaultPageLines;
}

int ReadLineByLine(const CommandLineRequest&) {
  plain::LinearOptions options;
  if (isatty(STDOUT_FILENO)) {
    constexpr int kFewestPageLines = 4;  // the heading, its blank line, a line of text and the prompt
    const int lines = PageLines();
    options.pageLines = lines < kFewestPageLines ? kFewestPageLines : lines;
    options.pager = std::getenv("PAGER");
  }
  options.echoAnswers = !isatty(STDIN_FILENO);
  return plain::RunLinearReader(kIssueImage, options);
}

// The ways to read, by the option that asks for each; none: the screen,
// or line by line where the terminal cannot draw it.
struct Mode {
  std::string_view option;
  int (*run)(const CommandLineRequest&);
};
constexpr Mode kModes[] = {{"--list", ListEntries}, {"--print", PrintEntries}, {"--plain", ReadLineByLine}};

}  // namespace

int main(int argc, char** argv) {
  const console::StartUpResult start = console::StartUp(argc, argv, reader::kCommandLine);
  const CommandLineRequest& request = start.commandLine;
  const Mode* chosen = nullptr;
  for (const Mode& mode : kModes) {
    if (!request.Option(mode.option).given) continue;
    if (chosen != nullptr)
      return console::RefuseArgument(reader::kCommandLine, "only one of --list, --print and --plain, not also",
                                     mode.option);
    chosen = &mode;
  }
  if (!request.Operands().empty() && (chosen == nullptr || chosen->option != "--print"))
    return console::RefuseArgument(reader::kCommandLine, "unexpected argument", request.Operands()[0]);
  if (chosen != nullptr) return chosen->run(request);
  if (start.terminalCannotDraw) return ReadLineByLine(request);
  return RunOnTheScreen(request);
}
