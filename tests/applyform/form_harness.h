// Helpers for the form's tests: a scratch directory to run in, the form
// under scripted keys (in this process or in a forked child with its own
// limits and user), and the application file as the tests expect it.
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell.h"
#include "console/pc.h"
#include "headless/scripted_backend.h"

#include "scratch_directory.h"

namespace applyform_test {

using test_support::ScratchDirectory;

// UTF-8 text to code page 437 bytes (every character must exist there).
std::string Cp437(std::string_view utf8);
std::string Repeat(std::string_view text, int count);

// The key bytes that type each answer and press Enter.
std::string TypeAnswers(const std::vector<std::string>& answers);

// The full content of WEXLNET.APP for fifteen answers, built from the
// file's layout as written down, not from the program's tables.
std::string ExpectedFile(const std::vector<std::string>& answers);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view content);
bool FileExists(const std::string& path);

struct FormOutcome {
  bool ended = false;
  int exitCode = -1;
  std::string standardOutput;
  console::Display display;
  bool keyWaitingAfterwards = false;
};

struct FormScript {
  FormScript(std::string typeAhead = "", bool toScreen = true)  // NOLINT: brace-built in tables
      : keys(std::move(typeAhead)), standardOutputIsScreen(toScreen) {}
  std::string keys;  // type-ahead: waiting from the start
  bool standardOutputIsScreen = true;
  // A Ctrl-Break is pressed at the first frame for which this holds.
  std::function<bool(const console::Display&)> breakWhen;
  // Called at every presented frame; may press more keys.
  std::function<void(console::ScriptedBackend&, const console::Display&)> onFrame;
  bool inputStaysOpen = false;  // else the input ends once the keys are used up
};

// True while `field`'s label is highlighted with the cursor `typed` columns into its answer.
bool AskingField(const console::Display& display, int field, int typed);

// Runs applyform::RunForm on a scripted backend in this process.
FormOutcome RunFormScripted(const FormScript& script);

// The same in a forked child that first runs `prepareChild` (drop to an
// unprivileged user, lower a limit); a failing preparation reports exit -2.
FormOutcome RunFormInChild(const FormScript& script, const std::function<bool()>& prepareChild);

// Drops root to the user and group 65534 (nobody); true if it worked or was not needed.
bool BecomeUnprivileged();

// A cell of the display by the form's 1-based column and row.
const console::Cell& CellAt(const console::Display& display, int column, int row);
// The characters of a row from `column` on, as code page 437 bytes.
std::string RowText(const console::Display& display, int row, int column = 1, int count = 80);
// `count` characters from (column, row) on, going on at column 1 of the next row.
std::string TextFrom(const console::Display& display, int column, int row, int count);

}  // namespace applyform_test
