#include "bench/renderer_runs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/byte_counter.h"
#include "bench/cpu_clock.h"
#include "bench/lower_bound.h"
#include "bench/naive_renderer.h"
#include "bench/ncurses_best.h"
#include "bench/ncurses_renderer.h"
#include "bench/peer_frames.h"
#include "bench/pipe_capture.h"
#include "bench/sequence_breakdown.h"
#include "bench/termbox_peer.h"
#include "bench/tickit_peer.h"
#include "bench/vterm_screen.h"
#include "terminal/renderer.h"

namespace bench {
namespace {

class StringSink final : public console::terminal::ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  std::string text;
};

std::unique_ptr<Peer> MakePeer(PeerId id, ColourMode mode, const RunOptions& o) {
  switch (id) {
    case PeerId::NcursesBest: return std::make_unique<NcursesBest>(mode, o.terminalRows, o.terminalColumns);
    case PeerId::Termbox:
      if (!TermboxPeer::Supports(mode)) return nullptr;
      return std::make_unique<TermboxPeer>(mode, o.terminalRows, o.terminalColumns);
    case PeerId::Tickit: break;
  }
  return std::make_unique<TickitPeer>(mode, o.terminalRows, o.terminalColumns);
}

PeerFigures RunPeer(const PeerKind& kind, const std::vector<PeerFrame>& frames, ColourMode mode,
                    const RunOptions& o) {
  PeerFigures p;
  p.id = kind.id;
  p.name = kind.name;
  std::vector<std::int64_t> times;
  times.reserve(frames.size() * static_cast<std::size_t>(o.repeats));
  for (int repeat = 0; repeat < o.repeats; ++repeat) {
    std::unique_ptr<Peer> peer = MakePeer(kind.id, mode, o);
    if (peer == nullptr || !peer->ok()) {
      p.note = peer == nullptr ? "no such colour mode" : "could not start";
      return p;
    }
    std::uint64_t bytes = 0;
    for (const PeerFrame& frame : frames) {
      peer->Prepare(frame);
      const std::int64_t t0 = ThreadCpuNs();
      peer->Frame();
      times.push_back(ThreadCpuNs() - t0);
      const std::uint64_t written = peer->Drain(repeat == 0 ? &p.stream : nullptr);
      if (repeat == 0 && &frame == &frames.front()) p.firstFrameBytes = written;
      bytes += written;
    }
    if (repeat == 0) p.bytes = bytes;
  }
  p.measured = true;
  p.cpuNsMean = NetMean(times, o.timerOverheadNs);
  p.cpuNsPerFrame = NetMedian(std::move(times), o.timerOverheadNs);
  return p;
}

// Our renderer as the run sets it up: this mode, this REP, this width.
std::unique_ptr<console::terminal::Renderer> OurRenderer(console::terminal::ByteSink& sink, ColourMode mode,
                                                         console::terminal::Repeat repeat, const RunOptions& o) {
  auto renderer = std::make_unique<console::terminal::Renderer>(sink, mode);
  renderer->SetRepeat(repeat);
  renderer->SetTerminalColumns(o.terminalColumns);
  return renderer;
}

// The floors: every frame against the one before it.
void AddFloors(const std::vector<ShownFrame>& shown, ColourMode mode, ModeFigures& f) {
  ColourFloor colourFloor(mode);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ShownFrame* before = i == 0 ? nullptr : &shown[i - 1];
    f.colourFloorBytes += colourFloor.FrameBytes(before, shown[i]);
    f.lowerBoundBytes += LowerBoundBytes(before, shown[i]);
    f.scrollLowerBoundBytes += LowerBoundWithScrollBytes(before, shown[i]);
    f.textFloorBytes += TextFloorBytes(before, shown[i]);
  }
}

// The naive renderer's bytes: every cell of every frame.
void AddNaive(const std::vector<ShownFrame>& shown, const Recording& recording, ColourMode mode, ModeFigures& f) {
  ByteCounter counter;
  auto naive = std::make_unique<NaiveRenderer>(counter, mode);
  for (std::size_t i = 0; i < shown.size(); ++i) naive->Frame(shown[i], recording.frames[i]);
  f.naiveBytes = counter.bytes();
}

