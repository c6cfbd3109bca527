// The issue served over SSH end to end: tools/serve-ssh.sh's sshd with the
// shipped drop-in and set-up, the real ssh client in a tmux pane (or many
// asyncssh clients), zintra-session and the programs as installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <grp.h>

#include <sstream>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "process.h"
#include "scratch_directory.h"
#include "ssh_service.h"
#include "tmux_pane.h"

namespace session_test {
namespace {

using reader::MenuId;
using reader::testing::kModeSetBlank;
using reader::testing::MenuScreenOf;
using reader::testing::ViewerScreenOf;
using test_support::Patience;

// A macro, not a function: GTEST_SKIP returns from the function it stands in, and that has to be
// the test itself. The do-while makes the whole a single statement that takes a semicolon.
#define SKIP_WITHOUT_SERVICE()                                         \
  do {                                                                 \
    if (const std::string why = WhyNoService(); !why.empty()) GTEST_SKIP() << why; \
  } while (0)

// ssh in a pane of its own: the whole 80x25 window, the client's own
// environment given in `environment` (e.g. COLORTERM=truecolor).
class SshPane : public test_support::TmuxPane {
 public:
  // The environment goes in front of the command line, where the pane's shell reads NAME=value as
  // set for the ssh client alone.
  SshPane(const SshService& service, const std::string& options, const std::string& command = "",
          const std::string& environment = "")
      : test_support::TmuxPane({.name = "ssh-test",
                                .program = environment + " " + service.Ssh(options, command),
                                .statusLine = false}) {}

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::stringstream text(Capture());
    for (std::string line; std::getline(text, line);) rows.push_back(line);
    // Exactly kRows rows whatever the capture held, so that Shows can compare and index row by
    // row.
    rows.resize(console::kRows);
    return rows;
  }
  // Polls until the rows match. On a timeout the pane is captured once more to name the rows that
  // differ; the screen may have changed by then, so the result stays false even if no row is
  // reported.
  bool Shows(const reader::testing::Screen& screen) const {
    const std::vector<std::string> expected = reader::testing::TextRows(screen);
    if (WaitFor([&] { return Rows() == expected; })) return true;
    const std::vector<std::string> got = Rows();
    for (int r = 0; r < console::kRows; ++r)
      if (got[r] != expected[r]) ADD_FAILURE() << "row " << r << "\n  expected: " << expected[r] << "\n  got: " << got[r];
    return false;
  }
  // The ssh client itself: the pane's shell's child.
  pid_t Client() const {
    const std::string shell = Tmux("display -p -t 0 '#{pane_pid}'");
    // The kernel lists the children as numbers with blanks between, and stoi takes the first. An
    // empty list, as when ssh has ended, gives -1.
    const std::string children = test_support::ReadFile("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                                        std::to_string(std::stoi(shell)) + "/children");
    return children.empty() ? -1 : std::stoi(children);
  }
};

// Fifteen answers, then the key that ends the closing prompt.
const std::vector<std::string> kAnswers = {"Lantern Loft", "555-014-2207", "Renegade", "USR Courier", "14400",
                                          "Nightjar", "N. Jar", "555-0100", "Loft City", "120 MB", "FidoNet",
                                          "no", "no", "never", "none"};

// The keys TypeAnswers sends through tmux, as the bytes a terminal would deliver: Enter is a
// carriage return. Both draw on kAnswers, so a local run and a session can be compared byte for
// byte.
std::string FormKeysAsBytes(std::size_t answers, bool prompt) {
  std::string keys;
  for (std::size_t i = 0; i < answers; ++i) keys += kAnswers[i] + "\r";
  if (prompt) keys += "x";
  return keys;
}

void TypeAnswers(const SshPane& pane, std::size_t answers) {
  for (std::size_t i = 0; i < answers; ++i) {
    pane.Type(kAnswers[i]);
    pane.Press("Enter");
  }
}

// WEXLNET.APP as the form writes it on this machine for the same keys.
std::string LocalApplication(std::size_t answers, bool prompt) {
  // The form is given no path and its file is looked for in the scratch directory, so that has to
  // exist before the form runs.
  test_support::ScratchDirectory scratch;
  test_support::RunWithoutATerminal(APPLYFORM_BINARY, FormKeysAsBytes(answers, prompt));
  return test_support::ReadFile(scratch.path() + "/WEXLNET.APP");
}

// The drop-in changes the account's sessions only; sshd's own view of the
// configuration (sshd -T) for the account and for anyone else.
TEST(SshdDropIn, ServesTheAccountOnlyAndTheSetUpRunAgainChangesNothing) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  // sshd -T prints the configuration in force and -C describes the connection that Match blocks
  // are tried against, so one file can be asked about two users.
  const auto effective = [&](const std::string& user) {
    return test_support::RunCommand("/usr/sbin/sshd -T -f " + service.state() + "/sshd_config -C user=" + user +
                                    ",host=client,addr=192.0.2.1")
        .output;
  };
  const std::string account = effective(service.account());
  // A line is sought with a line break on both sides, so maxsessions 10 would not pass for
  // maxsessions 1.
  for (const std::string& line : std::vector<std::string>{"authenticationmethods none", "permitemptypasswords yes", "permittty yes", "disableforwarding yes",
        "allowagentforwarding no", "allowtcpforwarding no", "x11forwarding no", "permittunnel no",
        "permituserrc no", "maxsessions 1", "acceptenv COLORTERM", "acceptenv LANG", "clientaliveinterval 15",
        "unusedconnectiontimeout 30", "channeltimeout session:*=15m",
        "forcecommand " + service.state() + "/bin/zintra-session --settings " + service.state() + "/session.conf"})
    EXPECT_NE(account.find("\n" + line + "\n"), std::string::npos) << line;
  const std::string other = effective("someone-else");
  for (const char* line : {"authenticationmethods any", "permitemptypasswords no", "forcecommand none"})
    EXPECT_NE(other.find(std::string("\n") + line + "\n"), std::string::npos) << line;

