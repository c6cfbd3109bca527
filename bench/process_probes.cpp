/*
 * Starts programs on pseudo-terminals, times their output by the steady clock and reads their CPU
 * use and peak memory from /proc. Spawn hands back a child with the master end of its terminal,
 * ReadUntil collects what it prints up to a marker, and End stops and reaps it and closes the
 * master, so a run takes them in that order. ProbeReaderProcess times the reader first, because
 * the frame captured in its first run is the file cat then replays. FirstFrameMs also plays the
 * terminal's part and answers the queries it sees.
 */
#include "bench/process_probes.h"
#include "tools/proc/proc_files.h"
#include "tools/proc/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace bench {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::string_view kFrameEnd = "\x1b[?2026l";  // the end of a synchronized frame

struct Child {
  pid_t pid = -1;
  int master = -1;
};

// The program on a new pseudo-terminal of 80x25, its session leader with the
// terminal as its controlling one, through posix_spawn: its vfork-like clone
// copies none of the benchmark's pages, whose copy (and its teardown at the
// exec) a fork would add to every start timed. `spawned` (when not null)
// gets the steady clock's time just before the spawn.
Child Spawn(const std::vector<std::string>& argv, const char* directory = nullptr,
            SteadyClock::time_point* spawned = nullptr) {
  Child child;
  const proc::PseudoTerminal terminal = proc::OpenPseudoTerminal(25, 80);
  if (!terminal) return child;
  child.master = terminal.master;
  char name[128];
  if (ttyname_r(terminal.slave, name, sizeof name) != 0) name[0] = 0;
  close(terminal.slave);  // the child opens it by name, which makes it its controlling terminal
  // Keeps the master out of the spawned program: a copy held there would keep the terminal open
  // after End closes ours.
  fcntl(child.master, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    // Both variables are dropped, so the colour support a program detects does not depend on the
    // terminal the benchmark was started from.
    const std::string_view entry(*e);
    if (!entry.starts_with("TERM=") && !entry.starts_with("COLORTERM=")) environment.emplace_back(entry);
  }
  environment.emplace_back("TERM=xterm-256color");
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These pointers lead into the strings of `environment`, which must not change from here until
  // the spawn.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  // The new session is made before the file actions run, so the open of descriptor 0 is done by a
  // session leader that has no terminal yet.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, name, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  // The directory changes before the exec, so a relative argv[0] would be looked up from
  // `directory`, not from the caller's.
  if (directory != nullptr) posix_spawn_file_actions_addchdir_np(&actions, directory);
  if (spawned != nullptr) *spawned = SteadyClock::now();
  if (posix_spawn(&child.pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return child;
}

// Reads until `until` appears (or `timeout` passes); returns the bytes.
std::string ReadUntil(int fd, std::string_view until, std::chrono::milliseconds timeout, bool& found) {
  std::string got;
  found = false;
  const auto end = SteadyClock::now() + timeout;
  char chunk[4096];
  while (SteadyClock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
    // The cast cuts fractions, so one is added: with 0.4 ms left, poll waits 1 ms instead of
    // spinning on a timeout of 0.
    if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // On Linux the master reads as an error (EIO) once the last slave descriptor closes, so a
    // program that exits ends the wait early.
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
    // Searches all bytes so far, as the marker may be split between two reads. An empty `until`
    // never matches, which is how Drain reads for its whole time.
    if (!until.empty() && got.find(until) != std::string::npos) {
      found = true;
      break;
    }
  }
  return got;
}

void Drain(int fd, std::chrono::milliseconds forTime) {
  bool ignored;
  ReadUntil(fd, {}, forTime, ignored);
}

void End(Child& child) {
  if (child.pid > 0) {
    kill(child.pid, SIGTERM);
    // Reading on while the child shuts down keeps it from blocking on a full terminal before it
    // can act on SIGTERM.
    Drain(child.master, std::chrono::milliseconds(50));
    int status = 0;
    // 0 means it is still running: only then is it killed, and the second waitpid blocks until it
    // is reaped.
    if (waitpid(child.pid, &status, WNOHANG) == 0) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
    }
  }
  if (child.master >= 0) close(child.master);
  child = Child{};
}

// utime + stime in milliseconds, from /proc/<pid>/stat.
double CpuMs(pid_t pid) {
  const std::string utime = proc::StatField(pid, 14), stime = proc::StatField(pid, 15);
  if (utime.empty() || stime.empty()) return -1;
  // At the usual 100 ticks a second, 3 ticks give 30 ms and less than one tick shows as 0;
  // RuntimeMs has the finer figure.
  return 1000.0 * static_cast<double>(std::stoull(utime) + std::stoull(stime)) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RuntimeMs(pid_t pid) {
  const long long ns = proc::FirstNumber(pid, "schedstat");
  return ns < 0 ? -1 : static_cast<double>(ns) / 1e6;
}

long PeakKb(pid_t pid) { return static_cast<long>(proc::Field(pid, "status", "VmHWM")); }

double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  return v[v.size() / 2];
}

}  // namespace

