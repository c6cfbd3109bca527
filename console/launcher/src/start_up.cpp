#include "launcher/start_up.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "launcher/environment_checks.h"
#include "end_lines.h"
#include "plain_output.h"
#include "console/fd_output.h"

namespace console {
namespace {

constexpr int kCannotStart = 1;

void WriteLine(PlainLine& line) {
  const std::string_view text = line.Ended();
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

// Descriptors 0, 1 and 2 are the standard streams whatever happens: a
// closed one would be taken by the next file opened (WEXLNET.APP as
// standard output), so each is held open on /dev/null instead.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) std::_Exit(kCannotStart);  // nothing safe to hold the place with
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// The terminal the backend would draw on: the controlling one.
bool HaveTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = isatty(fd) != 0;
  close(fd);
  return terminal;
}

[[noreturn]] void RefuseTerminalThatCannotDraw(const CommandLineText& text, const char* term) {
  PlainLine line;
  line << text.name << ": cannot draw with ";
  if (term == nullptr || *term == '\0') line << "TERM unset";
  else line.Shown("TERM=").Shown(term);
  line << ": " << text.cannotDrawAdvice;
  WriteLine(line);
  std::_Exit(kCannotStart);
}

// The character set of the user's locale, as the C library sees it; for a
// locale that is not installed, as its name spells it.
std::string_view LocaleCodeset(char* out, std::size_t size) {
  std::string_view codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        codeset = CodesetOfLocaleName(value);
        break;
      }
    }
  }
  std::size_t n = 0;
  for (; n < codeset.size() && n < size; ++n) out[n] = codeset[n];
  std::setlocale(LC_CTYPE, "C");  // the programs' own text handling stays the same everywhere
  return {out, n};
}

void WarnAboutCharacterSet(std::string_view name) {
  char codesetText[64];
  const std::string_view codeset = LocaleCodeset(codesetText, sizeof codesetText);
  if (CodesetSuitsUtf8(codeset)) return;
  PlainLine line;
  line << name << ": warning: the screen is sent as UTF-8, not the locale's ";
  line.Shown(codeset);
  WriteLine(line);
}

}  // namespace

StartUpResult StartUp(int argc, char** argv, const CommandLineText& text) {
  OpenClosedStandardStreams();
  SetProgramName(text.name);
  StartUpResult result{ReadCommandLine(argc, argv, text)};
  if (result.commandLine.action != CommandLineAction::Run) std::_Exit(AnswerCommandLine(result.commandLine, text));
  // Without a terminal the screen lives only in memory: nothing to judge.
  if (!HaveTerminal()) return result;
  const char* term = std::getenv("TERM");
  if (!TermCanDraw(term)) {
    if (text.cannotDraw == CannotDraw::Refuse) RefuseTerminalThatCannotDraw(text, term);
    result.terminalCannotDraw = true;
    return result;
  }
  WarnAboutCharacterSet(text.name);
  return result;
}

}  // namespace console
