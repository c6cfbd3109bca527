// The built form against everything that can lie at WEXLNET.APP, and
// against the disk and the limits behind it: each case with the failure
// line, the exit status and the plain line on standard error, and what
// WEXLNET.APP and WEXLNET.BAK hold afterwards. No case may cost the user a
// finished application.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "form_harness.h"
#include "full_disk.h"
#include "process.h"
#include "program_run.h"

namespace applyform_test {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRunOptions;
using test_support::ProgramRunResult;
using test_support::RunProgram;
using test_support::Stream;

constexpr const char* kFile = "WEXLNET.APP";
constexpr const char* kBackup = "WEXLNET.BAK";
constexpr const char* kBackupInTheMaking = "WEXLNET.$$$";
constexpr int kPreparationFailed = 121;  // the runner's status for a child it could not prepare

const std::vector<std::string> kAnswers = {"Night Owl", "555-301-7712", "WWIV 4.2", "Zoom V.32", "9600",
                                           "Moth",      "Mo Thornton",  "555-301-0000", "Elsewhere",
                                           "80 megs",   "none",         "no",       "no",  "yes", "against"};
const std::string kOld = "an earlier, finished application\r\n";
const std::string kCompleteFile = "<the complete file of kAnswers>";
const std::string kNotARegularFile = "<still what it was, not a regular file>";
const std::string kUnseen = "<not seen: it lies on the child's own disk>";

std::function<bool()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

// Room for one more descriptor than are open at the start: enough for the
// loader, which opens the libraries one at a time, and for WEXLNET.APP.
bool OneDescriptorLeft() {
  const int lowestFree = dup(0);
  if (lowestFree < 0) return false;
  close(lowestFree);
  const rlimit limit{static_cast<rlim_t>(lowestFree + 1), static_cast<rlim_t>(lowestFree + 1)};
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool CurrentFolderGone() {
  const fs::path gone = fs::current_path() / "gone";
  std::error_code failed;
  fs::create_directory(gone, failed);
  return chdir(gone.c_str()) == 0 && rmdir(gone.c_str()) == 0;
}

// In the child: a watcher that acts on the form's directory once the form
// has made WEXLNET.APP and opened it (during its opening fade, before the
// first block).
std::function<bool()> OnceTheFileExists(std::function<void()> act) {
  return [act] {
    const pid_t watcher = fork();
    if (watcher < 0) return false;
    if (watcher > 0) return true;
    for (int tries = 0; tries < 20000 && !fs::exists(kFile); ++tries) usleep(500);
    usleep(50000);  // past the create's own checks; the fade lasts a second
    act();
    _exit(0);
  };
}

bool FormInDoomedFolder() {
  if (chdir("doomed") != 0) return false;
  return OnceTheFileExists([] { fs::remove_all(fs::current_path()); })();
}

// A file elsewhere (here in a folder beside the form's) that WEXLNET.APP
// is a second name of.
void HardLinkFromElsewhere(const std::string& content) {
  fs::create_directory("elsewhere");
  WriteWholeFile("elsewhere/other.txt", content);
  fs::create_hard_link("elsewhere/other.txt", kFile);
}

void ExpectOwnFileAndOtherUntouched(const std::string& content) {
  EXPECT_EQ(ReadWholeFile("elsewhere/other.txt"), content) << "the file elsewhere is never written";
  EXPECT_EQ(fs::hard_link_count("elsewhere/other.txt"), 1u);
  EXPECT_EQ(fs::hard_link_count(kFile), 1u) << "a file of its own";
}

constexpr std::uintmax_t kSparseSize = 4ull << 30;

void MakeSparseFile() {
  const int fd = open(kFile, O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kSparseSize)), 0);
  close(fd);
}

void MakeSocket(const char* name) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(s);
}

bool IsSymlink(const char* name) { return fs::is_symlink(fs::symlink_status(name)); }

