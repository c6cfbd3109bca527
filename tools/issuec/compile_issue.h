// Reads the issue's source folder, checks every rule and assembles the
// IssueImage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "issue_format/issue_image.h"
#include "tools/issuec/diagnostics.h"

namespace issuec {

struct CompiledIssue {
  std::unique_ptr<reader::IssueImage> image;  // complete only when no diagnostics
  Diagnostics diagnostics;
};

// File names in the diagnostics are `directory/name`.
CompiledIssue CompileIssue(const std::string& directory);

}  // namespace issuec
