// The manifest reader on arbitrary text. An accepted manifest has every
// value, each given on a line of the text, in printable code page 437.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/issuec/manifest.h"
#include "tools/issuec/source_error.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckValue(const issuec::ManifestValue& value, int lastLine) {
  Check(value.line >= 1 && value.line <= lastLine);
  for (char c : value.text) Check(static_cast<std::uint8_t>(c) >= 0x20);
}

// Lines end at LF; a final LF starts no other line.
int LineCount(std::string_view text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = LineCount(text);

  issuec::Manifest manifest;
  try {
    manifest = issuec::ParseManifest(text);
  } catch (const issuec::SourceError& e) {
    Check(e.line() >= 0 && e.line() <= lines);
    return 0;
  }
  Check(manifest.lastLine == lines);
  for (const auto& value : manifest.farewell) CheckValue(value, lines);
  Check(manifest.farewell[0].line < manifest.farewell[1].line);
  for (const auto& value : manifest.credits) CheckValue(value, lines);
  for (const auto& entry : manifest.entries) {
    Check(entry.line >= 1 && entry.line <= lines);
    for (const auto* value : {&entry.file, &entry.title, &entry.label, &entry.credit}) {
      CheckValue(*value, lines);
    }
  }
  return 0;
}
