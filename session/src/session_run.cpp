/*
 * Serves one SSH session from start to end and returns the process's exit status. RunSession reads
 * the settings, judges the request, takes a place, makes a private directory and runs the reader
 * or the form through RunRelayed; a step that fails on the way there ends the session with a line
 * to the client and a status. After the relay the client, if still there, is told of a limit or a
 * stop, a form's application goes to the spool, and the directory is removed. Directories left by
 * dead sessions are collected last.
 */
#include "session/session_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "session/relay.h"
#include "session/request.h"
#include "session/session_directory.h"
#include "session/settings.h"
#include "session/slots.h"
#include "session/spool.h"
#include "session/text_line.h"

#ifndef ZINTRA_SESSION_SETTINGS
#error "ZINTRA_SESSION_SETTINGS names the default settings file"
#endif

namespace session {
namespace {

constexpr std::size_t kMostSettingsBytes = 16384;

void Say(TextLine& line, int fd = STDERR_FILENO) {
  const std::string_view text = line.Ended();
  // write may take only part of the line, so the loop goes on from `done`; a failure other than
  // EINTR drops the rest without a report.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

int Refuse(int status, std::string_view words) {
  TextLine line;
  line << words;
  Say(line);
  return status;
}

// Held open on /dev/null, so nothing opened later becomes a standard stream.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number, so going upwards this is normally `fd` itself. With
    // stream 2 left closed, a file opened later could get that number and receive the lines Say
    // writes.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// The settings are trusted only from a file that root or this account owns
// and nobody else may change; the default file may be missing (defaults).
int LoadSettings(std::string_view named, Settings& settings) {
  const bool isDefault = named.empty();
  Path path;
  if (!path.Set(isDefault ? std::string_view(ZINTRA_SESSION_SETTINGS) : named))
    return Refuse(kBadSettings, "zintra-session: the settings file's name is too long");
  // O_NONBLOCK keeps a FIFO of that name from holding open until a writer comes; O_NOFOLLOW
  // refuses a symbolic link as the last part of the path.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && isDefault && errno == ENOENT) return 0;
  TextLine line;
  line << "zintra-session: " << path.view() << ": ";
  if (fd < 0) {
    line << std::strerror(errno);
    Say(line);
    return kBadSettings;
  }
  struct stat status {};
  static char text[kMostSettingsBytes];
  ssize_t got = -1;
  // fstat asks about the open file, so what is checked is what is read, even if the name is
  // replaced meanwhile. Mode 0644 passes; 0664 & 022 is 020 and does not. The size must stay below
  // 16384, so a larger file is refused and not read in part.
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_uid == 0 || status.st_uid == geteuid()) &&
      (status.st_mode & 022) == 0 && status.st_size < static_cast<off_t>(sizeof text))
    got = read(fd, text, sizeof text);
  close(fd);
  if (got < 0) {
    line << "not a file of root's or ours that only its owner may change";
    Say(line);
    return kBadSettings;
  }
  if (const SettingsError error = ParseSettings({text, static_cast<std::size_t>(got)}, settings)) {
    line << "line " << static_cast<long>(error.line) << " " << error.what;
    Say(line);
    return kBadSettings;
  }
  return 0;
}

// The program beside this one: the reader and the form are installed with it.
bool ProgramPath(std::string_view binary, Path& path) {
  char self[kPathSize];
  // The kernel's link names the running binary whatever argv[0] says. readlink writes no ending
  // zero, so the length `n` bounds the text.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  std::string_view directory(self, static_cast<std::size_t>(n));
  // "/usr/bin/zintra-session" gives "/usr/bin/", slash included. Without a slash, rfind's npos + 1
  // is 0 and the directory is empty.
  directory = directory.substr(0, directory.rfind('/') + 1);
  char full[kPathSize];
  if (directory.size() + binary.size() >= sizeof full) return false;
  directory.copy(full, directory.size());
  binary.copy(full + directory.size(), binary.size());
  full[directory.size() + binary.size()] = '\0';
  return path.Set(full);
}

// The program sees only what it needs: the terminal's type and colours,
// the language, and a home that is its own directory.
struct ProgramEnvironment {
  char term[128] = "TERM=", colorterm[64] = "COLORTERM=", lang[64] = "LANG=";
  char home[kPathSize + 8] = "HOME=";
  char path[32] = "PATH=/usr/bin:/bin";
  // Five entries at most and the ending null fill the six places exactly, so another variable
  // needs a larger array, and Build may run only once. The pointers lead into this object's own
  // arrays: a copy would still point at the first object, which must live until the program has
  // started.
  char* entries[6] = {};
  int count = 0;

