/*
 * Feeds recorded files to terminal emulators and charges each one with the CPU time its own
 * process used. For tmux and xterm, each feed gets a fresh server or window whose shell waits for
 * a go file. The code lets the process settle, reads its runtime, creates the go file, waits for
 * the done file, lets it settle again and takes the difference. The xterm.js run leaves the timing
 * to a node script and picks the figures out of its output. In the results, -1 marks a file
 * without a figure.
 */
#include "bench/emulator_probes.h"
#include "tools/proc/proc_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::int64_t RuntimeNs(pid_t pid) { return proc::FirstNumber(pid, "schedstat"); }

// Waits until `pid` has used no CPU for 100 ms (or `limit` passed).
std::int64_t SettledRuntime(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::int64_t last = RuntimeNs(pid);
  // Two equal readings 100 ms apart count as settled, so even an idle process costs one sleep. At
  // the limit the latest reading is returned, with no sign that the process was still busy.
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    const std::int64_t now = RuntimeNs(pid);
    if (now == last) return now;
    last = now;
  }
  return last;
}

// Only the file's existence matters, not its content. The 5 ms polling does not blur the figures,
// since they are CPU time of another process and not elapsed time.
bool WaitFor(const fs::path& file, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

bool Have(const char* program) {
  // The name goes into the shell line unquoted, so pass a plain command name.
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The pane's or window's shell: waits for `go`, cats the stream, says so.
std::string GatedCat(const fs::path& go, const std::string& file, const fs::path& done) {
  // The paths go in unquoted, and MeasureTmux wraps the whole text in single quotes, so they must
  // hold no spaces, quotes or other shell characters. The last sleep keeps the pane or window
  // open, so that the emulator is still there for the second runtime reading.
  return "while [ ! -e " + go.string() + " ]; do sleep 0.02; done; cat " + file + "; touch " + done.string() +
         "; exec sleep 60";
}

fs::path ScratchDirectory() {
  std::string dir = (fs::temp_directory_path() / "terminal-bench-emulator-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string. An empty path means failure.
  if (mkdtemp(dir.data()) == nullptr) return {};
  return dir;
}

std::string Output(const std::string& command) {
  std::string out;
  // A failed popen gives the same empty string as a command that printed nothing.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

// Returns the child's pid, or -1 if fork failed, which Stop ignores. A program that cannot be
// started shows only as a child exiting with 127.
pid_t Launch(const std::vector<std::string>& argv, const char* display) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (display != nullptr) setenv("DISPLAY", display, 1);
    // The pointers refer to the strings in argv, which live until exec replaces the process;
    // execvp needs the null at the end.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    // _exit, not exit: the child must not run the parent's exit handlers or flush its copy of the
    // parent's stdio buffers.
    _exit(127);
  }
  return pid;
}

// Gives the child 50 waits of 10 ms, about half a second, to end on SIGTERM. SIGKILL cannot be
// caught, so the blocking waitpid after it collects the child.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

EmulatorRun MeasureTmux(const std::vector<std::string>& files, int rows, int columns, int repeats) {
  EmulatorRun run{"tmux", false, "", std::vector<std::int64_t>(files.size(), -1), {}};
  run.feeds.resize(files.size());
  if (!Have("tmux")) {
    run.note = "tmux not installed";
    return run;
  }
  const fs::path dir = ScratchDirectory();
  int session = 0;
  for (int repeat = 0; repeat < repeats; ++repeat)
    for (std::size_t i = 0; i < files.size(); ++i) {
      // A socket name of its own gives each feed its own server. The counter runs on across
      // repeats, so a feed never finds the go or done file of an earlier one.
      const std::string socket = "terminal-bench-" + std::to_string(getpid()) + "-" + std::to_string(session++);
      const fs::path go = dir / (socket + ".go"), done = dir / (socket + ".done");
      const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
      if (std::system((tmux + "new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
                       GatedCat(go, files[i], done) + "' 2>/dev/null")
                          .c_str()) != 0)
        continue;  // no server: this feed has no figure
      // The server is not our child, so tmux has to be asked for its pid. Empty output becomes 0
      // and the feed is skipped.
      const pid_t server = static_cast<pid_t>(std::atol(Output(tmux + "display -p '#{pid}' 2>/dev/null").c_str()));
      if (server > 0) {
        // Read once start-up work has died down, so that it stays out of the figure.
        const std::int64_t before = SettledRuntime(server, 2000ms);
        std::ofstream{go};
        if (WaitFor(done, 60000ms)) {
          // The done file only says that cat has written everything; the server may still be
          // working through it, so its runtime must settle again.
          const std::int64_t spent = SettledRuntime(server, 10000ms) - before;
          // Feeds of 5, 4 and 6 ms leave 4 ms here, while feeds keeps all three.
          if (run.cpuNs[i] < 0 || spent < run.cpuNs[i]) run.cpuNs[i] = spent;
          run.feeds[i].push_back(spent);
        }
      }
      // A server that has gone already has nothing left to stop.
      [[maybe_unused]] const int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());
    }
  fs::remove_all(dir);
  run.ok = true;
  // One file without a figure in any repeat makes the run not ok, but the other files keep theirs.
  for (std::int64_t ns : run.cpuNs) run.ok = run.ok && ns >= 0;
  if (!run.ok) run.note = "a stream did not finish in tmux";
  return run;
}

EmulatorRun MeasureXterm(const std::vector<std::string>& files, int rows, int columns, int repeats) {
  EmulatorRun run{"xterm", false, "", std::vector<std::int64_t>(files.size(), -1), {}};
  run.feeds.resize(files.size());
  if (!Have("xterm") || !Have("Xvfb")) {
    run.note = "xterm or Xvfb not installed";
    return run;
  }
  const fs::path dir = ScratchDirectory();
  // Gives a display from :90 to :589; pid 1234 gives 90 + 234, so :324.
  const std::string display = ":" + std::to_string(90 + getpid() % 500);
  const pid_t xvfb = Launch({"Xvfb", display, "-screen", "0", "2560x1600x24", "-nolisten", "tcp"}, nullptr);
  std::this_thread::sleep_for(500ms);
  int window = 0;
  for (int repeat = 0; repeat < repeats; ++repeat)
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string name = "w" + std::to_string(window++);
      const fs::path go = dir / (name + ".go"), done = dir / (name + ".done");
      // The pid is xterm's own. The shell and cat run as separate processes, so their CPU time is
      // not in the figure.
      const pid_t xterm = Launch({"xterm", "-geometry", std::to_string(columns) + "x" + std::to_string(rows),
                                  "-e", "sh", "-c", GatedCat(go, files[i], done)},
                                 display.c_str());
      const std::int64_t before = SettledRuntime(xterm, 5000ms);
      std::ofstream{go};
      if (before >= 0 && WaitFor(done, 60000ms)) {
        const std::int64_t spent = SettledRuntime(xterm, 10000ms) - before;
        if (run.cpuNs[i] < 0 || spent < run.cpuNs[i]) run.cpuNs[i] = spent;
        run.feeds[i].push_back(spent);
      }
      Stop(xterm);
    }
  // The X server has to outlive every window, so it stops last.
  Stop(xvfb);
  fs::remove_all(dir);
  run.ok = true;
  for (std::int64_t ns : run.cpuNs) run.ok = run.ok && ns >= 0;
  if (!run.ok) run.note = "xterm did not start or a stream did not finish";
  return run;
}

