// The door's figures: the reader tour and the form in ANSI-BBS against
// ncurses at its best on a PC-ANSI terminal, what the stream holds (no UTF-8, no
// queries), how soon a started door shows its first frame, and how soon
// a burst of keys on a 38,400 bit/s link ends on its screen.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ncurses_ansi.h"
#include "console/cp437.h"
#include "bench/peer_frames.h"
#include "bench/workloads.h"
#include "reader/run_reader.h"
#include "terminal/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Capture final : console::terminal::ByteSink {
  void Write(const char* bytes, std::size_t count) override { stream.append(bytes, count); }
  std::string stream;
};

// A workload's frames through our ANSI-BBS mode.
std::string OursInAnsiBbs(const std::vector<console::Display>& frames) {
  Capture capture;
  console::terminal::Renderer renderer(capture, console::terminal::ColourMode::Ansi16);
  renderer.SetAnsiBbs();
  for (const console::Display& frame : frames) renderer.Frame(frame);
  return capture.stream;
}

std::uint64_t NcursesBytes(const char* term, const std::vector<console::Display>& frames) {
  bench::NcursesAnsi peer(term, console::kRows, console::kColumns);
  if (!peer.ok()) return 0;
  std::uint64_t bytes = 0;
  for (const bench::PeerFrame& frame : bench::PeerFrames(frames, console::terminal::ColourMode::Ansi16)) {
    peer.Prepare(frame);
    peer.Frame();
    bytes += peer.Drain(nullptr);
  }
  return bytes;
}

// Queries a terminal would answer: DA (ESC [ c, ESC [ > c), DSR (ESC [ n),
// and any OSC or DCS string.
int Queries(const std::string& stream) {
  int count = 0;
  for (std::size_t at = 0; at + 1 < stream.size(); ++at) {
    if (stream[at] != '\x1b') continue;
    if (stream[at + 1] == ']' || stream[at + 1] == 'P') {
      ++count;
      continue;
    }
    if (stream[at + 1] != '[') continue;
    std::size_t end = at + 2;
    while (end < stream.size() && static_cast<unsigned char>(stream[end]) < 0x40) ++end;
    if (end < stream.size() && (stream[end] == 'c' || stream[end] == 'n')) ++count;
  }
  return count;
}

// Glyphs that went out as more than one byte: a UTF-8 lead byte (C2h-F4h)
// right before as many continuation bytes as it announces, where the
// frame wrote a glyph of the code page whose UTF-8 form that is.
int Utf8Glyphs(const std::string& stream) {
  int count = 0;
  for (int glyph = 0x80; glyph < 0x100; ++glyph) {
    char utf8[4];
    const std::string form(utf8, console::Cp437ToUtf8(static_cast<std::uint8_t>(glyph), utf8));
    for (std::size_t at = stream.find(form); at != std::string::npos; at = stream.find(form, at + 1)) ++count;
  }
  return count;
}

struct Door {
  int caller = -1;
  pid_t pid = -1;
  ~Door() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (caller >= 0) close(caller);
  }
};