  void Build(const char* directory) {
    Pass(term, "TERM");
    Pass(colorterm, "COLORTERM");
    Pass(lang, "LANG");
    std::strncat(home, directory, sizeof home - std::strlen(home) - 1);
    entries[count++] = home;
    entries[count++] = path;
    entries[count] = nullptr;
  }
  // Our own value of `name`, when set and short enough to be a real one.
  template <std::size_t Size>
  void Pass(char (&entry)[Size], const char* name) {
    const char* value = std::getenv(name);
    // A value that does not fit is left out, not cut: with 128 bytes and "TERM=" taking 5, a value
    // of 122 characters passes and one of 123 does not.
    if (value == nullptr || std::strlen(entry) + std::strlen(value) >= Size) return;
    std::strcat(entry, value);
    entries[count++] = entry;
  }
};

// CollectAbandoned takes a plain function and passes it nothing of the caller's, so the spool's
// path reaches CollectApplication through this. It points into RunSession's settings and must be
// set before the collecting starts.
const char* gSpoolDirectory = nullptr;

// A killed session's directory: its application still goes to the spool.
void CollectApplication(int fd, std::string_view name) {
  const Spooled spooled = SpoolApplication(fd, gSpoolDirectory, name, static_cast<long long>(std::time(nullptr)));
  if (spooled.kind == Spooled::Kind::Moved)
    syslog(LOG_NOTICE, "collected the application of ended session %.*s as %s", static_cast<int>(name.size()),
           name.data(), spooled.name);
}

void TellEnd(const RelayOutcome& outcome, const Settings& settings) {
  TextLine line;
  switch (outcome.end) {
    case RelayEnd::Idle:
      line << "The session ended after ";
      line.Duration(settings.idleSeconds) << " without a key.";
      break;
    case RelayEnd::TimeUp:
      line << "The session ended: it lasted ";
      line.Duration(settings.sessionSeconds) << ", the longest a session may.";
      break;
    case RelayEnd::Stopped: line << "The session was ended by the server."; break;
    default: return;
  }
  Say(line, STDOUT_FILENO);
}

void TellApplication(const Spooled& spooled) {
  TextLine line;
  switch (spooled.kind) {
    case Spooled::Kind::Moved:
      line << "Your application was received: " << spooled.name << ".";
      break;
    case Spooled::Kind::Nothing: line << "Nothing was sent: the form was left before its first answer."; break;
    case Spooled::Kind::Failed:
      line << "Your application could not be stored; please try again later.";
      break;
  }
  Say(line, STDOUT_FILENO);
}

int StatusOf(const RelayOutcome& outcome) {
  // The limits come first because the relay then told the program to end, and its wait status
  // would not say why. Otherwise a program killed by SIGKILL, 9, gives 128 + 9 = 137, as a shell
  // reports it.
  if (outcome.end == RelayEnd::Idle || outcome.end == RelayEnd::TimeUp) return kLimitReached;
  if (WIFEXITED(outcome.waitStatus)) return WEXITSTATUS(outcome.waitStatus);
  if (WIFSIGNALED(outcome.waitStatus)) return 128 + WTERMSIG(outcome.waitStatus);
  return kUnavailable;
}

constexpr std::string_view kUnavailableLine = "The service is not available right now; please try again later.";

// What the client asked for, or the status it is refused with.
int JudgeRequest(Program& program) {
  if (std::getenv("SSH_CONNECTION") == nullptr) return Refuse(kNotServed, "zintra-session: serves SSH sessions only");
  const char* command = std::getenv("SSH_ORIGINAL_COMMAND");
  program = ChooseProgram(command);
  if (program == Program::Refused) {
    TextLine line;
    line << "Only 'reader' (the default) and 'applyform' are served here, not '";
    // ChooseProgram gives Reader for a null command, so `command` is set here. Its text is the
    // client's own, so it goes through Shown and not through <<.
    line.Shown(command) << "'.";
    Say(line);
    return kRefused;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return Refuse(kNotServed, "The issue needs a terminal: connect with ssh -t.");
  return 0;
}

// A place by address and in all, or the status the session is refused with.
int TakePlaces(SessionSlots& slots, const Settings& settings, std::string_view address) {
  TextLine line;
  switch (slots.Take(settings.slotsDirectory.c_str(), address, settings.perAddress, settings.inAll)) {
    case SlotOutcome::Taken: return 0;
    case SlotOutcome::AddressFull:
      line << "Your address has " << settings.perAddress << " sessions open, the most it may; close one and try again.";
      break;
    case SlotOutcome::AllFull: line << "All " << settings.inAll << " places are taken; please try again later."; break;
    case SlotOutcome::Fault:
      // errno still holds Take's reason at this point. The directory and the cause go to the log;
      // the client gets only the general line.
      syslog(LOG_ERR, "cannot count sessions in %s: %s", settings.slotsDirectory.c_str(), std::strerror(errno));
      return Refuse(kUnavailable, kUnavailableLine);
  }
  Say(line);
  return kTooMany;
}

// The form's application into the spool; false when it had to stay.
bool HandOver(const SessionDirectory& directory, const Settings& settings, const char* id, bool clientThere) {
  const Spooled spooled =
      SpoolApplication(directory.fd(), settings.spoolDirectory.c_str(), id, static_cast<long long>(std::time(nullptr)));
  if (spooled.kind == Spooled::Kind::Moved) syslog(LOG_INFO, "session %s: application %s", id, spooled.name);
  if (spooled.kind == Spooled::Kind::Failed)
    syslog(LOG_ERR, "session %s: cannot spool its application into %s: %s", id, settings.spoolDirectory.c_str(),
           std::strerror(spooled.errnoValue));
  if (clientThere) TellApplication(spooled);
  // Nothing counts as handed over too: there is no application to keep, so the directory may go.
  return spooled.kind != Spooled::Kind::Failed;
}

}  // namespace

int RunSession(int argc, char** argv) {
  // Comes before anything here that opens a file.
  OpenClosedStandardStreams();
  openlog("zintra-session", LOG_PID, LOG_DAEMON);
  const Invocation invocation = ReadInvocation(argc, argv);
  if (!invocation.fault.empty()) {
    TextLine line;
    line << "zintra-session: " << invocation.fault;
    Say(line);
    return kRefused;
  }
  Settings settings;
  if (const int status = LoadSettings(invocation.settingsFile, settings); status != 0) return status;
  Program program = Program::Refused;
  if (const int status = JudgeRequest(program); status != 0) return status;
  const std::string_view address = ClientAddress(std::getenv("SSH_CONNECTION"));
  // Stands in this scope so that the places are held until RunSession returns, through the
  // hand-over and the collecting as well. They are taken before the directory is made, so a
  // session refused for want of a place leaves no directory behind.
  SessionSlots slots;
  if (const int status = TakePlaces(slots, settings, address); status != 0) return status;

  const std::string_view name = kProgramNames[program == Program::Form ? 1 : 0];
  Path programPath;
  if (!ProgramPath(name, programPath)) return Refuse(kUnavailable, kUnavailableLine);
  char id[kSessionIdLength + 1];
  MakeSessionId(id);
  SessionDirectory directory;
  if (!directory.Create(settings.sessionsDirectory.c_str(), id)) {
    syslog(LOG_ERR, "cannot make a session directory in %s: %s", settings.sessionsDirectory.c_str(),
           std::strerror(errno));
    return Refuse(kUnavailable, kUnavailableLine);
  }
  syslog(LOG_INFO, "session %s from %.*s: %.*s", id, static_cast<int>(address.size()), address.data(),
         static_cast<int>(name.size()), name.data());

  TextLine home;
  home << settings.sessionsDirectory.view() << "/" << id;
  Path homePath;
  homePath.Set(home.Text());
  ProgramEnvironment environment;
  environment.Build(homePath.c_str());
  char programName[32] = {};
  name.copy(programName, sizeof programName - 1);
  char* programArguments[] = {programName, nullptr};
  const RelayOutcome outcome = RunRelayed(programPath.c_str(), programArguments, environment.entries,
                                          directory.fd(), {settings.idleSeconds, settings.sessionSeconds});
  if (outcome.end == RelayEnd::CannotStart) {
    // The cause was saved in `outcome`, so Remove's own calls cannot overwrite it before it is
    // logged.
    directory.Remove();
    syslog(LOG_ERR, "cannot start %s: %s", programPath.c_str(), std::strerror(outcome.errnoValue));
    return Refuse(kUnavailable, kUnavailableLine);
  }

  const bool clientThere = outcome.end != RelayEnd::HungUp;
  if (clientThere) TellEnd(outcome, settings);
  // An application that could not be spooled stays, locked until we are
  // gone; a later session collects it.
  const bool handedOver = program != Program::Form || HandOver(directory, settings, id, clientThere);
  if (handedOver && !directory.Remove()) syslog(LOG_WARNING, "session %s: its directory stays", id);
  gSpoolDirectory = settings.spoolDirectory.c_str();
  // If our own directory stayed, this pass leaves it alone: flock treats each open separately, so
  // the lock held through `directory` makes the collector's attempt fail even within one process.
  CollectAbandoned(settings.sessionsDirectory.c_str(), CollectApplication);
  return StatusOf(outcome);
}

}  // namespace session