// Our streams (with each REP and without), where our bytes go, and each
// frame's bytes against drawing its screen afresh.
void KeepOurStreams(const Recording& recording, ColourMode mode, const RunOptions& o, ModeFigures& f) {
  // Where our bytes go, our stream, and each frame against drawing its
  // screen afresh.
  // The streams sent where REP repeats only ASCII (tmux) and where it is
  // not used (xterm, and any terminal not known to repeat).
  for (const auto repeat : {console::terminal::Repeat::Ascii, console::terminal::Repeat::None}) {
    StringSink sink;
    auto other = OurRenderer(sink, mode, repeat, o);
    for (const console::Display& d : recording.frames) other->Frame(d);
    const bool ascii = repeat == console::terminal::Repeat::Ascii;
    (ascii ? f.asciiRepeatBytes : f.noRepeatBytes) = sink.text.size();
    (ascii ? f.asciiRepeatStream : f.noRepeatStream) = std::move(sink.text);
  }
  SequenceBreakdown breakdown;
  StringSink stream;
  auto renderer = OurRenderer(breakdown, mode, o.repeat, o);
  auto copy = OurRenderer(stream, mode, o.repeat, o);
  for (const console::Display& d : recording.frames) {
    const std::size_t before = stream.text.size();
    renderer->Frame(d);
    copy->Frame(d);
    ByteCounter afresh;
    auto anew = OurRenderer(afresh, mode, o.repeat, o);
    anew->Frame(d);
    const double ratio = static_cast<double>(stream.text.size() - before) / static_cast<double>(afresh.bytes());
    if (ratio > f.maxFrameOverFullRedraw) f.maxFrameOverFullRedraw = ratio;
  }
  f.breakdown = breakdown.Summary();
  f.stream = std::move(stream.text);
}

// The frame whose median costs most, alone and against its screen drawn
// afresh.
void AddSlowestFrame(const std::vector<std::vector<std::int64_t>>& perFrame,
                     const std::vector<std::vector<std::int64_t>>& freshPerFrame, std::int64_t overhead,
                     ModeFigures& f) {
  for (std::size_t i = 0; i < f.frames; ++i) {
    const std::int64_t mine = NetMedian(perFrame[i], overhead), anew = NetMedian(freshPerFrame[i], overhead);
    f.maxFrameCpuNs = std::max(f.maxFrameCpuNs, mine);
    // The first frame is itself a new renderer's first frame: the same
    // work as afresh, its ratio 1 but for noise.
    const double ratio = i > 0 && anew > 0 ? static_cast<double>(mine) / static_cast<double>(anew) : 0;
    if (ratio > f.maxFrameCpuOverFullRedraw) {
      f.maxFrameCpuOverFullRedraw = ratio;
      f.maxFrameCpuOverFullRedrawAt = i;
      f.maxFrameCpuOverFullRedrawOurs = mine;
      f.maxFrameCpuOverFullRedrawAfresh = anew;
    }
  }
}

