#include "web/reader_address.h"

#include <emscripten.h>

#include "reader/entry_route.h"
#include "reader/run_reader.h"
#include "web/page_backend.h"

EM_JS(void, zintra_page_reader, (int menu, int item, int viewing), {
  Module.zintraPage.reader(menu, item, viewing);
});

namespace console::web {
namespace {

reader::ReaderState state;  // where the reader stood when it last waited for a key
int viewing = 0;            // the entry its viewer shows, 0 in the menus

void Tell(reader::ReaderState now, int entry) {
  state = now;
  viewing = entry;
  zintra_page_reader(static_cast<int>(now.menu), now.item, entry);
}

}  // namespace

void RunReaderWithAddresses(Pc& pc, const reader::IssueImage& image) { reader::RunReaderOn(pc, image, Tell); }

}  // namespace console::web

// Sends the reader to entry `entry` (1-13) as a visitor would walk there: out
// of the viewer if one is open, then the fewest keys to the entry. The page
// calls it before the program starts for an address loaded directly, so the
// keys play before the first frame reaches the screen.
extern "C" EMSCRIPTEN_KEEPALIVE void zintra_open(int entry) {
  using namespace console::web;
  if (entry < 1 || entry > reader::kEntryCount) return;
  if (viewing != 0) QueueKeys({reader::BytesOf(reader::MenuKey::Esc).bytes.data(), 1});
  const reader::KeyRoute route = reader::RouteToEntry(state, entry);
  for (int i = 0; i < route.count; ++i) {
    const reader::KeyBytes bytes = reader::BytesOf(route.keys[i]);
    QueueKeys({bytes.bytes.data(), static_cast<std::size_t>(bytes.count)});
  }
}
