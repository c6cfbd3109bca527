// Writes an IssueImage as C++ source: a constant-initialised definition of
// reader::kIssueImage.
#pragma once

#include <ostream>
#include <string_view>

#include "issue_format/issue_image.h"

namespace issuec {

void EmitImage(const reader::IssueImage& image, std::string_view sourceName, std::ostream& out);

}  // namespace issuec