EmulatorRun MeasureXtermJs(const std::string& script, const std::vector<std::string>& files, int rows,
                           int columns, int repeats) {
  EmulatorRun run{"xterm.js", false, "", std::vector<std::int64_t>(files.size(), -1), {}};
  const fs::path modules = fs::path(script).parent_path() / "node_modules" / "@xterm" / "headless";
  if (!Have("node") || !fs::exists(modules)) {
    run.note = "node or @xterm/headless missing (npm ci in bench/)";
    return run;
  }
  // Single-threaded, so that the CPU counted is the parser's, not V8's
  // concurrent compiler and collector threads (which made it vary twofold).
  std::string command = "node --single-threaded " + script + " " + std::to_string(rows) + " " + std::to_string(columns) + " " +
                        std::to_string(repeats);
  for (const std::string& f : files) command += " " + f;
  const std::string out = Output(command + " 2>/dev/null");
  // Figures are matched to files by order alone: the first "cpu_ns": found belongs to the first
  // file, and so on. The key is 9 characters long, so the number starts at key + 9. If the output
  // ends early, the remaining files stay at -1 and the run is not ok.
  std::size_t at = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t key = out.find("\"cpu_ns\":", at);
    if (key == std::string::npos) break;
    run.cpuNs[i] = std::atoll(out.c_str() + key + 9);
    at = key + 9;
  }
  run.ok = true;
  for (std::int64_t ns : run.cpuNs) run.ok = run.ok && ns >= 0;
  if (!run.ok) run.note = "xterm.js gave no figure";
  return run;
}

}  // namespace bench