struct FileFaultRow {
  const char* name;
  std::function<void()> arrange;  // in the scratch folder, by the test's user
  int status;
  const char* line;  // on standard output; empty for none
  const char* note;  // on standard error after "applyform: "; empty for none
  std::string app;   // WEXLNET.APP afterwards
  std::optional<std::string> bak{};  // WEXLNET.BAK afterwards; none: it must not exist
  std::function<bool()> prepare{};   // in the child
  bool unprivileged = false;
  std::function<void()> check{};     // more to look at afterwards
  std::string keys = TypeAnswers(kAnswers) + "x";
  bool needsRoot = false;
  bool lockedByAnotherForm = false;  // a form's lock is held on WEXLNET.APP meanwhile
};

void PrintTo(const FileFaultRow& c, std::ostream* out) { *out << c.name; }
class FileFaults : public ::testing::TestWithParam<FileFaultRow> {};

TEST_P(FileFaults, EndAsTheyMustAndLoseNothing) {
  const FileFaultRow& row = GetParam();
  if (row.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root";
  ScratchDirectory dir;
  if (row.arrange) row.arrange();
  int lock = -1;
  if (row.lockedByAnotherForm) {
    lock = open(kFile, O_WRONLY);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  }
  const ProgramRunResult run = RunProgram(
      {.binary = APPLYFORM_BINARY, .keys = row.keys, .prepare = row.prepare, .unprivileged = row.unprivileged});
  if (lock >= 0) close(lock);
  if (run.status == kPreparationFailed) GTEST_SKIP() << "the system cannot give this case (no mount namespace?)";

  EXPECT_EQ(run.status, row.status);
  EXPECT_EQ(run.output, *row.line ? std::string(row.line) + "\n" : "");
  EXPECT_EQ(run.error, *row.note ? "applyform: " + std::string(row.note) + "\n" : "");
  if (row.app == kCompleteFile) {
    EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(kAnswers));
  } else if (row.app == kNotARegularFile) {
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(kFile)));
  } else if (row.app != kUnseen) {
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(kFile)));
    std::error_code ignored;  // a write-only file, for a test not run as root
    fs::permissions(kFile, fs::perms::owner_read, fs::perm_options::add, ignored);
    EXPECT_EQ(ReadWholeFile(kFile), row.app);
  }
  if (row.bak) {
    EXPECT_EQ(ReadWholeFile(kBackup), *row.bak);
  } else if (row.app != kUnseen) {
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(kBackup))) << "no backup is made";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(kBackupInTheMaking))) << "no half-made backup is left";
  if (row.check) row.check();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileFaults,
    ::testing::Values(
        // --- what the form writes ---
        FileFaultRow{"NewFile", nullptr, 0, "", "", kCompleteFile},
        FileFaultRow{"FinishedApplicationIsKept", [] { WriteWholeFile(kFile, kOld); }, 0, "", "", kCompleteFile,
                     kOld},
        FileFaultRow{"EmptyFileNeedsNoBackup", [] { WriteWholeFile(kFile, ""); }, 0, "", "", kCompleteFile},
        FileFaultRow{"OlderBackupIsReplaced",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       WriteWholeFile(kBackup, "the oldest application\r\n");
                     },
                     0, "", "", kCompleteFile, kOld},
        // The new file may be written where the backup's could not; one that
        // is empty needs no backup, so it runs as it always did.
        FileFaultRow{"EmptyFileInAFolderTheUserCannotWrite",
                     [] {
                       WriteWholeFile(kFile, "");
                       chmod(kFile, 0666);
                       chmod(".", 0555);
                     },
                     0, "", "", kCompleteFile, std::nullopt, nullptr, true},
        // A break at the first question, as right after starting by mistake.
        FileFaultRow{"CtrlCAtOnceKeepsTheBackup", [] { WriteWholeFile(kFile, kOld); }, 255, "", "", "", kOld,
                     nullptr, false, nullptr, "\x03"},
        FileFaultRow{"BackupIsAPrivateAsTheApplication",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       chmod(kFile, 0600);
                     },
                     0, "", "", kCompleteFile, kOld, nullptr, false,
                     [] { EXPECT_EQ(fs::status(kBackup).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write); }},

        // A second name of a file elsewhere: that file keeps its content,
        // the form writes a fresh file of its own (the old content backed up).
        FileFaultRow{"HardLinkToAFileWithContent", [] { HardLinkFromElsewhere(kOld); }, 0, "", "", kCompleteFile,
                     kOld, nullptr, false, [] { ExpectOwnFileAndOtherUntouched(kOld); }},
        FileFaultRow{"HardLinkToAnEmptyFile", [] { HardLinkFromElsewhere(""); }, 0, "", "", kCompleteFile,
                     std::nullopt, nullptr, false, [] { ExpectOwnFileAndOtherUntouched(""); }},
        FileFaultRow{"HardLinkKeepsThePermissionBits",
                     [] {
                       HardLinkFromElsewhere(kOld);
                       chmod(kFile, 0640);
                     },
                     0, "", "", kCompleteFile, kOld, nullptr, false,
                     [] {
                       EXPECT_EQ(fs::status(kFile).permissions() & fs::perms::all,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
                     }},
        // The largest application is backed up; anything larger is no
        // application of the form's and is left alone.
        FileFaultRow{"LargestApplicationIsBackedUp", [] { WriteWholeFile(kFile, Repeat("x", 64 * 1024)); }, 0, "",
                     "", kCompleteFile, Repeat("x", 64 * 1024)},
        FileFaultRow{"LargerThanAnyApplication", [] { WriteWholeFile(kFile, Repeat("x", 64 * 1024 + 1)); }, 5,
                     "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Larger than any application (over 64 KiB)",
                     Repeat("x", 64 * 1024 + 1)},
        FileFaultRow{"SparseFileOfFourGigabytes", MakeSparseFile, 5, "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Larger than any application (over 64 KiB)", kUnseen, std::nullopt,
                     nullptr, false,
                     [] {
                       EXPECT_EQ(fs::file_size(kFile), kSparseSize) << "neither emptied nor cut";
                       EXPECT_FALSE(fs::exists(kBackup)) << "no copy of it";
                     }},

        // --- the application lost while the form writes it: never a success ---
        FileFaultRow{"FolderRemovedWhileTheFormRuns", [] { fs::create_directory("doomed"); }, 3,
                     "Runtime error 003 at 0000:01C4.", "cannot write WEXLNET.APP: Removed while the form wrote it",
                     kUnseen, std::nullopt, FormInDoomedFolder, false,
                     [] { EXPECT_FALSE(fs::exists("doomed")); }},
        FileFaultRow{"FileRemovedWhileTheFormRuns", nullptr, 3, "Runtime error 003 at 0000:01C4.",
                     "cannot write WEXLNET.APP: Removed while the form wrote it", kUnseen, std::nullopt,
                     OnceTheFileExists([] { fs::remove(kFile); }), false,
                     [] { EXPECT_FALSE(fs::exists(kFile)); }},
        FileFaultRow{"FileReplacedWhileTheFormRuns", nullptr, 3, "Runtime error 003 at 0000:0209.",
                     "cannot write WEXLNET.APP: Replaced by another file while the form wrote it", "another\r\n",
                     std::nullopt,
                     OnceTheFileExists([] {
                       fs::create_hard_link(kFile, "kept");  // the form's file keeps a name
                       WriteWholeFile("another", "another\r\n");
                       fs::rename("another", kFile);
                     }),
                     false, [] { EXPECT_EQ(ReadWholeFile("kept"), ExpectedFile(kAnswers)); }},

        // --- names that are not a regular file: refused before anything is drawn ---
        FileFaultRow{"ReadOnlyFile",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       chmod(kFile, 0444);
                     },
                     5, "Runtime error 005 at 0000:00A3.", "cannot create WEXLNET.APP: Permission denied", kOld,
                     std::nullopt, nullptr, true},
        FileFaultRow{"WriteOnlyFileCannotBeBackedUp",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       chmod(kFile, 0222);
                     },
                     5, "Runtime error 005 at 0000:00A3.",
                     "cannot back up WEXLNET.APP as WEXLNET.BAK: Permission denied", kOld, std::nullopt, nullptr,
                     true},
        FileFaultRow{"Directory", [] { fs::create_directory(kFile); }, 5, "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Is a directory", kNotARegularFile},
        // Decided without opening it: a FIFO with no reader would block the
        // open forever, one with a reader would feed another program.
        FileFaultRow{"Fifo", [] { ASSERT_EQ(mkfifo(kFile, 0666), 0); }, 5, "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Is a FIFO", kNotARegularFile, std::nullopt,
                     nullptr, false, [] { EXPECT_TRUE(fs::is_fifo(kFile)); }},
        FileFaultRow{"Socket", [] { MakeSocket(kFile); }, 5, "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Is a socket", kNotARegularFile},
        FileFaultRow{"CharacterDevice", [] { ASSERT_EQ(mknod(kFile, S_IFCHR | 0666, makedev(1, 3)), 0); }, 5,
                     "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Is a character device", kNotARegularFile,
                     std::nullopt, nullptr, false, nullptr, TypeAnswers(kAnswers) + "x", true},
        // Links are never followed, and the backup neither follows nor moves one.
        FileFaultRow{"SymlinkToAFile",
                     [] {
                       WriteWholeFile("elsewhere.txt", kOld);
                       fs::create_symlink("elsewhere.txt", kFile);
                     },
                     5, "Runtime error 005 at 0000:00A3.", "cannot create WEXLNET.APP: Is a symbolic link",
                     kNotARegularFile, std::nullopt, nullptr, false,
                     [] {
                       EXPECT_TRUE(IsSymlink(kFile));
                       EXPECT_EQ(ReadWholeFile("elsewhere.txt"), kOld);
                     }},
        FileFaultRow{"DanglingSymlink", [] { fs::create_symlink("made-elsewhere.txt", kFile); }, 5,
                     "Runtime error 005 at 0000:00A3.", "cannot create WEXLNET.APP: Is a symbolic link",
                     kNotARegularFile, std::nullopt, nullptr, false,
                     [] { EXPECT_FALSE(fs::exists("made-elsewhere.txt")) << "no file is created through it"; }},
        FileFaultRow{"SymlinkToADevice", [] { fs::create_symlink("/dev/full", kFile); }, 5,
                     "Runtime error 005 at 0000:00A3.", "cannot create WEXLNET.APP: Is a symbolic link",
                     kNotARegularFile},
        FileFaultRow{"LockedByAnotherForm", [] { WriteWholeFile(kFile, kOld); }, 5,
                     "Runtime error 005 at 0000:00A3.",
                     "cannot create WEXLNET.APP: Locked (another applyform is writing it)", kOld,
                     std::nullopt, nullptr, false, nullptr, TypeAnswers(kAnswers) + "x", false, true},

        // --- the backup cannot be made: the application stays as it was ---
        FileFaultRow{"BackupNameIsADirectory",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       fs::create_directory(kBackup);
                     },
                     5, "Runtime error 005 at 0000:00A3.",
                     "cannot back up WEXLNET.APP as WEXLNET.BAK: Is a directory", kOld, std::nullopt, nullptr, false,
                     [] { EXPECT_TRUE(fs::is_directory(kBackup)); }},
        FileFaultRow{"BackupNameIsASymlink",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       WriteWholeFile("target.txt", "not to be touched\r\n");
                       fs::create_symlink("target.txt", kBackup);
                     },
                     0, "", "", kCompleteFile, kOld, nullptr, false,
                     [] {
                       EXPECT_FALSE(IsSymlink(kBackup)) << "the link itself is replaced";
                       EXPECT_EQ(ReadWholeFile("target.txt"), "not to be touched\r\n");
                     }},
        FileFaultRow{"BackupInAFolderTheUserCannotWrite",
                     [] {
                       WriteWholeFile(kFile, kOld);
                       chmod(kFile, 0666);
                       chmod(".", 0555);
                     },
                     5, "Runtime error 005 at 0000:00A3.",
                     "cannot back up WEXLNET.APP as WEXLNET.BAK: Permission denied", kOld, std::nullopt, nullptr,
                     true},
        FileFaultRow{"BackupOverTheFileSizeLimit", [] { WriteWholeFile(kFile, Repeat("x", 2000)); }, 101,
                     "Runtime error 101 at 0000:00A3.", "cannot back up WEXLNET.APP as WEXLNET.BAK: File too large",
                     Repeat("x", 2000), std::nullopt, FileSizeLimit(1000)},
        FileFaultRow{"NoDescriptorForTheBackup", [] { WriteWholeFile(kFile, kOld); }, 4,
                     "Runtime error 004 at 0000:00A3.",
                     "cannot back up WEXLNET.APP as WEXLNET.BAK: Too many open files", kOld, std::nullopt,
                     OneDescriptorLeft},

        // --- the rows of before, with their plain lines ---
        FileFaultRow{"CurrentFolderGone", nullptr, 3, "Runtime error 003 at 0000:00A3.",
                     "cannot create WEXLNET.APP: No such file or directory", kUnseen, std::nullopt,
                     CurrentFolderGone},
        FileFaultRow{"DiskFull", nullptr, 101, "Runtime error 101 at 0000:01C4.",
                     "cannot write WEXLNET.APP: No space left on device", kUnseen, std::nullopt, MountFullDiskHere},
        FileFaultRow{"ShortWrite", nullptr, 101, "Runtime error 101 at 0000:01C4.",
                     "cannot write WEXLNET.APP: No space left on device", ExpectedFile(kAnswers).substr(0, 200),
                     std::nullopt, FileSizeLimit(200)},
        FileFaultRow{"NothingWrittenAtTheLimit", nullptr, 101, "Runtime error 101 at 0000:01C4.",
                     "cannot write WEXLNET.APP: File too large", ExpectedFile(kAnswers).substr(0, 128),
                     std::nullopt, FileSizeLimit(128)},
        FileFaultRow{"ShortWriteAtClose", nullptr, 101, "Runtime error 101 at 0000:0209.",
                     "cannot write WEXLNET.APP: No space left on device",
                     ExpectedFile(kAnswers).substr(0, ExpectedFile(kAnswers).size() - 10), std::nullopt,
                     FileSizeLimit(ExpectedFile(kAnswers).size() - 10)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- two forms, and a form started twice ---

// A form that keeps waiting for keys until it is given the rest.
class RunningForm {
 public:
  RunningForm() {
    int keys[2];
    if (pipe(keys) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      dup2(keys[0], 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      close(keys[0]);
      close(keys[1]);
      execl(APPLYFORM_BINARY, "applyform", static_cast<char*>(nullptr));
      _exit(122);
    }
    close(keys[0]);
    keys_ = keys[1];
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  int End() {
    close(keys_);
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
};

TEST(TwoForms, TheSecondStopsAtOnceAndTheFirstFinishesWhole) {
  ScratchDirectory dir;
  WriteWholeFile(kFile, kOld);
  RunningForm first;
  const std::vector<std::string> ten(4, "abcdefghij");
  first.Type(TypeAnswers(ten));
  // Four answers of ten: the first block is on the disk.
  ASSERT_TRUE(test_support::WaitUntil([] { return fs::exists(kFile) && fs::file_size(kFile) == 128; }));

  const ProgramRunResult second = RunProgram({.binary = APPLYFORM_BINARY, .keys = TypeAnswers(kAnswers) + "x"});
  EXPECT_EQ(second.status, 5);
  EXPECT_EQ(second.output, "Runtime error 005 at 0000:00A3.\n");
  EXPECT_EQ(second.error, "applyform: cannot create WEXLNET.APP: Locked (another applyform is writing it)\n");
  EXPECT_EQ(ReadWholeFile(kFile).size(), 128u) << "the first form's file is untouched";
  EXPECT_EQ(ReadWholeFile(kBackup), kOld) << "and so is its backup";

  std::vector<std::string> answers = ten;
  for (int i = 4; i < 15; ++i) answers.push_back("first form " + std::to_string(i));
  first.Type(TypeAnswers(std::vector<std::string>(answers.begin() + 4, answers.end())) + "x");
  EXPECT_EQ(first.End(), 0);
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(answers)) << "one form's lines only, none split";
  EXPECT_EQ(ReadWholeFile(kBackup), kOld);
}

TEST(FormStartedTwice, KeepsTheFirstApplicationInTheBackup) {
  ScratchDirectory dir;
  std::vector<std::string> second = kAnswers;
  second[0] = "Second Board";
  EXPECT_EQ(RunProgram({.binary = APPLYFORM_BINARY, .keys = TypeAnswers(kAnswers) + "x"}).status, 0);
  EXPECT_EQ(RunProgram({.binary = APPLYFORM_BINARY, .keys = TypeAnswers(second) + "x"}).status, 0);
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(second));
  EXPECT_EQ(ReadWholeFile(kBackup), ExpectedFile(kAnswers));
}

// --- closed standard streams ---

// A closed standard output is held on /dev/null, so WEXLNET.APP never
// takes descriptor 1 and no line meant for standard output reaches it.
TEST(ClosedStandardStreams, TheFileNeverTakesTheirPlace) {
  struct Case {
    const char* name;
    Stream input, output, error;
    std::function<void()> arrange;
    int status;
    const char* error_;
  };
  const Case cases[] = {
      {"OutputClosed", Stream::File, Stream::Closed, Stream::File, nullptr, 0, ""},
      {"OutputClosedAndALink", Stream::File, Stream::Closed, Stream::File,
       [] { fs::create_symlink("elsewhere.txt", kFile); }, 5,
       "applyform: cannot create WEXLNET.APP: Is a symbolic link\n"},
      {"AllButInputClosed", Stream::File, Stream::Closed, Stream::Closed, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    if (c.arrange) c.arrange();
    const ProgramRunResult run = RunProgram({.binary = APPLYFORM_BINARY,
                                             .keys = TypeAnswers(kAnswers) + "x",
                                             .input = c.input,
                                             .output = c.output,
                                             .error = c.error});
    EXPECT_EQ(run.status, c.status);
    if (c.error == Stream::File) {
      EXPECT_EQ(run.error, c.error_);
    }
    if (c.status == 0) {
      EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(kAnswers));
    }
  }
  // No keys can come: the end of input is a break, and nothing hangs.
  ScratchDirectory dir;
  WriteWholeFile(kFile, kOld);
  const ProgramRunResult run = RunProgram({.binary = APPLYFORM_BINARY, .input = Stream::Closed});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(ReadWholeFile(kBackup), kOld);
}

// --- standard output a pipe no one reads (`applyform | true`) ---

// The failure's status and its plain line do not depend on where standard
// output goes: the line meant for it is lost, and standard error says so.
TEST(OutputToAPipeNoOneReads, AFailureKeepsItsStatusAndItsReason) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string keys;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {"CannotCreate", [] { fs::create_directory(kFile); }, TypeAnswers(kAnswers) + "x", 5,
       "applyform: cannot create WEXLNET.APP: Is a directory\napplyform: write error: Broken pipe\n"},
      {"CtrlC", nullptr, "\x03", 255, ""},  // "^C" goes to the screen
      {"Completed", nullptr, TypeAnswers(kAnswers) + "x", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    if (c.arrange) c.arrange();
    const ProgramRunResult run =
        RunProgram({.binary = APPLYFORM_BINARY, .keys = c.keys, .output = Stream::PipeNoOneReads});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error, c.error);
  }
}

// --- a full disk, where the line lands on the screen ---

TEST(FullDisk, TheLineStandsAtTheCursorOverTheForm) {
  ScratchDirectory dir;
  const std::vector<std::string> tenEach(15, "0123456789");
  const FormOutcome run = RunFormInChild({TypeAnswers(tenEach) + "x"}, MountFullDiskHere);
  if (run.exitCode == -2) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(run.exitCode, 101);
  // The first block goes out inside the third answer line; Enter left the cursor on row 10.
  EXPECT_EQ(TextFrom(run.display, 1, 10, 31), "Runtime error 101 at 0000:01C4.");
}

}  // namespace
}  // namespace applyform_test
