// The reader's side of the web edition's addresses: the page hears each
// state the reader enters and each entry its viewer opens
// (Module.zintraPage.reader), and sends it to an entry with zintra_open.
#pragma once

#include "console/pc.h"

namespace console::web {

// The reader on the issue built in, telling the page where it stands.
[[noreturn]] void RunReaderWithAddresses(Pc& pc);

}  // namespace console::web
