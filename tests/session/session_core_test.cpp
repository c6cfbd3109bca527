// zintra-session's parts on their own: the settings file, the request, the
// lines it shows, the places it counts and the spool it hands over to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "process.h"
#include "scratch_directory.h"
#include "session/request.h"
#include "session/session_directory.h"
#include "session/settings.h"
#include "session/slots.h"
#include "session/spool.h"
#include "session/text_line.h"

namespace session {
namespace {

// The text mixes the forms the parser has to accept: a whole-line comment, an empty line, a
// comment after a value, no blanks around the equals sign, and a CR LF line end. The sessions
// directory and the limit in all are not named, so they show the defaults.
TEST(SessionSettings, EverySettingReadAndTheDefaultsKeptForTheRest) {
  Settings settings;
  const SettingsError error = ParseSettings(
      "# a comment\n\nspool_directory = /srv/spool   # trailing comment\n"
      "idle_limit=90s\r\nsession_limit = 3h\nsessions_per_address = 2\naccount = someone\n",
      settings);
  ASSERT_FALSE(error) << error.line << " " << error.what;
  EXPECT_EQ(settings.spoolDirectory.view(), "/srv/spool");
  EXPECT_EQ(settings.sessionsDirectory.view(), "/var/lib/zintra/sessions");
  EXPECT_EQ(settings.idleSeconds, 90);
  EXPECT_EQ(settings.sessionSeconds, 3 * 3600);
  EXPECT_EQ(settings.perAddress, 2);
  EXPECT_EQ(settings.inAll, 1000);
}

TEST(SessionSettings, WrongLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    int line;
  };
  for (const Case& c : {Case{"idle_limit = 5m\nnonsense\n", 2}, Case{"colour = red\n", 1},
                        Case{"spool_directory = relative/path\n", 1}, Case{"spool_directory = /a b\n", 1},
                        Case{"idle_limit = 0\n", 1}, Case{"idle_limit = 5d\n", 1}, Case{"idle_limit = -5\n", 1},
                        Case{"sessions_in_all = 4x\n", 1}, Case{"\n\nsessions_in_all = 1\nsessions_in_all = 2\n", 4},
                        Case{"account =\n", 1}}) {
    Settings settings;
    EXPECT_EQ(ParseSettings(c.text, settings).line, c.line) << c.text;
  }
}

// A number without a unit is seconds, and 5m is 5 * 60 = 300. A refusal is -1, for 0s as well, so
// zero is not a duration a caller gets. 99999999999h would be about 3.6e14 seconds, more than a
// 32-bit int holds.
TEST(SessionSettings, Durations) {
  EXPECT_EQ(ParseDuration("300"), 300);
  EXPECT_EQ(ParseDuration("45s"), 45);
  EXPECT_EQ(ParseDuration("5m"), 300);
  EXPECT_EQ(ParseDuration("2h"), 7200);
  for (const char* bad : {"", "m", "1.5m", "5 m", "99999999999h", "0s"}) EXPECT_EQ(ParseDuration(bad), -1) << bad;
}

// Blanks around the command are dropped and what remains has to be a whole program name. No
// command, an empty one or one of blanks means the reader; an argument after the name or a
// semicolon makes it a refusal, not a shortened match.
TEST(SessionRequest, OnlyTheTwoProgramsAreServed) {
  struct Case {
    const char* command;
    Program program;
  };
  for (const Case& c : {Case{nullptr, Program::Reader}, Case{"", Program::Reader}, Case{"  ", Program::Reader},
                        Case{"reader", Program::Reader}, Case{" applyform ", Program::Form},
                        Case{"applyform x", Program::Refused}, Case{"sh", Program::Refused},
                        Case{"/bin/bash -i", Program::Refused}, Case{"reader;sh", Program::Refused},
                        Case{"/usr/lib/openssh/sftp-server", Program::Refused}}) {
    EXPECT_EQ(ChooseProgram(c.command), c.program) << (c.command ? c.command : "(none)");
  }
}

// sshd runs a forced command through the account's login shell, as shell -c text, and a login
// shell's argv[0] starts with a dash. Both forms are covered, so the program can itself be that
// shell: the text after -c is accepted when it names zintra-session, with or without --settings,
// and refused for ls -la.
TEST(SessionRequest, TheSettingsFileFromTheCommandLineOrForceCommandsText) {
  struct Case {
    std::vector<const char*> argv;
    std::string_view settings;
    bool good;
  };
  const std::vector<Case> cases = {
      {{"zintra-session"}, "", true},
      {{"-zintra-session"}, "", true},
      {{"zintra-session", "--settings", "/etc/x.conf"}, "/etc/x.conf", true},
      {{"zintra-session", "-c", "/usr/bin/zintra-session"}, "", true},
      {{"zintra-session", "-c", "/usr/bin/zintra-session --settings /srv/z.conf"}, "/srv/z.conf", true},
      {{"zintra-session", "-c", "ls -la"}, "", false},
      {{"zintra-session", "-c"}, "", false},
      {{"zintra-session", "--settings"}, "", false},
      {{"zintra-session", "--help"}, "", false},
  };
  for (const Case& c : cases) {
    // These vectors have no null pointer after the last argument, unlike main's argv, so the count
    // is the only end ReadInvocation may rely on.
    const Invocation invocation = ReadInvocation(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(invocation.fault.empty(), c.good) << c.argv.back();
    if (c.good) {
      EXPECT_EQ(invocation.settingsFile, c.settings) << c.argv.back();
    }
  }
}

TEST(SessionText, DurationsAndShownTextAndTheClientsAddress) {
  struct Case {
    long seconds;
    const char* text;
  };
  // Parts that come to zero are left out and a count of one takes the singular: 5430 is 1 * 3600 +
  // 30 * 60 + 30, while 7200 gives hours alone.
  for (const Case& c : {Case{300, "5 minutes"}, Case{7200, "2 hours"}, Case{1, "1 second"},
                        Case{5430, "1 hour 30 minutes 30 seconds"}, Case{61, "1 minute 1 second"}}) {
    TextLine line;
    line.Duration(c.seconds);
    EXPECT_EQ(line.Text(), c.text);
  }
  TextLine shown;
  // The limit counts input bytes: a, escape, [ and 2 are taken, J and b are cut off. The escape
  // byte becomes a question mark.
  shown.Shown("a\x1b[2Jb", 4);
  EXPECT_EQ(shown.Ended(), "a?[2\r\n");
  EXPECT_EQ(ClientAddress("192.0.2.7 51000 10.0.0.1 22"), "192.0.2.7");
  EXPECT_EQ(ClientAddress("2001:db8::1 51000 2001:db8::2 22"), "2001:db8::1");
  for (const char* bad : {"../../etc 1 2 3", "a/b 1 2 3", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(ClientAddress(bad), "") << (bad ? bad : "(none)");
}

TEST(SessionText, SpoolNamesSayWhenAndWhichSession) {
  char name[64];
  // The expected digits are 1798192800 in UTC, so the machine's time zone must not matter. Attempt
  // 1 gives the bare name, attempt 2 adds -2 before the extension.
  EXPECT_EQ(SpoolName(name, 1798192800, "3f9a2c0b1d4e", 1), "20261225-100000-3f9a2c0b1d4e.APP");
  EXPECT_EQ(SpoolName(name, 1798192800, "3f9a2c0b1d4e", 2), "20261225-100000-3f9a2c0b1d4e-2.APP");
  char a[kSessionIdLength + 1], b[kSessionIdLength + 1];
  MakeSessionId(a);
  MakeSessionId(b);
  EXPECT_EQ(std::string(a).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(std::string(a), std::string(b));
}

// The limits are two places for an address and three in all. third fails on its address while only
// two places are in use; with other the count reaches three, so fourth is refused although its own
// address holds none.
TEST(SessionSlots, PlacesCountedByAddressAndInAllAndFreedWithTheirHolder) {
  test_support::ScratchDirectory scratch;
  auto first = std::make_unique<SessionSlots>();
  SessionSlots second, third, fourth;
  EXPECT_EQ(first->Take(scratch.path().c_str(), "192.0.2.1", 2, 3), SlotOutcome::Taken);
  EXPECT_EQ(second.Take(scratch.path().c_str(), "192.0.2.1", 2, 3), SlotOutcome::Taken);
  EXPECT_EQ(third.Take(scratch.path().c_str(), "192.0.2.1", 2, 3), SlotOutcome::AddressFull);
  SessionSlots other;
  EXPECT_EQ(other.Take(scratch.path().c_str(), "192.0.2.2", 2, 3), SlotOutcome::Taken);
  EXPECT_EQ(fourth.Take(scratch.path().c_str(), "192.0.2.3", 2, 3), SlotOutcome::AllFull);
  first.reset();  // its holder gone, however it went
  SessionSlots again;
  // The destructor of first gave its place back, so two of three are in use and the address
  // refused a moment ago gets in.
  EXPECT_EQ(again.Take(scratch.path().c_str(), "192.0.2.3", 2, 3), SlotOutcome::Taken);
  // An address's file goes with the last session from it, and not before.
  EXPECT_EQ(access((scratch.path() + "/from-192.0.2.2").c_str(), F_OK), 0);
  other.Release();
  EXPECT_NE(access((scratch.path() + "/from-192.0.2.2").c_str(), F_OK), 0);
  second.Release();  // the last place from 192.0.2.1 (third was refused and holds none)
  EXPECT_NE(access((scratch.path() + "/from-192.0.2.1").c_str(), F_OK), 0);
  SessionSlots nowhere;
  EXPECT_EQ(nowhere.Take((scratch.path() + "/missing").c_str(), "192.0.2.4", 2, 3), SlotOutcome::Fault);
}

// The temporary stream is closed at the end of the statement, so the content is in the file before
// the caller's next line runs.
void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

TEST(SessionSpool, TheApplicationMovedWholeNeverOverAnotherAndOnlyWhenThereIsOne) {
  test_support::ScratchDirectory scratch;
  const std::string spool = scratch.path() + "/spool", session = scratch.path() + "/session";
  ASSERT_EQ(mkdir(spool.c_str(), 0770), 0);
  ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
  // One descriptor serves the four calls below, so SpoolApplication has to leave it open; the test
  // closes it at the end.
  const int sessionFd = open(session.c_str(), O_RDONLY | O_DIRECTORY);
  // Nothing to hand over: no file, or one the form left empty.
  EXPECT_EQ(SpoolApplication(sessionFd, spool.c_str(), "aaaa", 1798192800).kind, Spooled::Kind::Nothing);
  WriteFile(session + "/WEXLNET.APP", "");
  EXPECT_EQ(SpoolApplication(sessionFd, spool.c_str(), "aaaa", 1798192800).kind, Spooled::Kind::Nothing);
  // A name already taken is left alone; the application gets the next one.
  WriteFile(spool + "/20261225-100000-aaaa.APP", "earlier");
  WriteFile(session + "/WEXLNET.APP", "answers\r\n");
  const Spooled spooled = SpoolApplication(sessionFd, spool.c_str(), "aaaa", 1798192800);
  ASSERT_EQ(spooled.kind, Spooled::Kind::Moved);
  EXPECT_STREQ(spooled.name, "20261225-100000-aaaa-2.APP");
  EXPECT_EQ(test_support::ReadFile(spool + "/20261225-100000-aaaa.APP"), "earlier");
  EXPECT_EQ(test_support::ReadFile(spool + "/" + spooled.name), "answers\r\n");
  struct stat status {};
  ASSERT_EQ(stat((spool + "/" + spooled.name).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_NE(access((session + "/WEXLNET.APP").c_str(), F_OK), 0);
  // A spool that is not there: the application stays where it is.
  WriteFile(session + "/WEXLNET.APP", "more\r\n");
  EXPECT_EQ(SpoolApplication(sessionFd, (spool + "-missing").c_str(), "bbbb", 1798192800).kind,
            Spooled::Kind::Failed);
  EXPECT_EQ(test_support::ReadFile(session + "/WEXLNET.APP"), "more\r\n");
  close(sessionFd);
}

// A spool on another file system: copied whole under a hidden name, then
// linked to its own, and nothing hidden left behind.
TEST(SessionSpool, OnAnotherFileSystemTheApplicationIsCopiedWhole) {
  test_support::ScratchDirectory scratch;
  // mkdtemp writes the name over the X's, so the array has to be writable and spool is copied from
  // it only afterwards.
  char pattern[] = "/dev/shm/zintra-spool-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string spool = pattern, session = scratch.path() + "/session";
  struct stat spoolStatus {}, sessionStatus {};
  ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
  ASSERT_EQ(stat(spool.c_str(), &spoolStatus), 0);
  ASSERT_EQ(stat(session.c_str(), &sessionStatus), 0);
  // Equal device numbers mean one file system, where the copy would go untested. GTEST_SKIP
  // returns at once, so the directory is removed first.
  if (spoolStatus.st_dev == sessionStatus.st_dev) {
    rmdir(pattern);
    GTEST_SKIP() << "/dev/shm and " << scratch.path() << " are one file system here";
  }
  // 3005 bytes with values above 0x7F and a CR LF, so a copy that stops short or alters bytes
  // shows up.
  const std::string application = std::string(3000, 'a') + "\xFA\xF9\xFE\r\n";
  WriteFile(session + "/WEXLNET.APP", application);
  const int sessionFd = open(session.c_str(), O_RDONLY | O_DIRECTORY);
  const Spooled spooled = SpoolApplication(sessionFd, spool.c_str(), "cccc", 1798192800);
  close(sessionFd);
  ASSERT_EQ(spooled.kind, Spooled::Kind::Moved);
  EXPECT_EQ(test_support::ReadFile(spool + "/" + spooled.name), application);
  struct stat status {};
  ASSERT_EQ(stat((spool + "/" + spooled.name).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_NE(access((session + "/WEXLNET.APP").c_str(), F_OK), 0);
  EXPECT_NE(access((spool + "/.incoming-cccc").c_str(), F_OK), 0);
  // The spool lies outside the scratch directory, so the test clears it away itself; rmdir takes
  // only an empty directory, hence the file first.
  unlink((spool + "/" + spooled.name).c_str());
  rmdir(pattern);
}

TEST(SessionDirectoryTest, MadePrivateRemovedWholeAndAbandonedOnesCollected) {
  test_support::ScratchDirectory scratch;
  {
    SessionDirectory directory;
    ASSERT_TRUE(directory.Create(scratch.path().c_str(), "live"));
    struct stat status {};
    ASSERT_EQ(stat((scratch.path() + "/live").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    WriteFile(scratch.path() + "/live/WEXLNET.APP", "x");
    // A directory inside the session's own, so that Remove has to empty it before the outer one
    // can go.
    ASSERT_EQ(mkdir((scratch.path() + "/live/inner").c_str(), 0700), 0);
    WriteFile(scratch.path() + "/live/inner/file", "y");
    // A live session's directory is never collected; an abandoned one is.
    ASSERT_EQ(mkdir((scratch.path() + "/abandoned").c_str(), 0700), 0);
    WriteFile(scratch.path() + "/abandoned/WEXLNET.APP", "z");
    // Static, so the lambda can reach it without a capture. The names are copied into strings,
    // since a view need not outlive the call.
    static std::vector<std::string> collected;
    CollectAbandoned(scratch.path().c_str(), [](int, std::string_view name) { collected.emplace_back(name); });
    EXPECT_EQ(collected, std::vector<std::string>{"abandoned"});
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"live"});
    EXPECT_TRUE(directory.Remove());
  }
  EXPECT_TRUE(scratch.Names().empty());
}

}  // namespace
}  // namespace session
