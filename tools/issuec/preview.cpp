/*
 * Runs the reader on an issue compiled from its source folder and starts over when the sources
 * change. Preview checks the folder, turns a wanted entry into start keys and hands PreviewProgram
 * and WatchSources to RunProgram. WatchSources wraps the chosen backend in one that is given the
 * file watch; PreviewProgram loops: compile, run the reader or show the faults, and begin again
 * when SourcesChanged is thrown. They share their state through `session`.
 */
#include "tools/issuec/preview.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "issue_format/issue_layout.h"
#include "launcher/program.h"
#include "reader/run_reader.h"
#include "tools/issuec/compile_issue.h"
#include "tools/issuec/cp437_text.h"
#include "tools/issuec/manifest.h"
#include "tools/issuec/preview_backend.h"
#include "tools/issuec/source_error.h"
#include "tools/issuec/source_watch.h"

namespace issuec {
namespace {

namespace layout = reader::layout;

constexpr std::uint8_t kEnter = 0x0D, kExtended = 0x00, kRight = 0x4D, kDown = 0x50;
constexpr console::Attribute kHeading = 0x1E, kText = 0x07, kPlace = 0x0F;
constexpr int kColumns = 80, kRows = 25;

// One preview run: RunProgram takes a plain function, so its state lives here.
struct Session {
  std::string directory;
  std::vector<std::uint8_t> startKeys;
  SourceWatch watch;
  PreviewBackend* backend = nullptr;
};
Session* session = nullptr;

// The keys that open entry `n` from the title: along the bar to its menu,
// open it, down to the item, open the entry.
std::vector<std::uint8_t> KeysToEntry(int n) {
  // Menus count from 0 and items from 1, so the first of each needs no arrow: menu value 1 and
  // item 3 give Right, Enter, Down, Down, Enter. An arrow is two bytes, 00h and its scan code.
  const layout::EntryRow& entry = layout::Entry(n);
  std::vector<std::uint8_t> keys;
  for (int m = 0; m < static_cast<int>(entry.menu); ++m) keys.insert(keys.end(), {kExtended, kRight});
  keys.push_back(kEnter);
  for (int i = 1; i < entry.item; ++i) keys.insert(keys.end(), {kExtended, kDown});
  keys.push_back(kEnter);
  return keys;
}

// Entry `which` as a number or one of the manifest's names; nothing if the
// issue has no such entry.
std::optional<int> EntryNamed(const std::string& directory, const std::string& which, std::string& names) {
  // Numbers are tried before names and compared as text, so "03" is not entry 3. When nothing
  // matches, `names` ends up with the whole list for the caller's message.
  for (int n = 1; n <= reader::kEntryCount; ++n)
    if (which == std::to_string(n)) return n;
  std::ifstream in(directory + "/manifest.txt", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const Manifest manifest = ReadManifest(text).manifest;
  for (int n = 1; n <= reader::kEntryCount; ++n) {
    const std::string& name = manifest.entries[n - 1].name.text;
    if (name == which) return n;
    names += (names.empty() ? "" : ", ") + name;
  }
  return std::nullopt;
}

// A message as code page 437, for the PC's screen.
std::string ForScreen(const std::string& utf8) {
  try {
    return Cp437FromUtf8(utf8, 1);
  } catch (const SourceError&) {
    // A message that can't be converted comes here whole. Each byte from 80h up becomes a '?', so
    // a two-byte character shows as two.
    std::string ascii;
    for (char c : utf8) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return ascii;
  }
}

void Write(console::Pc& pc, int row, int column, const std::string& text, console::Attribute attribute) {
  pc.WriteString(row, column, reinterpret_cast<const std::uint8_t*>(text.data()),
                 static_cast<int>(std::min<std::size_t>(text.size(), kColumns - column)), attribute);
}

// The faults on the screen, each wrapped to the width, as many as fit.
void ShowFaults(console::Pc& pc, const Diagnostics& diagnostics) {
  pc.SetTextMode();
  pc.SetCursorShape(0x20, 0x00);
  const std::size_t count = diagnostics.List().size();
  std::string heading = " issuec preview: " + std::to_string(count) + (count == 1 ? " fault" : " faults") +
                        " in " + session->directory;
  heading.resize(kColumns, ' ');
  Write(pc, 0, 0, ForScreen(heading), kHeading);
  Write(pc, 1, 1, "Mend them and save: the preview checks again and redraws. Ctrl-C ends it.", kText);
  int row = 3;
  std::size_t shown = 0;
  for (const Diagnostic& d : diagnostics.List()) {
    // Takes the folder and its slash off the path; min keeps substr from throwing on a shorter
    // one.
    std::string file = d.file.substr(std::min(d.file.size(), session->directory.size() + 1));
    std::string place = file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": ";
    std::string text = ForScreen(d.message + (d.hint.empty() ? "" : "; " + d.hint));
    // An estimate made before drawing: place 20 and text 100 give 1 + 120 / 79 = 2 lines, 60
    // characters on the first and 40 from column 2 on the next. Row 24 is kept for the count of
    // faults left over.
    const int lines = 1 + static_cast<int>((place.size() + text.size()) / (kColumns - 1));
    if (row + lines > kRows - 1) break;
    Write(pc, row, 0, place, kPlace);
    std::size_t at = 0;
    int column = static_cast<int>(place.size());
    while (at < text.size()) {
      std::size_t room = kColumns - column;
      Write(pc, row, column, text.substr(at, room), kText);
      at += room;
      ++row;
      column = 2;
    }
    ++shown;
  }
  if (shown < count)
    Write(pc, kRows - 1, 1,
          "... and " + std::to_string(count - shown) + " more: issuec check " + session->directory + " lists them all",
          kText);
}

std::unique_ptr<console::Backend> WatchSources(std::unique_ptr<console::Backend> chosen) {
  auto backend = std::make_unique<PreviewBackend>(std::move(chosen), [] { return session->watch.Changed(); });
  backend->Record(session->startKeys);
  // A plain pointer without ownership: the backend itself goes to the caller, so this holds only
  // while the caller keeps it.
  session->backend = backend.get();
  return backend;
}

void PreviewProgram(console::Pc& pc) {
  for (;;) {
    session->watch.Changed();  // what is compiled now is the state to watch from
    // Compiling comes after the call to Changed, so a file saved while it runs still counts as a
    // change.
    CompiledIssue issue = CompileIssue(session->directory);
    pc.FlushKeyboard();
    try {
      if (issue.diagnostics.Empty()) {
        session->backend->SetRecording(true);
        session->backend->StartReplay();
        reader::RunReaderOn(pc, *issue.image);
      }
      // Keys typed meanwhile would not mean the same to the reader.
      session->backend->SetRecording(false);
      ShowFaults(pc, issue.diagnostics);
      // Keys are read and dropped, and only an exception leaves this loop. SourcesChanged starts
      // the next round; another type passes on to the caller.
      for (;;) pc.ReadKeyNoEcho();
    } catch (const SourcesChanged&) {
    }
  }
}

}  // namespace

int Preview(const std::string& directory, const std::string& entry) {
  if (!std::filesystem::exists(directory + "/manifest.txt")) {
    std::cerr << "issuec preview: " << directory << " holds no issue; make one with issuec new " << directory << "\n";
    return 2;
  }
  Session run{directory, {}, SourceWatch(directory)};
  if (!entry.empty()) {
    std::string names;
    std::optional<int> n = EntryNamed(directory, entry, names);
    if (!n) {
      std::cerr << "issuec preview: the issue in " << directory << " has no entry \"" << entry
                << "\"; give a number from 1 to 13" << (names.empty() ? "" : " or a name: " + names) << "\n";
      return 2;
    }
    run.startKeys = KeysToEntry(*n);
  }
  // WatchSources and PreviewProgram use `session` without testing it for null, so it must point at
  // `run`, start keys included, before RunProgram begins and until it returns.
  session = &run;
  const int status = console::RunProgram(PreviewProgram, WatchSources);
  session = nullptr;
  return status;
}

}  // namespace issuec