// Our renderer's CPU: every frame, the same frame again, and every screen
// drawn afresh; its bytes and allocations on the first pass.
void TimeOurs(const Recording& recording, ColourMode mode, const RunOptions& o, ModeFigures& f) {
  // Each pass: every frame through one renderer (and the same frame again,
  // nothing changed), then every frame's screen drawn afresh by a new
  // renderer, its construction outside the timed region. Afresh runs in a
  // loop of its own so that its cold renderers do not push ours out of
  // the caches. The renderer reads the whole display each frame: as in the
  // programs, that is one display (their video memory), each frame copied
  // into it before the timed region as the program has just written it,
  // not hundreds of copies read cold from the recording (the peers, too,
  // get their cells prepared before theirs).
  auto video = std::make_unique<console::Display>();
  std::vector<std::int64_t> ours, unchanged, fresh;
  std::vector<std::vector<std::int64_t>> perFrame(f.frames), freshPerFrame(f.frames);
  for (auto& times : perFrame) times.reserve(static_cast<std::size_t>(o.repeats));
  for (auto& times : freshPerFrame) times.reserve(static_cast<std::size_t>(o.repeats));
  ours.reserve(f.frames * static_cast<std::size_t>(o.repeats));
  unchanged.reserve(f.frames * static_cast<std::size_t>(o.repeats));
  fresh.reserve(f.frames * static_cast<std::size_t>(o.repeats));
  // Each frame's bytes go through one real write() into a pipe, inside the
  // timed region, as the peers' do; the pipe is drained outside it.
  PipeCapture pipe;
  PipeSink sink(pipe);
  auto drawAfresh = [&] {
    for (std::size_t i = 0; i < f.frames; ++i) {
      auto anew = OurRenderer(sink, mode, o.repeat, o);
      *video = recording.frames[i];
      const std::int64_t t0 = ThreadCpuNs();
      anew->Frame(*video);
      const std::int64_t spent = ThreadCpuNs() - t0;
      pipe.Drain(nullptr);
      fresh.push_back(spent);
      freshPerFrame[i].push_back(spent);
    }
  };
  for (int repeat = 0; repeat < o.repeats; ++repeat) {
    // The two loops take turns going first, so that neither gains from
    // the state a shared machine is in at its time.
    if (repeat % 2 == 1) drawAfresh();
    auto renderer = OurRenderer(sink, mode, o.repeat, o);
    std::uint64_t bytes = 0;
    const std::uint64_t before = AllocationCount();
    SetAllocationCounting(true);
    for (std::size_t i = 0; i < f.frames; ++i) {
      *video = recording.frames[i];
      const std::int64_t t0 = ThreadCpuNs();
      renderer->Frame(*video);
      const std::int64_t t1 = ThreadCpuNs();
      renderer->Frame(*video);  // the same again: nothing to send
      const std::int64_t t2 = ThreadCpuNs();
      const std::uint64_t written = pipe.Drain(nullptr);
      if (i == 0) f.firstFrameBytes = written;
      bytes += written;
      ours.push_back(t1 - t0);
      perFrame[i].push_back(t1 - t0);
      unchanged.push_back(t2 - t1);
    }
    SetAllocationCounting(false);
    if (repeat == 0) {
      f.bytes = bytes;
      f.rendererAllocations = AllocationCount() - before;
    }
    if (repeat % 2 == 0) drawAfresh();
  }
  const std::int64_t overhead = o.timerOverheadNs;
  AddSlowestFrame(perFrame, freshPerFrame, overhead, f);
  f.cpuNsMean = NetMean(ours, overhead);
  f.cpuNsPerFrame = NetMedian(std::move(ours), overhead);
  f.unchangedFrameCpuNs = NetMedian(std::move(unchanged), overhead);
  f.fullRedrawCpuNs = NetMedian(std::move(fresh), overhead);

}

// ncurses as the benchmark used it before, on the same video memory.
void TimeOldNcurses(const Recording& recording, ColourMode mode, const RunOptions& o, ModeFigures& f) {
  auto video = std::make_unique<console::Display>();
  std::vector<std::int64_t> theirs;
  for (int repeat = 0; repeat < o.repeats; ++repeat) {
    NcursesRenderer curses(mode);
    if (!curses.ok()) {
      f.ncursesOk = false;
      break;
    }
    std::uint64_t bytes = 0;
    SequenceBreakdown breakdown;
    for (const console::Display& d : recording.frames) {
      *video = d;  // the same video memory as ours
      const std::int64_t t0 = ThreadCpuNs();
      curses.Frame(*video);
      theirs.push_back(ThreadCpuNs() - t0);
      bytes += curses.Drain(repeat == 0 ? &breakdown : nullptr);
    }
    if (repeat == 0) {
      f.ncursesBytes = bytes;
      f.ncursesBreakdown = breakdown.Summary();
    }
  }
  f.ncursesCpuNsPerFrame = NetMedian(std::move(theirs), o.timerOverheadNs);
}