void StartDoor(Door& door, const std::string& directory) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  door.caller = pair[0];
  const int handle = fcntl(pair[1], F_DUPFD, 3);  // without close-on-exec
  close(pair[1]);
  const std::string path = directory + "/DOOR32.SYS";
  std::ofstream(path) << "2\r\n" << handle << "\r\n38400\r\nBench\r\n1\r\nA\r\na\r\n50\r\n30\r\n1\r\n1\r\n";
  door.pid = fork();
  if (door.pid == 0) {
    execl(READER_BINARY, READER_BINARY, "--door", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(handle);
}

// Reads what comes until `quietMs` pass without a byte or `until` (all of
// it when `bitsPerSecond` is 0, else no faster than the link); returns
// the bytes and the time of the last.
std::size_t Relay(int fd, int quietMs, long bitsPerSecond, Clock::time_point& last,
                  Clock::time_point until = Clock::time_point::max()) {
  std::size_t total = 0;
  double budget = 0;
  Clock::time_point before = Clock::now();
  for (;;) {
    if (Clock::now() >= until) return total;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) return total;
    std::size_t most = 65536;
    if (bitsPerSecond > 0) {
      const Clock::time_point now = Clock::now();
      budget = std::min(budget + std::chrono::duration<double>(now - before).count() * bitsPerSecond / 10.0,
                        bitsPerSecond / 100.0);
      before = now;
      if (budget < 1) {
        poll(nullptr, 0, 2);
        continue;
      }
      most = static_cast<std::size_t>(budget);
    }
    char bytes[65536];
    const ssize_t got = recv(fd, bytes, most, 0);
    if (got <= 0) return total;
    budget -= static_cast<double>(got);
    total += static_cast<std::size_t>(got);
    last = Clock::now();
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/door-bench-XXXXXX";
  const std::string directory = mkdtemp(pattern);

  for (const bench::Recording& workload : {bench::RecordReaderTour(), bench::RecordForm()}) {
    const std::string ours = OursInAnsiBbs(workload.frames);
    const std::uint64_t ansi = NcursesBytes("ansi", workload.frames), pcansi = NcursesBytes("pcansi", workload.frames);
    const std::uint64_t best = std::min(ansi == 0 ? pcansi : ansi, pcansi == 0 ? ansi : pcansi);
    std::printf("%s (%zu frames) in ANSI-BBS: %zu bytes; ncurses ansi %llu, pcansi %llu; ours / best %.2f\n",
                workload.workload.c_str(), workload.frames.size(), ours.size(), static_cast<unsigned long long>(ansi),
                static_cast<unsigned long long>(pcansi), best > 0 ? static_cast<double>(ours.size()) / best : 0.0);
    std::printf("%s: glyphs sent as UTF-8: %d; queries: %d\n", workload.workload.c_str(), Utf8Glyphs(ours),
                Queries(ours));
  }

  // The first frame: from the fork to its last byte (the title is one frame).
  std::vector<double> firstFrame;
  for (int run = 0; run < 15; ++run) {
    Door door;
    const Clock::time_point start = Clock::now();
    StartDoor(door, directory);
    Clock::time_point last = start;
    Relay(door.caller, 50, 0, last);
    firstFrame.push_back(std::chrono::duration<double, std::milli>(last - start).count());
  }
  std::printf("first frame: %.1f ms after the door starts (median of %zu)\n", Median(firstFrame), firstFrame.size());

  // A burst at 38,400 bit/s: thirty keys 15 ms apart scrolling an article.
  std::vector<double> ratios;
  for (int run = 0; run < 5; ++run) {
    Door door;
    StartDoor(door, directory);
    Clock::time_point last;
    const std::string open = "\x1b[C\r\n\x1b[B\x1b[B\x1b[B\r\n";  // the third Articles entry
    send(door.caller, open.data(), open.size(), MSG_NOSIGNAL);
    Relay(door.caller, 300, 0, last);
    Clock::time_point lastKey;
    for (int key = 0; key < 30; ++key) {
      const char* wire = key < 20 ? "\x1b[B" : key < 26 ? "\x1b[A" : "\x1b[U";
      send(door.caller, wire, 3, MSG_NOSIGNAL);
      lastKey = Clock::now();
      const Clock::time_point next = key < 29 ? lastKey + std::chrono::milliseconds(15) : Clock::time_point::max();
      Relay(door.caller, 300, 38400, last, next);
    }
    // The final screen's own changes: from the screen before the burst.
    const std::string keys("\0\x4d\r\0\x50\0\x50\0\x50\r", 10);
    std::string burst;
    for (int key = 0; key < 30; ++key) burst += std::string(key < 20 ? "\0\x50" : key < 26 ? "\0\x48" : "\0\x51", 2);
    const console::ScriptedRun before = console::RunScripted(reader::RunReader, keys);
    const console::ScriptedRun after = console::RunScripted(reader::RunReader, keys + burst);
    Capture capture;
    console::terminal::Renderer renderer(capture, console::terminal::ColourMode::Ansi16);
    renderer.SetAnsiBbs();
    renderer.Frame(before.display);
    const std::size_t start = capture.stream.size();
    renderer.Frame(after.display);
    const double ownMs = static_cast<double>(capture.stream.size() - start) * 10 / 38400 * 1000;
    const double tookMs = std::chrono::duration<double, std::milli>(last - lastKey).count();
    ratios.push_back(tookMs / ownMs);
    if (run == 0)
      std::printf("38,400 bit/s burst: last key to final screen %.0f ms, its own changes %zu bytes = %.0f ms\n", tookMs,
                  capture.stream.size() - start, ownMs);
  }
  std::printf("38,400 bit/s burst: last key to final screen / its own changes' time: %.2fx (median of %zu)\n",
              Median(ratios), ratios.size());
  return 0;
}
