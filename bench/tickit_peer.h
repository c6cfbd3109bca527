// libtickit (Debian libtickit-dev, 0.4) as a peer, as its author means it
// to be used: a band the program scrolled goes to scrollrect, and the text
// of each run of one pen on a row to one text_at. A terminal built with
// no file descriptor, its output to a function that keeps it, and at the
// end of each frame one write() of it into a pipe (as every renderer's
// output goes); the changed cells into a render buffer with their pens,
// one flush per frame. In 24-bit mode it is told (as a terminal
// would answer its query) that the terminal takes RGB colours.
#pragma once

#include <map>
#include <vector>

#include "bench/peer.h"
#include "bench/pipe_capture.h"

typedef struct TickitTerm TickitTerm;
typedef struct TickitRenderBuffer TickitRenderBuffer;
typedef struct TickitPen TickitPen;

namespace bench {

class TickitPeer final : public Peer {
 public:
  TickitPeer(ColourMode mode, int rows, int columns);
  ~TickitPeer() override;

  bool ok() const override { return term_ != nullptr && buffer_ != nullptr && pipe_.ok(); }
  void Prepare(const PeerFrame& frame) override;
  void Frame() override;
  std::uint64_t Drain(std::string* capture) override;

 private:
  struct Put {
    int row, column, cells;
    TickitPen* pen;
    std::string text;  // UTF-8 of the run's glyphs
  };
  static void Output(TickitTerm*, const char* bytes, std::size_t count, void* self);
  TickitPen* PenFor(const PeerCell& cell);
  // Each run of one pen on a row as one Put.
  void Runs(const std::vector<PeerCell>& cells, std::vector<Put>& puts);

  ColourMode mode_;
  int columns_;
  TickitTerm* term_ = nullptr;
  TickitRenderBuffer* buffer_ = nullptr;
  std::map<std::uint64_t, TickitPen*> pens_;
  std::vector<Put> puts_;
  // With a band the program scrolled: the scroll, and the puts after it.
  PeerScroll scroll_;
  std::vector<Put> scrolledPuts_;
  bool cursorVisible_ = false;
  int cursorRow_ = 0, cursorColumn_ = 0;
  int shownCursor_ = -1;
  std::string written_;
  PipeCapture pipe_;
};

}  // namespace bench
