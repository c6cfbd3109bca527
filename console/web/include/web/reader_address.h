// The reader's side of the web edition's addresses: the page hears each
// state the reader enters and each entry its viewer opens
// (Module.zintraPage.reader), and sends it to an entry with zintra_open.
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"

namespace console::web {

// The reader on `image` (the issue built in, or the one the web kit's page
// hands it), telling the page where it stands.
[[noreturn]] void RunReaderWithAddresses(Pc& pc, const reader::IssueImage& image);

}  // namespace console::web