ProcessFigures ProbeReaderProcess(const std::string& readerPath, int runs) {
  ProcessFigures f;
  if (access(readerPath.c_str(), X_OK) != 0) {
    f.note = readerPath + " not built";
    return f;
  }
  std::vector<double> readerMs, catMs;
  std::string firstFrame;
  for (int run = 0; run < runs; ++run) {
    // Taken before Spawn, so opening the terminal and building the environment count too, here and
    // in the cat loop alike.
    const auto t0 = SteadyClock::now();
    Child reader = Spawn({readerPath});
    bool found = false;
    std::string got = ReadUntil(reader.master, kFrameEnd, std::chrono::seconds(5), found);
    const auto t1 = SteadyClock::now();
    if (!found) {
      f.note = "the reader sent no complete frame within 5 s";
      End(reader);
      return f;
    }
    readerMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (run == 0) {
      // Cut just after the marker: cat's output must still contain it, or the wait below would run
      // to its timeout.
      firstFrame = got.substr(0, got.find(kFrameEnd) + kFrameEnd.size());
      // The wait for a key: nothing more to draw, no CPU to use.
      Drain(reader.master, std::chrono::milliseconds(100));
      const double cpu0 = CpuMs(reader.pid), run0 = RuntimeMs(reader.pid);
      Drain(reader.master, std::chrono::seconds(2));
      f.idleCpuMs = CpuMs(reader.pid) - cpu0;
      f.idleCpuRuntimeMs = RuntimeMs(reader.pid) - run0;
      // Must come before End, since the /proc entry is gone once the child is reaped.
      f.readerPeakKb = PeakKb(reader.pid);
    }
    End(reader);
  }
  f.firstFrameBytes = firstFrame.size();

  const std::string file = (std::filesystem::temp_directory_path() /
                            ("terminal-bench-frame-" + std::to_string(getpid()))).string();
  {
    // The inner scope closes the stream, so the whole frame is in the file before cat opens it.
    std::ofstream out(file, std::ios::binary);
    out << firstFrame;
  }
  for (int run = 0; run < runs; ++run) {
    const auto t0 = SteadyClock::now();
    Child cat = Spawn({"/bin/cat", file});
    bool found = false;
    ReadUntil(cat.master, kFrameEnd, std::chrono::seconds(5), found);
    const auto t1 = SteadyClock::now();
    // A cat run without the marker is left out of the median, while a reader run without it ends
    // the whole probe.
    if (found) catMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    End(cat);
  }
  std::remove(file.c_str());
  f.readerFirstFrameMs = MedianOf(readerMs);
  f.catFirstFrameMs = MedianOf(catMs);
  f.ok = !catMs.empty();
  if (!f.ok) f.note = "cat of the first frame did not finish";
  return f;
}

namespace {

std::string ColourReplies() {
  std::string replies = "\x1b]10;rgb:c0c0/c0c0/c0c0\x1b\\\x1b]11;rgb:1010/1010/1010\x1b\\";
  for (int i = 0; i < 16; ++i) {
    // Equal steps of grey, so all sixteen colours differ: 0 gives 0000, 10 gives aaaa, 15 gives
    // ffff.
    const int level = 0x1111 * i;
    char reply[48];
    std::snprintf(reply, sizeof reply, "\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\", i, level, level, level);
    replies += reply;
  }
  return replies;
}

}  // namespace

double FirstFrameMs(const std::string& programPath, bool answersColours, int runs) {
  if (access(programPath.c_str(), X_OK) != 0) return -1;
  // mkdtemp replaces the X's in place, so afterwards `scratch` holds the real name.
  std::string scratch = (std::filesystem::temp_directory_path() / "terminal-bench-first-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) return -1;
  // The Device Attributes reply goes last, so a program that takes it as the end of the answers
  // has the colours by then.
  const std::string replies = (answersColours ? ColourReplies() : std::string()) + "\x1b[?62;22c";
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    SteadyClock::time_point t0;
    Child child = Spawn({programPath}, scratch.c_str(), &t0);
    if (child.pid < 0) break;
    // Answers once the queries are out (the last colour query or Device
    // Attributes), as a terminal would, then waits for the frame's end.
    std::string got;
    bool answered = false, found = false;
    const auto end = t0 + std::chrono::seconds(5);
    char chunk[4096];
    while (!found && SteadyClock::now() < end) {
      pollfd p{child.master, POLLIN, 0};
      // The short wait brings the loop back to its five-second limit even when the program prints
      // nothing.
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(child.master, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
      if (!answered && (got.find("\x1b[c") != std::string::npos || got.find("\x1b]4;15;?") != std::string::npos)) {
        answered = write(child.master, replies.data(), replies.size()) == static_cast<ssize_t>(replies.size());
      }
      // The first thing the user sees: a frame, or the fade of their own
      // screen starting.
      found = got.find(kFrameEnd) != std::string::npos || got.find("\x1b]11;rgb:") != std::string::npos;
    }
    // Counted from just before the spawn, so unlike in ProbeReaderProcess the terminal's setup is
    // not included.
    if (found) times.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
    End(child);
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  // Runs that showed nothing are left out; -1 means that no run gave a time.
  return times.empty() ? -1 : MedianOf(times);
}

}  // namespace bench
