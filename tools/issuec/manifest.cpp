#include "tools/issuec/manifest.h"

#include <charconv>
#include <string>
#include <vector>

#include "tools/issuec/cp437_text.h"
#include "tools/issuec/source_error.h"

namespace issuec {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "name N" with N in 1..count, or 0.
int Numbered(std::string_view header, std::string_view name, int count) {
  if (header.substr(0, name.size()) != name || header.size() <= name.size() + 1 ||
      header[name.size()] != ' ')
    return 0;
  std::string_view digits = header.substr(name.size() + 1);
  int n = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > count) return 0;
  return n;
}

class ManifestParser {
 public:
  Manifest Run(std::string_view text) {
    int line = 0;
    while (!text.empty()) {
      std::size_t newline = text.find('\n');
      std::string_view raw = text.substr(0, newline);
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      ++line;
      lineStart_ = raw.data();
      Line(Trim(raw), line);
    }
    manifest_.lastLine = line;
    CheckComplete();
    return std::move(manifest_);
  }

 private:
  void Line(std::string_view s, int line) {
    if (s.empty() || s.front() == '#') return;
    if (s.front() == '[') {
      if (s.back() != ']') throw SourceError(line, "section header without ']'");
      Section(s.substr(1, s.size() - 2), line);
      return;
    }
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) throw SourceError(line, "expected key: \"value\"");
    std::string_view key = Trim(s.substr(0, colon));
    std::string_view value = Trim(s.substr(colon + 1));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      throw SourceError(line, "the value of '" + std::string(key) + "' must stand in double quotes");
    // The value's column: the characters before it on its line, each
    // UTF-8 lead byte (not a continuation byte) one.
    valueColumn_ = 1;
    for (const char* at = lineStart_; at != value.data() + 1; ++at)
      valueColumn_ += (static_cast<unsigned char>(*at) & 0xC0) != 0x80;
    Set(key, Cp437FromUtf8(value.substr(1, value.size() - 2), line), line);
  }

  void Section(std::string_view header, int line) {
    for (const std::string& seen : seenSections_)
      if (seen == header) throw SourceError(line, "section [" + std::string(header) + "] given twice");
    seenSections_.emplace_back(header);
    section_ = header;
    farewellLines_ = 0;
    if (header == "farewell") {
      kind_ = Kind::Farewell;
    } else if (int n = Numbered(header, "credit", reader::kCreditCount)) {
      kind_ = Kind::Credit;
      number_ = n;
      creditLine_[n - 1] = line;
    } else if (int e = Numbered(header, "entry", reader::kEntryCount)) {
      kind_ = Kind::Entry;
      number_ = e;
      manifest_.entries[e - 1].line = line;
    } else {
      throw SourceError(line, "unknown section [" + std::string(header) + "]");
    }
  }

  void Put(ManifestValue& slot, std::string_view key, std::string value, int line) {
    if (slot.line != 0)
      throw SourceError(line, "'" + std::string(key) + "' given twice in [" + section_ + "]");
    slot = {std::move(value), line, valueColumn_};
  }

  void Set(std::string_view key, std::string value, int line) {
    switch (kind_) {
      case Kind::None: throw SourceError(line, "value outside a section");
      case Kind::Farewell:
        if (key != "line") break;
        if (farewellLines_ == 2) throw SourceError(line, "the farewell has two lines");
        Put(manifest_.farewell[farewellLines_++], key, std::move(value), line);
        return;
      case Kind::Credit:
        if (key != "text") break;
        Put(manifest_.credits[number_ - 1], key, std::move(value), line);
        return;
      case Kind::Entry: {
        ManifestEntry& e = manifest_.entries[number_ - 1];
        ManifestValue* slot = key == "file"     ? &e.file
                              : key == "name"   ? &e.name
                              : key == "title"  ? &e.title
                              : key == "label"  ? &e.label
                              : key == "credit" ? &e.credit
                                                : nullptr;
        if (!slot) break;
        Put(*slot, key, std::move(value), line);
        return;
      }
    }
    throw SourceError(line, "unknown key '" + std::string(key) + "' in [" + section_ + "]");
  }

  void CheckComplete() const {
    int last = manifest_.lastLine;
    for (int i = 0; i < 2; ++i)
      if (manifest_.farewell[i].line == 0)
        throw SourceError(last, "[farewell] needs two 'line' values");
    for (int c = 0; c < reader::kCreditCount; ++c)
      if (manifest_.credits[c].line == 0)
        throw SourceError(creditLine_[c] ? creditLine_[c] : last,
                          "[credit " + std::to_string(c + 1) + "] needs a 'text'");
    for (int n = 0; n < reader::kEntryCount; ++n) {
      const ManifestEntry& e = manifest_.entries[n];
      int at = e.line ? e.line : last;
      std::string section = "[entry " + std::to_string(n + 1) + "]";
      if (e.file.line == 0) throw SourceError(at, section + " needs a 'file'");
      if (e.name.line == 0) throw SourceError(at, section + " needs a 'name'");
      if (e.title.line == 0) throw SourceError(at, section + " needs a 'title'");
      if (e.label.line == 0) throw SourceError(at, section + " needs a 'label'");
      if (e.credit.line == 0) throw SourceError(at, section + " needs a 'credit'");
    }
  }

  enum class Kind { None, Farewell, Credit, Entry };
  Kind kind_ = Kind::None;
  int number_ = 0;
  int farewellLines_ = 0;
  std::string section_;
  const char* lineStart_ = nullptr;  // of the line being read
  int valueColumn_ = 0;              // of its value
  std::vector<std::string> seenSections_;
  std::array<int, reader::kCreditCount> creditLine_{};  // of each [credit N] header
  Manifest manifest_;
};

}  // namespace

Manifest ParseManifest(std::string_view text) { return ManifestParser().Run(text); }

}  // namespace issuec
