/*
 * Rebuilds from the issue's source files what the reader's text output is expected to hold. The
 * manifest gives entries whose strings go from code page 437 to UTF-8. An entry's file is then
 * split into lines directly or, for cell art, parsed into a grid and read row by row. Nothing is
 * cached: each call reads its files again.
 */
#include "issue_sources.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "console/cp437.h"
#include "issue_format/issue_layout.h"
#include "tools/issuec/ansi_art.h"
#include "tools/issuec/manifest.h"

namespace reader::testing {
namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(ZINTRA_ISSUE_SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TrimEnd(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

std::string Utf8Of(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    char utf8[3];
    out.append(utf8, console::Cp437ToUtf8(static_cast<std::uint8_t>(c), utf8));
  }
  return out;
}

std::vector<SourceEntry> SourceEntries() {
  const issuec::Manifest manifest = issuec::ParseManifest(ReadSource("manifest.txt"));
  std::vector<SourceEntry> entries;
  for (const issuec::ManifestEntry& e : manifest.entries) {
    // Credits are numbered from 1, so credit 1 is element 0.
    std::string credit = manifest.credits[std::stoi(e.credit.text) - 1].text;
    const std::string rule = "\xC4\xC4 ";
    // Removed only at the very start, and before the conversion, while the rule is still 3 bytes
    // long.
    if (credit.rfind(rule, 0) == 0) credit.erase(0, rule.size());
    entries.push_back({e.name.text, Utf8Of(e.label.text), Utf8Of(e.title.text), Utf8Of(credit), e.file.text});
  }
  return entries;
}

std::vector<SourceLine> SourceLines(int entryNumber) {
  const std::string bytes = ReadSource(SourceEntries()[entryNumber - 1].file);
  const int lineCount = layout::Entry(entryNumber).lines;
  std::vector<SourceLine> lines;
  if (layout::Entry(entryNumber).kind == TextKind::PlainText) {
    std::istringstream in(bytes);
    // These bytes are kept as they are, without a code page conversion.
    for (std::string line; std::getline(in, line);) lines.push_back({TrimEnd(line), {}});
    return lines;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const issuec::AnsiPicture picture = issuec::ParseAnsiArt(issuec::WithoutSauce({data, bytes.size()}), lineCount);
  for (int row = 0; row < picture.rows; ++row) {
    SourceLine line;
    std::string cp437;
    for (int column = 0; column < console::kColumns; ++column) {
      cp437 += static_cast<char>(picture.At(row, column).character);
      line.attributes.push_back(picture.At(row, column).attribute);
    }
    // Only the text is trimmed: attributes keep all console::kColumns cells, so each column of the
    // text has one.
    line.text = TrimEnd(Utf8Of(cp437));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace reader::testing