  // The set-up run again changes nothing.
  const auto setUp = [&] {
    const std::string state = service.state();
    return test_support::RunCommand("getent passwd " + service.account() + "; getent group " + service.account() +
                                    "-ops; stat -c '%n %U %G %a' " + state + "/sessions " + state + "/spool " +
                                    state + "/slots; cat " + state + "/sshd_config.d/*.conf")
        .output;
  };
  const std::string before = setUp();
  EXPECT_EQ(test_support::RunCommand(service.state() + "/bin/zintra-ssh-setup --settings " + service.state() +
                                     "/session.conf --sshd-config-dir " + service.state() + "/sshd_config.d >/dev/null")
                .exitStatus,
            0);
  EXPECT_EQ(setUp(), before);
  // The leading 2 is the set-group-ID bit: a file created in the spool takes the directory's
  // group, the operators', and not that of the process creating it.
  EXPECT_NE(before.find(service.state() + "/spool " + service.account() + " " + service.account() + "-ops 2770"),
            std::string::npos)
      << before;
}

// tools/serve-ssh.sh stopped with a session open: sshd, the session and the
// account it made are all gone.
TEST(ServeSsh, StoppingLeavesNothingRunningAndTheAccountGone) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  SshPane pane(service, "-t");
  ASSERT_TRUE(pane.Start());
  // The menu on the screen proves that the whole chain is running before its processes are listed.
  ASSERT_TRUE(pane.Shows(MenuScreenOf(reader::kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  std::vector<pid_t> running = service.ServerProcesses();
  ASSERT_GE(running.size(), 4u);
  // ServerProcesses gives the listener's descendants but not the listener, so that is added from
  // its pid file before Stop.
  running.push_back(std::atoi(test_support::ReadFile(service.state() + "/sshd.pid").c_str()));
  service.Stop();
  for (pid_t pid : running) {
    const std::string stat = test_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << "still running: " << stat;
  }
  EXPECT_NE(test_support::RunCommand("getent passwd " + service.account()).exitStatus, 0);
  EXPECT_NE(test_support::RunCommand("getent group " + service.account() + "-ops").exitStatus, 0);
}

TEST(SshSession, ReadsAnArticleIgnoresCtrlZAndQuits) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  SshPane pane(service, "-t");
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.Shows(MenuScreenOf(reader::kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  pane.Press("Enter Enter");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(reader::kIssueImage, 1, 0)));
  // No shell to go back to: Ctrl-Z changes nothing, and the keys after it still work.
  pane.Press("C-z");
  pane.Press("Down");
  // The last argument goes from 0 to 1 with Down: the key was acted on, so Ctrl-Z had not stopped
  // the program.
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(reader::kIssueImage, 1, 1)));
  EXPECT_EQ(service.SessionDirectories().size(), 1u);
  pane.Press("Escape Left Enter");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  // Equal terminal modes before and after show that the raw mode of the session was undone on the
  // way out.
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_TRUE(service.SessionDirectories().empty());
  EXPECT_TRUE(service.Spooled().empty());
}

