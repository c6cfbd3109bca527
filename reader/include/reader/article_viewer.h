// The article viewer: one entry full-screen under the viewer's header and
// above its footer, in a 17-line window that scrolls by line or by page.
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"
#include "reader/reader_state.h"

namespace reader {

// Shows the entry of `selection` from its top line until Esc or Enter
// (consumed). Leaves the viewer on the screen.
void ShowArticle(console::Pc& pc, const IssueImage& image, const Selection& selection);

}  // namespace reader
