// `issuec web DIR OUT`: the web edition of an issue without a C++
// toolchain. The kit (built once by tools/build-web.sh into build-web/kit/)
// is the site with a reader that takes its issue from issue.bin when the
// page starts it; this copies the kit and writes the issue's image there.
#pragma once

#include <string>

#include "issue_format/issue_image.h"

namespace issuec {

// Copies the kit's files into `out` (created if missing; refused when it
// holds other files than an earlier site) and writes `out`/issue.bin.
bool WriteWebSite(const reader::IssueImage& image, const std::string& kit, const std::string& out, std::string& error);

}  // namespace issuec