TEST(SshSession, TheFormsApplicationLandsInTheSpoolAsALocalRunWritesIt) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  SshPane pane(service, "-t", "applyform");
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.WaitForText("Complete O Meter"));
  TypeAnswers(pane, kAnswers.size());
  // The x is meant for the closing prompt and not for an answer field, so it waits until the meter
  // is full.
  ASSERT_TRUE(pane.WaitForText("100%"));
  pane.Press("x");
  ASSERT_TRUE(pane.Ended(Patience{std::chrono::seconds(20)}));
  EXPECT_EQ(pane.Status(), "0\n");
  const std::vector<std::string> spooled = service.Spooled();
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_EQ(service.SpoolFile(spooled[0]), LocalApplication(kAnswers.size(), true));
  // The last line tells the applicant under which name it arrived.
  EXPECT_NE(pane.Capture().find("Your application was received: " + spooled[0] + "."), std::string::npos)
      << pane.Capture();
  // Readable by the operators' group only.
  struct stat status {};
  ASSERT_EQ(stat((service.state() + "/spool/" + spooled[0]).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  const group* operators = getgrnam((service.account() + "-ops").c_str());
  ASSERT_NE(operators, nullptr);
  EXPECT_EQ(status.st_gid, operators->gr_gid);
  EXPECT_TRUE(service.SessionDirectories().empty());
}

TEST(SshSession, TwoSessionsAtOnceEachInADirectoryOfItsOwn) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  SshPane first(service, "-t", "applyform");
  SshPane second(service, "-t", "applyform");
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(first.WaitForText("Complete O Meter"));
  ASSERT_TRUE(second.WaitForText("Complete O Meter"));
  const std::vector<std::string> directories = service.SessionDirectories();
  ASSERT_EQ(directories.size(), 2u);
  for (const std::string& name : directories) {
    struct stat status {};
    ASSERT_EQ(stat((service.state() + "/sessions/" + name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << name;
  }
  TypeAnswers(first, kAnswers.size());
  TypeAnswers(second, 3);
  ASSERT_TRUE(first.WaitForText("100%"));
  first.Press("x");
  ASSERT_TRUE(first.Ended(Patience{std::chrono::seconds(20)}));
  second.Press("C-c");
  ASSERT_TRUE(second.Ended());
  const std::vector<std::string> spooled = service.Spooled();
  ASSERT_EQ(spooled.size(), 2u);
  std::vector<std::string> contents = {service.SpoolFile(spooled[0]), service.SpoolFile(spooled[1])};
  // Spool names start with the time and go on with the session's id, so their order does not tell
  // whose file comes first. Size does: three answers make the shorter file.
  std::sort(contents.begin(), contents.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  // The local run with three answers comes to the end of its input and may write a last partial
  // block; the session ended by Ctrl-C keeps whole 128-byte blocks, here one.
  EXPECT_EQ(contents[0], LocalApplication(3, false).substr(0, 128));  // broken off: its whole blocks
  EXPECT_EQ(contents[1], LocalApplication(kAnswers.size(), true));
  EXPECT_TRUE(service.SessionDirectories().empty());
}

// The client's connection cut: everything of the session ends at once, and
// what the form had written reaches the spool all the same.
TEST(SshSession, ACutConnectionEndsTheSessionAndKeepsTheApplication) {
  SKIP_WITHOUT_SERVICE();
  struct Case {
    const char* when;
    std::size_t answers;
    bool prompt;
  };
  // Two moments for the cut: in the middle of the questions, where whole blocks are kept, and
  // after the closing key, where the file is expected complete.
  for (const Case& cut : {Case{"after six answers", 6, false}, Case{"in the closing fade", kAnswers.size(), true}}) {
    SCOPED_TRACE(cut.when);
    SshService service;
    ASSERT_TRUE(service.Start());
    SshPane pane(service, "-t", "applyform");
    ASSERT_TRUE(pane.Start());
    ASSERT_TRUE(pane.WaitForText("Complete O Meter"));
    TypeAnswers(pane, cut.answers);
    // The last answer has to be on the screen before the cut, or the form might not have read it
    // yet and the file could be shorter.
    ASSERT_TRUE(pane.WaitForText(cut.prompt ? "100%" : kAnswers[cut.answers - 1]));
    if (cut.prompt) pane.Press("x");
    ASSERT_GE(service.ServerProcesses().size(), 4u);  // sshd's two, zintra-session, the form
    const pid_t client = pane.Client();
    // Client gives -1 when it finds no child, and kill with -1 would signal every process root may
    // reach, so the test has to stop here in that case.
    ASSERT_GT(client, 0);
    // SIGKILL leaves the client no chance to take its leave; the server learns of it from the
    // closed connection.
    ASSERT_EQ(kill(client, SIGKILL), 0);
    // One second is far below the drop-in's clientaliveinterval of 15, so the closed connection,
    // not that timer, has to end the processes.
    EXPECT_TRUE(test_support::WaitUntil([&] { return service.ServerProcesses().empty(); },
                                        {std::chrono::milliseconds(1000), std::chrono::milliseconds(10)}))
        << service.ServerProcesses().size() << " still there";
    ASSERT_TRUE(test_support::WaitUntil([&] { return service.SessionDirectories().empty(); }));
    const std::vector<std::string> spooled = service.Spooled();
    ASSERT_EQ(spooled.size(), 1u);
    const std::string whole = LocalApplication(cut.answers, cut.prompt);
    // Integer division rounds down to whole blocks: 300 bytes would give 300 / 128 * 128 = 256.
    EXPECT_EQ(service.SpoolFile(spooled[0]), cut.prompt ? whole : whole.substr(0, whole.size() / 128 * 128));
  }
}

// zintra-session killed outright: its program goes with it, its place is
// free at once, and its application is collected by the next session.
TEST(SshSession, AKilledSessionHoldsNoPlaceAndItsApplicationIsCollected) {
  SKIP_WITHOUT_SERVICE();
  // With a single place for the address, the next session can open only if the killed one no
  // longer holds it.
  SshService service("sessions_per_address = 1");
  ASSERT_TRUE(service.Start());
  SshPane killed(service, "-t", "applyform");
  ASSERT_TRUE(killed.Start());
  ASSERT_TRUE(killed.WaitForText("Complete O Meter"));
  TypeAnswers(killed, 6);
  ASSERT_TRUE(killed.WaitForText(kAnswers[5]));
  // The kernel keeps at most 15 characters in comm and ends it with a line break; zintra-session
  // has 14, so whole names can be compared.
  const auto named = [&](const std::string& name) {
    std::vector<pid_t> found;
    for (pid_t pid : service.ServerProcesses())
      if (test_support::ReadFile("/proc/" + std::to_string(pid) + "/comm") == name + "\n") found.push_back(pid);
    return found;
  };
  ASSERT_EQ(named("zintra-session").size(), 1u);
  // SIGKILL cannot be caught, so zintra-session gets no chance to stop the form, hand over the
  // file or remove the directory itself.
  ASSERT_EQ(kill(named("zintra-session")[0], SIGKILL), 0);
  ASSERT_TRUE(test_support::WaitUntil([&] { return named("applyform").empty(); }));
  ASSERT_EQ(service.SessionDirectories().size(), 1u);  // left behind, its lock free

  SshPane next(service, "-t");
  ASSERT_TRUE(next.Start());
  ASSERT_TRUE(next.Shows(MenuScreenOf(reader::kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  next.Press("Left Enter");
  ASSERT_TRUE(next.Ended());
  EXPECT_EQ(next.Status(), "0\n");
  // Two directories are gone by now: the one this session made and the one it collected.
  EXPECT_TRUE(service.SessionDirectories().empty());
  const std::vector<std::string> spooled = service.Spooled();
  ASSERT_EQ(spooled.size(), 1u);
  const std::string whole = LocalApplication(6, false);
  EXPECT_EQ(service.SpoolFile(spooled[0]), whole.substr(0, whole.size() / 128 * 128));
}

TEST(SshSession, TheLimitsOfTimeEndTheSessionWithALineSayingWhy) {
  SKIP_WITHOUT_SERVICE();
  struct Case {
    const char* settings;
    bool typing;  // a key every half second: never idle
    const char* line;
  };
  // In the first case no key is sent at all. In the second the idle limit is an hour and keys keep
  // coming, so the session limit of 3 seconds is the one that ends it.
  for (const Case& c : {Case{"idle_limit = 2s", false, "The session ended after 2 seconds without a key."},
                        Case{"idle_limit = 1h\nsession_limit = 3s", true,
                             "The session ended: it lasted 3 seconds, the longest a session may."}}) {
    SCOPED_TRACE(c.settings);
    SshService service(c.settings);
    ASSERT_TRUE(service.Start());
    SshPane pane(service, "-t");
    ASSERT_TRUE(pane.Start());
    ASSERT_TRUE(pane.WaitForText("Articles"));
    // The predicate types as well as looks: polled every 500 milliseconds, it presses a key about
    // twice a second in the case that must not go idle.
    ASSERT_TRUE(pane.WaitFor([&] {
      if (c.typing) pane.Press("Right");
      return pane.Capture().find(c.line) != std::string::npos;
    }, {std::chrono::seconds(10), std::chrono::milliseconds(500)})) << pane.Capture();
    ASSERT_TRUE(pane.Ended());
    EXPECT_EQ(pane.Status(), "124\n");
    EXPECT_TRUE(service.SessionDirectories().empty());
  }
}

// What is not served gets one plain line and a status that is not 0.
TEST(SshSession, RequestsThatAreNotServedAreRefused) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  struct Case {
    const char* what;
    std::string options, command, line;
  };
  // With -N the client would stay connected after a refused forwarding, so ExitOnForwardFailure is
  // what makes it end; port 0 leaves the choice to the server, so a port in use cannot be the
  // cause. The -W target is sshd's own port, which is listening, so a failure there does not come
  // from a dead target.
  const std::vector<Case> cases = {
      {"a shell", "-t", "/bin/sh", "Only 'reader' (the default) and 'applyform' are served here, not '/bin/sh'."},
      {"another command", "-t", "ls -la /", "Only 'reader' (the default) and 'applyform' are served here, not 'ls -la /'."},
      // sshd passes on no standard error for a subsystem: its status tells.
      {"a subsystem", "-s", "sftp", ""},
      {"no terminal", "-T", "", "The issue needs a terminal: connect with ssh -t."},
      {"a port forwarded to the server's side", "-N -o ExitOnForwardFailure=yes -R 0:127.0.0.1:9", "",
       "remote port forwarding failed"},
      {"a connection through the server", "-W 127.0.0.1:" + std::to_string(service.port()), "",
       "stdio forwarding failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empty input and a ceiling of 20 seconds keep a request that is served after all from holding
    // up the test; 2>&1 brings the client's own messages into the output.
    const test_support::CommandResult result =
        test_support::RunCommand("timeout 20 " + service.Ssh(c.options, c.command) + " </dev/null 2>&1");
    EXPECT_NE(result.exitStatus, 0);
    // The subsystem's empty line is found in whatever came back, so for that case the status alone
    // counts.
    EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
  }
  EXPECT_TRUE(service.SessionDirectories().empty());
}

// The limits counted by address (each session here from its own loopback
// address) and in all, before anything is drawn.
TEST(SshSession, SessionsBeyondTheLimitsAreRefusedBeforeAnythingIsDrawn) {
  SKIP_WITHOUT_SERVICE();
  SshService service("sessions_per_address = 2\nsessions_in_all = 3");
  ASSERT_TRUE(service.Start());
  const test_support::CommandResult result = test_support::RunCommand(
      "/usr/bin/python3 -W ignore " ZINTRA_SESSION_TESTS "/ssh_clients.py " + std::to_string(service.port()) + " " + service.account() +
      " " + service.state() + "/known_hosts 127.0.0.1 127.0.0.1 127.0.0.1 127.0.0.2 127.0.0.3 2>&1");
  EXPECT_EQ(result.output,
            "drawn\n"
            "drawn\n"
            "refused 75: Your address has 2 sessions open, the most it may; close one and try again.\n"
            "drawn\n"
            "refused 75: All 3 places are taken; please try again later.\n");
  // The clients' end and the server's clean-up are not in step, so the directories are waited for.
  EXPECT_TRUE(test_support::WaitUntil([&] { return service.SessionDirectories().empty(); }));
}

TEST(SshSession, TheClientsTrueColourAndAResizeReachTheProgram) {
  SKIP_WITHOUT_SERVICE();
  SshService service;
  ASSERT_TRUE(service.Start());
  for (const bool trueColour : {true, false}) {
    SCOPED_TRACE(trueColour ? "COLORTERM=truecolor" : "no COLORTERM");
    // COLORTERM takes two steps on the client's side: it is set in ssh's environment and then
    // named by SendEnv. sshd accepts it because the drop-in has acceptenv COLORTERM.
    SshPane pane(service, trueColour ? "-t -o SendEnv=COLORTERM" : "-t", "",
                 trueColour ? "COLORTERM=truecolor" : "");
    ASSERT_TRUE(pane.Start());
    ASSERT_TRUE(pane.Shows(MenuScreenOf(reader::kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
    // 38;2; begins a 24-bit foreground colour in the captured escape sequences. It has to be
    // present with COLORTERM and absent without it.
    EXPECT_EQ(pane.Capture(true).find("38;2;") != std::string::npos, trueColour);
    if (!trueColour) continue;
    // Too small, then large enough again: the notice, then the screen redrawn.
    pane.Tmux("resize-window -t 0 -x 60 -y 20");
    // Waiting for the notice makes sure the program has seen 60x20 before the window grows; two
    // resizes in quick succession could reach it as one.
    ASSERT_TRUE(pane.WaitForText("This program needs a terminal of 80x25"));
    pane.Tmux("resize-window -t 0 -x 80 -y 25");
    ASSERT_TRUE(pane.Shows(MenuScreenOf(reader::kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  }
}

}  // namespace
}  // namespace session_test
