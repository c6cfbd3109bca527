/*
 * Sets up the screen and runs the menu loop: each key read goes to Step, which picks the next
 * state and calls PcMenuScreen to draw it with the painters or to open the viewer. The loop holds
 * the menu state, while the screen object remembers which entry was shown last.
 */
#include "reader/run_reader.h"

#include "reader/article_viewer.h"
#include "reader/keys.h"
#include "reader/painters.h"
#include "reader/transitions.h"

namespace reader {
namespace {

// The transitions' operations, painted onto the PC.
class PcMenuScreen final : public MenuScreen {
 public:
  PcMenuScreen(console::Pc& pc, const IssueImage& image, ReaderWatcher watcher)
      : pc_(pc), image_(image), watcher_(watcher) {}

  void PaintBackground() override { reader::PaintBackground(pc_, image_); }
  void ShowBarItem(MenuId menu) override { reader::ShowBarItem(pc_, image_, menu); }
  void ShowItem(MenuId menu, int item) override {
    reader::ShowItem(pc_, image_, menu, item);
    // OpenViewer is given no entry, so it is remembered here. Every transition into an item state
    // runs ShowItem, so the selection is set before Enter can open it.
    selection_ = SelectionOf(image_, layout::EntryNumberOf(menu, item));
  }
  void OpenViewer() override {
    // Told before the viewer opens, because ShowArticle returns only when the reader leaves the
    // article.
    if (watcher_) {
      const layout::EntryRow& entry = layout::Entry(selection_.entry);
      watcher_({entry.menu, static_cast<std::uint8_t>(entry.item)}, selection_.entry);
    }
    ShowArticle(pc_, image_, selection_);
  }
  void QuitReader() override { reader::QuitReader(pc_, image_); }

 private:
  console::Pc& pc_;
  const IssueImage& image_;
  ReaderWatcher watcher_;
  Selection selection_;
};

}  // namespace

void QuitReader(console::Pc& pc, const IssueImage& image) {
  pc.SetTextMode();
  pc.PrintDollarString(image.farewellMessage.data());  // its breaks are LF CR
  pc.SetCursorShape(6, 7);
  pc.ExitProgram(0);
}

void RunReaderOn(console::Pc& pc, const IssueImage& image, ReaderWatcher watcher) {
  pc.SetTextMode();
  pc.SetCursorShape(0x20, 0x00);  // hidden for the whole run, the viewer included
  PcMenuScreen screen(pc, image, watcher);
  screen.PaintBackground();
  ReaderState state{MenuId::Info, 0};
  screen.ShowBarItem(state.menu);
  // The loop has no exit of its own: Enter on Quit ends the program through ExitProgram.
  for (;;) {
    // Entry number 0 means that the menu is showing, not an article.
    if (watcher) watcher(state, 0);
    state = Step(state, ReadMenuKey(pc), screen);
  }
}

}  // namespace reader
