// The manifest: titles, credits, item labels, farewell lines and
// which source file holds which entry's text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "issue_format/issue_image.h"

namespace issuec {

struct ManifestValue {
  std::string text;  // code page 437 bytes
  int line = 0;      // 0: never given
  int column = 0;    // of its first character (after the quote), counting characters from 1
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

// Lines: "# comment", blank, "[farewell]", "[credit N]", "[entry N]" and
// `key: "value"`. Throws SourceError at the offending line, also for a
// missing value (at the section's header, or the last line).
Manifest ParseManifest(std::string_view text);

}  // namespace issuec
