/*
 * Parses the manifest text into a Manifest plus a list of faults. ManifestParser takes one line at
 * a time: a header sets the current section, and a key line has its value converted and stored in
 * that section's slot. A line that breaks a rule throws SourceError, which Run catches and records
 * before going on. After the last line, CheckComplete adds a fault for what was not given.
 * ReadManifest returns everything found, while ParseManifest throws the first fault instead.
 */
#include "tools/issuec/manifest.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "tools/issuec/cp437_text.h"
#include "tools/issuec/source_error.h"

namespace issuec {
namespace {

// The carriage return is dropped at the end, so files with CRLF line ends read the same. The
// result still points into the caller's text, which ColumnOf depends on.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "name N" with N in 1..count, or 0.
int Numbered(std::string_view header, std::string_view name, int count) {
  // The size test refuses a bare "credit" or "credit " before the digits are cut out.
  if (header.substr(0, name.size()) != name || header.size() <= name.size() + 1 ||
      header[name.size()] != ' ')
    return 0;
  std::string_view digits = header.substr(name.size() + 1);
  int n = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end test refuses trailing characters, so "3x" gives 0 although from_chars reads a 3 from
  // it.
  if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > count) return 0;
  return n;
}

class ManifestParser {
 public:
  ManifestRead Run(std::string_view text) {
    int line = 0;
    while (!text.empty()) {
      std::size_t newline = text.find('\n');
      std::string_view raw = text.substr(0, newline);
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      ++line;
      try {
        Line(raw, line);
      } catch (const SourceError& fault) {
        read_.faults.push_back(fault);  // and on with the next line
      }
    }
    read_.manifest.lastLine = line;
    CheckComplete();
    // CheckComplete has to run before this, since the move empties read_. The parser serves for
    // one text.
    return std::move(read_);
  }

 private:
  // The 1-based column of `part`, a piece of `raw`, in characters.
  static int ColumnOf(std::string_view raw, std::string_view part) {
    int column = 1;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a multi-byte character takes one
    // column. `part` must point into the same buffer as `raw`.
    for (const char* c = raw.data(); c < part.data(); ++c) column += (static_cast<std::uint8_t>(*c) & 0xC0) != 0x80;
    return column;
  }

