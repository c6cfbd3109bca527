/*
 * Chooses one way to read the built-in issue from the command line and returns its exit status.
 * main takes the request that StartUp hands back, looks for a mode option through kModes and calls
 * that row's function. With no option it reads line by line where StartUp reports a terminal that
 * cannot draw, and otherwise runs the full screen. Listing and printing write through a
 * TextOutput, whose kept failure EndOfOutput turns into the status. Options and entry names are
 * checked before any entry is printed.
 */
#include <unistd.h>

#include <cstdlib>
#include <optional>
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

// The status for an unknown entry name, apart from the 1 that EndOfOutput gives for a failed
// write.
constexpr int kUsageStatus = 2;
constexpr int kDefaultPageLines = 24;

int RunOnTheScreen(const CommandLineRequest&) { return console::RunProgram(reader::RunReader); }

int ListEntries(const CommandLineRequest&) {
  plain::TextOutput out(STDOUT_FILENO);
  plain::ListEntries(kIssueImage, out);
  // Flushed before the outcome is asked for: text still in the buffer has not been written, so its
  // failure would not be known yet.
  out.Flush();
  return plain::EndOfOutput(out, 0);
}

// --color's values as GNU tools spell them.
enum class Colours { Never, Always, Auto };
struct ColourWord {
  std::string_view word;
  Colours colours;
};
// Words are compared exactly, so "Always" with a capital matches no row and is refused.
constexpr ColourWord kColourWords[] = {
    {"always", Colours::Always}, {"yes", Colours::Always}, {"force", Colours::Always},
    {"never", Colours::Never},   {"no", Colours::Never},   {"none", Colours::Never},
    {"auto", Colours::Auto},     {"tty", Colours::Auto},   {"if-tty", Colours::Auto}};

// Not given: auto; given without a word: always; a word it lacks: none.
std::optional<Colours> ColoursAsked(const console::GivenOption& colour) {
  if (!colour.given) return Colours::Auto;
  if (!colour.hasValue) return Colours::Always;
  for (const ColourWord& word : kColourWords)
    if (colour.value == word.word) return word.colours;
  return std::nullopt;
}

// auto: a terminal, unless the user asked all programs for no colour.
bool ColoursShown(Colours colours) {
  if (colours != Colours::Auto) return colours == Colours::Always;
  const char* noColour = std::getenv("NO_COLOR");
  // NO_COLOR=1 gives plain text even on a terminal; set but empty, it counts as not set. An
  // explicit always or never has returned above, so it overrides both tests.
  return isatty(STDOUT_FILENO) && (noColour == nullptr || *noColour == '\0');
}

int PrintEntries(const CommandLineRequest& request) {
  const console::GivenOption colour = request.Option("--color");
  const std::optional<Colours> colours = ColoursAsked(colour);
  if (!colours)
    return console::RefuseArgument(reader::kCommandLine, "--color takes always, never or auto, not", colour.value);
  if (request.Operands().empty())
    return console::RefuseArgument(reader::kCommandLine, "option", "--print", " needs entry names, or all");
  // Every name is checked before anything is printed.
  for (std::string_view name : request.Operands()) {
    // "all" is let through before the lookup, since FindEntry gives 0 for a word that names no
    // entry.
    if (name == plain::kAllEntries || plain::FindEntry(kIssueImage, name) != 0) continue;
    plain::TextOutput error(STDERR_FILENO);
    error << "reader: no entry named '";
    error.Printable(name) << "'; the entries: ";
    plain::WriteEntryNames(kIssueImage, error);
    error << ", or " << plain::kAllEntries << "\n";
    return kUsageStatus;
  }
  const bool shown = ColoursShown(*colours);
  plain::TextOutput out(STDOUT_FILENO);
  bool first = true;
  // The blank line goes before each entry but the first. `first` outlives the operand loop, so
  // "news all" prints 14 entries, news twice, with 13 blank lines between them.
  auto print = [&](int entry) {
    if (!first) out << "\n";
    first = false;
    plain::PrintEntry(kIssueImage, entry, out, shown);
  };
  for (std::string_view name : request.Operands()) {
    if (name != plain::kAllEntries) print(plain::FindEntry(kIssueImage, name));
    else for (int entry = 1; entry <= reader::kEntryCount; ++entry) print(entry);
    // TextOutput drops text after its first failure, so further operands would be formatted for
    // nothing.
    if (out.failure() != 0) break;
  }
  out.Flush();
  return plain::EndOfOutput(out, 0);
}

// A page where the terminal does not tell its height: $LINES, else 24.
int PageLinesByDefault() {
  const char* lines = std::getenv("LINES");
  // atoi gives 0 for text that is no number, so LINES=50 gives 50, while "abc", 0 and -3 fall back
  // to 24.
  const int fromEnvironment = lines != nullptr ? std::atoi(lines) : 0;
  return fromEnvironment > 0 ? fromEnvironment : kDefaultPageLines;
}

int ReadLineByLine(const CommandLineRequest&) {
  plain::LinearOptions options;
  // With redirected output pageLines stays 0, which turns off both the pager and the built-in
  // pages.
  if (isatty(STDOUT_FILENO)) {
    options.pageLines = PageLinesByDefault();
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
  // The table's order, not the command line's, decides which option is named as the extra: for
  // "--plain --list", --list is chosen first and --plain is refused.
  for (const Mode& mode : kModes) {
    if (!request.Option(mode.option).given) continue;
    if (chosen != nullptr)
      return console::RefuseArgument(reader::kCommandLine, "only one of --list, --print and --plain, not also",
                                     mode.option);
    chosen = &mode;
  }
  // Only --print takes operands; a stray word is refused with the other modes and with no mode at
  // all.
  if (!request.Operands().empty() && (chosen == nullptr || chosen->option != "--print"))
    return console::RefuseArgument(reader::kCommandLine, "unexpected argument", request.Operands()[0]);
  // A mode asked for wins over the terminal test, so --list and --print work where the screen
  // cannot be drawn.
  if (chosen != nullptr) return chosen->run(request);
  if (start.terminalCannotDraw) return ReadLineByLine(request);
  return RunOnTheScreen(request);
}