// The peers on the same frames, and where ncurses' bytes go.
void RunPeers(const Recording& recording, ColourMode mode, const RunOptions& o, ModeFigures& f) {
  const std::vector<PeerFrame> frames = PeerFrames(recording.frames, mode);
  for (const PeerKind& kind : kPeers) f.peers.push_back(RunPeer(kind, frames, mode, o));
  if (const PeerFigures* best = f.Peer(PeerId::NcursesBest); best != nullptr && best->measured) {
    SequenceBreakdown breakdown;
    breakdown.Write(best->stream.data(), best->stream.size());
    f.ncursesBestBreakdown = breakdown.Summary();
  }

}

// The terminal's side in libvterm, and the final screens against ours.
void FeedVterm(ColourMode mode, const RunOptions& o, ModeFigures& f) {
  const int rows = o.terminalRows, columns = o.terminalColumns;
  // TERMINAL_BENCH_DUMP=<folder>: every stream kept as a file there, to
  // look at or feed into another terminal by hand.
  if (const char* dump = std::getenv("TERMINAL_BENCH_DUMP")) {
    auto keep = [&](const std::string& who, const std::string& text) {
      std::ofstream(std::string(dump) + "/" + f.workload + "-" + ModeName(mode) + "-" + who, std::ios::binary) << text;
    };
    keep("ours", f.stream);
    keep("ours-ascii-repeat", f.asciiRepeatStream);
    keep("ours-no-repeat", f.noRepeatStream);
    for (const PeerFigures& p : f.peers) keep(p.name, p.stream);
  }
  const std::string ourFed = ForVterm(f.stream);
  f.vtermCpuNs = VtermCpuNs(ourFed, rows, columns, 3);
  const EmulatedScreen ourScreen = FinalScreenInVterm(ourFed, rows, columns);
  for (PeerFigures& p : f.peers) {
    if (!p.measured) continue;
    const std::string fed = ForVterm(p.stream);
    p.vtermCpuNs = VtermCpuNs(fed, rows, columns, 3);
    const PeerKind& kind = kPeers[Index(p.id)];
    const int tolerance = mode == ColourMode::TrueColour ? kind.trueColourTolerance : 0;
    const ScreenDifference d = CompareScreens(ourScreen, FinalScreenInVterm(fed, rows, columns), console::kRows,
                                              console::kColumns, tolerance, kind.blinks);
    p.screenDifferences = d.cells;
    if (d.cells > 0) p.note = d.first;
  }
}

// The streams, once fed, unless the run keeps them.
void DropStreams(ModeFigures& f) {
  f.asciiRepeatStream.clear();
  f.asciiRepeatStream.shrink_to_fit();
  f.noRepeatStream.clear();
  f.noRepeatStream.shrink_to_fit();
  f.stream.clear();
  f.stream.shrink_to_fit();
  for (PeerFigures& p : f.peers) {
    p.stream.clear();
    p.stream.shrink_to_fit();
  }
}

}  // namespace

ModeFigures RunRenderers(const Recording& recording, ColourMode mode, const RunOptions& o) {
  ModeFigures f;
  f.workload = recording.workload;
  f.mode = mode;
  f.terminalRows = o.terminalRows;
  f.terminalColumns = o.terminalColumns;
  f.frames = recording.frames.size();
  f.programAllocations = recording.allocationsDuringFrames;
  f.programAllocationsToEnd = recording.allocationsToEnd;

  std::vector<ShownFrame> shown;
  shown.reserve(recording.frames.size());
  for (const console::Display& d : recording.frames) shown.push_back(Show(d, mode));
  AddFloors(shown, mode, f);
  AddNaive(shown, recording, mode, f);
  KeepOurStreams(recording, mode, o, f);
  TimeOurs(recording, mode, o, f);
  if (o.oldNcurses) TimeOldNcurses(recording, mode, o, f);
  RunPeers(recording, mode, o, f);
  FeedVterm(mode, o, f);
  if (!o.keepStreams) DropStreams(f);
  return f;
}

}  // namespace bench