  void Line(std::string_view raw, int line) {
    std::string_view s = Trim(raw);
    if (s.empty() || s.front() == '#') return;
    if (s.front() == '[') {
      if (s.back() != ']')
        throw SourceError(line, "section header without ']'", ColumnOf(raw, s), "close it: [entry 3]");
      // A lone "[" has already failed the test for ']', so the length is at least 2 here and the
      // subtraction cannot wrap. Blanks inside the brackets are kept, which makes "[ entry 3 ]" an
      // unknown section.
      Section(s.substr(1, s.size() - 2), line, ColumnOf(raw, s));
      return;
    }
    // The first colon splits the line; later ones belong to the value.
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos)
      throw SourceError(line, "expected key: \"value\"", ColumnOf(raw, s),
                        "write a key, a colon and the value in double quotes: title: \"News\"");
    std::string_view key = Trim(s.substr(0, colon));
    std::string_view value = Trim(s.substr(colon + 1));
    // The size test catches a single quote mark, which would pass as both the opening and the
    // closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      throw SourceError(line, "the value of '" + std::string(key) + "' must stand in double quotes",
                        ColumnOf(raw, value), "put it in double quotes: " + std::string(key) + ": \"...\"");
    const int column = ColumnOf(raw, value) + 1;
    // Convert runs before Set, so bad characters are recorded even if Set then refuses or skips
    // the key.
    Set(key, Convert(value.substr(1, value.size() - 2), line, column), line, column);
  }

  // The value in code page 437, a character at a time; one the screen
  // cannot show is a fault and stands as '?', so that the value still counts
  // as given.
  std::string Convert(std::string_view utf8, int line, int column) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size(); ++column) {
      const auto lead = static_cast<std::uint8_t>(utf8[at]);
      std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
      // A sequence cut off by the closing quote must not read past the value.
      length = std::min(length, utf8.size() - at);
      for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<std::uint8_t>(utf8[at + i]) & 0xC0) != 0x80) length = 1;  // a broken sequence: its lead byte alone
      try {
        out += Cp437FromUtf8(utf8.substr(at, length), line);
      } catch (const SourceError& e) {
        // Cp437FromUtf8 is handed one character at a time and would report column 1, so the fault
        // is rebuilt with the column in the manifest line.
        read_.faults.emplace_back(line, e.what(), column, e.hint());
        out += '?';
      }
      at += length;
    }
    return out;
  }

  void Section(std::string_view header, int line, int column) {
    // Set before the checks that can throw, so a repeated or unknown header leaves this state
    // behind and its values do not land in the previous section.
    kind_ = Kind::Unknown;  // the lines of a faulty section are skipped
    for (const std::string& seen : seenSections_)
      if (seen == header)
        throw SourceError(line, "section [" + std::string(header) + "] given twice", column,
                          "give each section once; merge the two or renumber one");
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
      throw SourceError(line, "unknown section [" + std::string(header) + "]", column,
                        "the sections are [farewell], [credit 1] to [credit 8] and [entry 1] to [entry 13]");
    }
  }

  void Put(ManifestValue& slot, std::string_view key, std::string value, int line, int column) {
    // The first value stays when a key is repeated. An empty value "" counts as given, because its
    // line is set.
    if (slot.line != 0)
      throw SourceError(line, "'" + std::string(key) + "' given twice in [" + section_ + "]", 1,
                        "keep one of them (the first is on line " + std::to_string(slot.line) + ")");
    slot = {std::move(value), line, column};
  }

  // A `break` in the switch means the key does not belong to the section and leads to the throw at
  // the end; stored values return.
  void Set(std::string_view key, std::string value, int line, int column) {
    switch (kind_) {
      case Kind::Unknown: return;
      case Kind::None:
        throw SourceError(line, "value outside a section", 1, "put it under its [section] header");
      case Kind::Farewell:
        if (key != "line") break;
        if (farewellLines_ == 2)
          throw SourceError(line, "the farewell has two lines", 1, "remove this third 'line'");
        Put(manifest_.farewell[farewellLines_++], key, std::move(value), line, column);
        return;
      case Kind::Credit:
        if (key != "text") break;
        Put(manifest_.credits[number_ - 1], key, std::move(value), line, column);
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
        Put(*slot, key, std::move(value), line, column);
        return;
      }
    }
    throw SourceError(line, "unknown key '" + std::string(key) + "' in [" + section_ + "]", 1,
                      kind_ == Kind::Entry      ? "an entry takes file, name, title, label and credit"
                      : kind_ == Kind::Credit   ? "a credit takes text"
                                                : "the farewell takes two 'line' values");
  }

  void Missing(int line, const std::string& what, const std::string& hint) {
    read_.faults.emplace_back(line, what, 1, hint);
  }

  // A value whose line was refused, say for lacking quotes, was not stored and is reported here as
  // missing too.
  void CheckComplete() {
    int last = manifest_.lastLine;
    for (int i = 0; i < 2; ++i)
      if (manifest_.farewell[i].line == 0) {
        // One fault covers both lines, hence the break.
        Missing(last, "[farewell] needs two 'line' values", "add line: \"...\" (42 characters each) under [farewell]");
        break;
      }
    for (int c = 0; c < reader::kCreditCount; ++c)
      if (manifest_.credits[c].line == 0)
        Missing(creditLine_[c] ? creditLine_[c] : last, "[credit " + std::to_string(c + 1) + "] needs a 'text'",
                "add text: \"\u2500\u2500 Handle [TAG]\" under [credit " + std::to_string(c + 1) + "]");
    for (int n = 0; n < reader::kEntryCount; ++n) {
      const ManifestEntry& e = manifest_.entries[n];
      int at = e.line ? e.line : last;
      std::string section = "[entry " + std::to_string(n + 1) + "]";
      for (auto [value, key] : {std::pair{&e.file, "file"}, {&e.name, "name"}, {&e.title, "title"},
                                {&e.label, "label"}, {&e.credit, "credit"}})
        if (value->line == 0)
          Missing(at, section + " needs a '" + key + "'", std::string("add ") + key + ": \"...\" under " + section);
    }
  }

  enum class Kind { None, Unknown, Farewell, Credit, Entry };
  Kind kind_ = Kind::None;
  int number_ = 0;
  int farewellLines_ = 0;
  std::string section_;
  std::vector<std::string> seenSections_;
  std::array<int, reader::kCreditCount> creditLine_{};  // of each [credit N] header
  ManifestRead read_;
  // An alias into read_, which must be declared before it. A copied parser would still write into
  // the original's manifest, so do not copy one.
  Manifest& manifest_ = read_.manifest;
};

}  // namespace

ManifestRead ReadManifest(std::string_view text) { return ManifestParser().Run(text); }

Manifest ParseManifest(std::string_view text) {
  ManifestRead read = ReadManifest(text);
  // Line faults are recorded in reading order and missing values after them, so the front one is
  // the earliest faulty line if there is one.
  if (!read.faults.empty()) throw read.faults.front();
  return std::move(read.manifest);
}

}  // namespace issuec
