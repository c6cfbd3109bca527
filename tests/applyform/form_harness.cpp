/*
 * Runs the application form under scripted keys and gives tests the means to check the result.
 * RunFormScripted feeds the keys to a scripted backend and gathers display, standard output and
 * exit state in a FormOutcome; RunFormInChild makes the same call in a forked process and passes
 * the outcome back over a pipe. Other helpers build expected text in code page 437, or read the
 * display by 1-based column and row where the display itself counts from 0.
 */
#include "form_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "applyform/form_flow.h"
#include "console/cp437.h"

namespace applyform_test {

namespace {
// Moves i past one UTF-8 character. The lead byte sets how many continuation bytes follow, and
// each adds six bits: E2 94 80 starts as 0x2, becomes 0x94 and ends as 0x2500. Text that stops
// inside a character ends the loop early instead of reading past the view.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}
}  // namespace

std::string Cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    const auto byte = console::UnicodeToCp437(cp);
    if (!byte) throw std::runtime_error("no code page 437 byte for a test character");
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string Repeat(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string TypeAnswers(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& a : answers) keys += a + "\r";
  return keys;
}

std::string ExpectedFile(const std::vector<std::string>& answers) {
  static const char* const kLabels[15] = {
      "·∙■ Board Name            :", "·∙■ Board Number          :", "·∙■ BBS Software used     :",
      "·∙■ Type of Modem used    :", "·∙■ Max Baud Rate         :", "·∙■ SysOp Handle          :",
      "·∙■ SysOp Real Name       :", "·∙■ SysOp Voice Fone #    :", "·∙■ SysOp Location        :",
      "·∙■ Hard Drive Size       :", "·∙■ Other nets on BBS     :", "·∙■ Pirating              :",
      "·∙■ Anarchy               :", "·∙■ Hacking               :", "·∙■ Censorship            :"};
  const std::string crlf = "\r\n";
  std::string file = Repeat(" ", 17) + "Application for WEXL Net." + crlf + crlf;
  for (int i = 0; i < 15; ++i) {
    if (i == 11) file += crlf + Cp437("·∙■ Personal Views / Thoughts ■∙·") + crlf + crlf;
    // at() throws when there are fewer than fifteen answers. An answer longer than 40 characters
    // is expected in the file cut to its first 40.
    file += Cp437(kLabels[i]) + answers.at(i).substr(0, 40) + crlf;
  }
  return file;
}

// A missing file reads as an empty string, so a test that must tell it from an empty file needs
// FileExists.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWholeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// Fields 1-9 sit at column 3 in rows 7-15, fields 10-11 at column 40 in rows 7-8, and fields 12-15
// at column 40 in the row of their own number. Field 10 with nothing typed thus needs light green
// at row 7, column 40, and the cursor at 0-based row 6, column 54.
bool AskingField(const console::Display& display, int field, int typed) {
  const int column = field <= 9 ? 3 : 40;
  const int row = field <= 9 ? 6 + field : field <= 11 ? field - 3 : field;
  return display.At(row - 1, column - 1).attribute == 0x0A && display.cursorRow == row - 1 &&
         display.cursorColumn == column + 15 + typed - 1;
}

FormOutcome RunFormScripted(const FormScript& script) {
  console::ScriptedBackend backend(script.keys, {.standardOutputIsScreen = script.standardOutputIsScreen,
                                                 .inputStaysOpen = script.inputStaysOpen});
  bool breakPressed = false;
  backend.onPresent = [&](const console::Display& d) {
    // breakWhen may hold for many frames in a row; the flag limits the run to one Ctrl-Break.
    if (!breakPressed && script.breakWhen && script.breakWhen(d)) {
      backend.AddBreak();
      breakPressed = true;
    }
    if (script.onFrame) script.onFrame(backend, d);
  };
  console::Pc pc(backend);
  FormOutcome outcome;
  try {
    applyform::RunForm(pc);
  } catch (const console::ProgramEnd& end) {
    outcome.ended = true;
    // An end of another kind than Exit is reported as 255. If RunForm simply returns, ended stays
    // false and exitCode stays -1.
    outcome.exitCode = end.kind == console::ProgramEnd::Kind::Exit ? end.exitCode : 255;
  }
  outcome.display = pc.display();
  outcome.standardOutput = backend.standardOutput();
  // The callback refers to locals of this call and to the script, so it is detached before the
  // backend is used again to look for a leftover key.
  backend.onPresent = nullptr;
  backend.CloseInput();
  outcome.keyWaitingAfterwards = pc.KeyAvailable();
  return outcome;
}

namespace {
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

// The outcome crosses the pipe as raw bytes, which works because both ends are the same program
// image. keyWaitingAfterwards is not sent and stays false in the result.
FormOutcome RunFormInChild(const FormScript& script, const std::function<bool()>& prepareChild) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    FormOutcome o;
    if (prepareChild()) {
      o = RunFormScripted(script);
    } else {
      o.exitCode = -2;
    }
    const std::size_t outSize = o.standardOutput.size();
    // The order and sizes here must match the ReadAll calls in the parent; the output's length
    // goes ahead of its bytes so that the parent can size its string.
    bool ok = WriteAll(fds[1], &o.ended, sizeof o.ended) && WriteAll(fds[1], &o.exitCode, sizeof o.exitCode) &&
              WriteAll(fds[1], &outSize, sizeof outSize) && WriteAll(fds[1], o.standardOutput.data(), outSize) &&
              WriteAll(fds[1], o.display.cells.data(), sizeof o.display.cells) &&
              WriteAll(fds[1], &o.display.cursorRow, sizeof(int)) &&
              WriteAll(fds[1], &o.display.cursorColumn, sizeof(int));
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise run or be flushed twice.
    _exit(ok ? 0 : 1);
  }
  // While the parent held its own write end open, a child that died early would never show as end
  // of file and ReadAll would block.
  close(fds[1]);
  FormOutcome o;
  std::size_t outSize = 0;
  bool ok = ReadAll(fds[0], &o.ended, sizeof o.ended) && ReadAll(fds[0], &o.exitCode, sizeof o.exitCode) &&
            ReadAll(fds[0], &outSize, sizeof outSize);
  if (ok) {
    o.standardOutput.resize(outSize);
    ok = ReadAll(fds[0], o.standardOutput.data(), outSize) &&
         ReadAll(fds[0], o.display.cells.data(), sizeof o.display.cells) &&
         ReadAll(fds[0], &o.display.cursorRow, sizeof(int)) &&
         ReadAll(fds[0], &o.display.cursorColumn, sizeof(int));
  }
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading, since a child blocked on a full pipe could not exit.
  waitpid(child, &status, 0);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child run failed");
  return o;
}

bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  // The user goes last: once root is given up, the groups can no longer be changed.
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

const console::Cell& CellAt(const console::Display& display, int column, int row) {
  return display.At(row - 1, column - 1);
}

std::string RowText(const console::Display& display, int row, int column, int count) {
  std::string out;
  for (int c = column; c < column + count && c <= 80; ++c)
    out.push_back(static_cast<char>(CellAt(display, c, row).character));
  return out;
}

std::string TextFrom(const console::Display& display, int column, int row, int count) {
  std::string out;
  // Cells are stored row after row, so column 80 runs on into the next row: from column 79 of row
  // 1, four characters take cells 78 to 81. The text comes out shorter if the 2000 cells end
  // first.
  for (int i = (row - 1) * 80 + (column - 1); i < 2000 && count > 0; ++i, --count)
    out.push_back(static_cast<char>(display.cells[static_cast<std::size_t>(i)].character));
  return out;
}

}  // namespace applyform_test
