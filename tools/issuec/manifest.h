// The manifest: titles, credits, item labels, farewell lines and
// which source file holds which entry's text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "issue_format/issue_image.h"
#include "tools/issuec/source_error.h"

namespace issuec {

struct ManifestValue {
  std::string text;  // code page 437 bytes
  int line = 0;      // 0: never given
  int column = 1;    // of its first character, inside the quotes
};

struct ManifestEntry {
  ManifestValue file, name, title, label, credit;
  int line = 0;  // of its [entry N] header
};

struct Manifest {
  std::array<ManifestValue, 2> farewell;
  std::array<ManifestValue, reader::kCreditCount> credits;
  std::array<ManifestEntry, reader::kEntryCount> entries;
  int lastLine = 0;
};

struct ManifestRead {
  Manifest manifest;
  std::vector<SourceError> faults;  // every faulty line, then every missing value
};

// Lines: "# comment", blank, "[farewell]", "[credit N]", "[entry N]" and
// `key: "value"`. A fault is at the offending line, for a missing value at
// the section's header (or the last line). Reading goes on after a faulty
// line, so that one run names every fault.
ManifestRead ReadManifest(std::string_view text);

// The same, throwing the first fault.
Manifest ParseManifest(std::string_view text);

}  // namespace issuec
