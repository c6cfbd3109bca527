#include "tools/issuec/manifest_rules.h"

#include <algorithm>

#include "issue_format/issue_layout.h"

namespace issuec {
namespace {

namespace layout = reader::layout;

constexpr int kFarewellLineWidth = 42;
constexpr std::string_view kCreditLead = "\xC4\xC4 ";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool HasBytesBelow20h(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x20; });
}

// The handle of "── Handle [TAG]", or empty.
std::string_view Handle(std::string_view credit) {
  std::size_t start = credit.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  credit.remove_prefix(start);
  if (!StartsWith(credit, kCreditLead)) return {};
  credit.remove_prefix(kCreditLead.size());
  return credit.substr(0, credit.find(" ["));
}

}  // namespace

std::array<std::uint8_t, reader::layout::kFarewellLength> FarewellMessage(const Manifest& manifest, const std::string& file,
                                             Diagnostics& diagnostics) {
  const ManifestValue& first = manifest.farewell[0];
  const ManifestValue& second = manifest.farewell[1];
  for (const ManifestValue* line : {&first, &second})
    if (line->text.size() != kFarewellLineWidth)
      diagnostics.Add(file, line->line, "a farewell line must be 42 characters, this one has " +
                                            std::to_string(line->text.size()));
  // PrintDollarString stops at the first '$': one inside a line would cut the message short.
  for (const ManifestValue* line : {&first, &second})
    if (line->text.find('$') != std::string::npos)
      diagnostics.Add(file, line->line, "a farewell line must not hold '$', which would end the message");
  if (!StartsWith(first.text, "ZINTRA ... "))
    diagnostics.Add(file, first.line, "the first farewell line must begin with \"ZINTRA ... \"");
  std::string_view coder = Handle(manifest.credits[1].text);
  if (!coder.empty() && first.text.find(coder) == std::string::npos)
    diagnostics.Add(file, first.line,
                    "the first farewell line must credit the reader's coder, " + std::string(coder) +
                        " (credit 2)");
  std::string_view name = second.text;
  if (!StartsWith(name, "-  =  ") || !EndsWith(name, "  =  -") || name.size() <= 12) {
    diagnostics.Add(file, second.line,
                    "the second farewell line must be \"-  =  \" + the group's name + \"  =  -\"");
  } else {
    name = name.substr(6, name.size() - 12);
    if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      diagnostics.Add(file, second.line, "the group's name in the farewell must be in capitals");
  }
  std::array<std::uint8_t, reader::layout::kFarewellLength> message{};
  std::string bytes = "\n\r\n\r" + first.text + "\n\r\n\r" + second.text + "\n\r\n\r$";
  if (bytes.size() == message.size()) std::copy(bytes.begin(), bytes.end(), message.begin());
  return message;
}

std::string Credit(const Manifest& manifest, int number, const std::string& file,
                   Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.credits[number - 1];
  std::string_view text = value.text;
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  auto fault = [&](const std::string& what) {
    diagnostics.Add(file, value.line, "credit " + std::to_string(number) + ": " + what);
  };
  if (text.size() > static_cast<std::size_t>(reader::kCreditWidth))
    fault("longer than 30 characters");
  if (!StartsWith(text, kCreditLead)) fault("must begin with two \xE2\x94\x80 and a blank");
  std::string_view rest = text.substr(std::min(kCreditLead.size(), text.size()));
  bool team = number == reader::kCreditCount;
  std::size_t open = rest.find('[');
  bool bracketed = open != std::string_view::npos && EndsWith(rest, "]") && open + 2 < rest.size();
  if (team) {
    if (!bracketed || open != 0) fault("the team's credit names the team in brackets: \"[Team]\"");
  } else if (!bracketed || open < 2 || rest[open - 1] != ' ' || rest[0] == ' ') {
    fault("must name the author and the group tag in brackets: \"Handle [TAG]\"");
  }
  std::string padded(reader::kCreditWidth, ' ');
  if (text.size() <= padded.size()) padded.replace(padded.size() - text.size(), text.size(), text);
  return padded;
}

std::string Title(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].title;
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  std::string_view text = value.text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The footer's opening quote stands just before the title's first character.
  if (!text.empty() && text.front() == ' ')
    diagnostics.Add(file, value.line,
                    "entry " + std::to_string(entry) + "'s title must be left-aligned, without leading blanks");
  if (static_cast<int>(text.size()) != row.titleLength)
    diagnostics.Add(file, value.line,
                    "entry " + std::to_string(entry) + "'s title must be " +
                        std::to_string(row.titleLength) + " characters (its footer quote stands at column " +
                        std::to_string(row.quoteColumn) + "), this one has " + std::to_string(text.size()));
  std::string padded(reader::kTitleWidth, ' ');
  padded.replace(0, std::min(text.size(), padded.size()), text.substr(0, padded.size()));
  return padded;
}

std::array<std::uint8_t, reader::kNameWidth> Name(const Manifest& manifest, int entry, const std::string& file,
                                                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].name;
  const std::string& name = value.text;
  const std::string which = "entry " + std::to_string(entry) + "'s name";
  bool wellFormed = !name.empty() && name.size() <= reader::kNameWidth && name.front() >= 'a' &&
                    name.front() <= 'z' && name.back() != '-';
  for (char c : name) wellFormed = wellFormed && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
  if (!wellFormed)
    diagnostics.Add(file, value.line,
                    which + " must be 1 to " + std::to_string(reader::kNameWidth) +
                        " lowercase letters, digits and hyphens, starting with a letter (\"top-picks\")");
  // Words the command line and the web page keep for themselves.
  if (name == "all" || name == "applyform")
    diagnostics.Add(file, value.line, which + " \"" + name + "\" is kept for the reader itself; choose another");
  for (int before = 1; before < entry; ++before)
    if (manifest.entries[before - 1].name.text == name)
      diagnostics.Add(file, value.line,
                      which + " \"" + name + "\" is already entry " + std::to_string(before) + "'s; each name once");
  std::array<std::uint8_t, reader::kNameWidth> padded{};
  std::copy_n(name.begin(), std::min(name.size(), padded.size()), padded.begin());
  return padded;
}

std::string Label(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].label;
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  const std::size_t width = layout::kMenuTable[static_cast<int>(row.menu)].labelWidth;
  std::string_view name = value.text;
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.size() > width) {
    diagnostics.Add(file, value.line,
                    "entry " + std::to_string(entry) + "'s label must be 1 to " + std::to_string(width) +
                        " characters without surrounding blanks");
    return std::string(width, ' ');
  }
  std::size_t left = (width - name.size()) / 2;
  std::string label(width, ' ');
  label.replace(left, name.size(), name);
  // The highlight's markers take the label's first and last places: a
  // character there would be hidden under one.
  for (std::size_t place : {std::size_t{0}, width - 1}) {
    if (label[place] == ' ') continue;
    diagnostics.Add(file, value.line,
                    "entry " + std::to_string(entry) + "'s label: '" + label[place] +
                        "' falls under the highlight's marker; at most " + std::to_string(width - 2) +
                        " characters, so the first and last of its " + std::to_string(width) + " places stay blank",
                    value.column + static_cast<int>(place - left));
  }
  return label;
}

void CheckEntryReferences(const Manifest& manifest, int entry, const std::string& file,
                          Diagnostics& diagnostics) {
  const ManifestEntry& e = manifest.entries[entry - 1];
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  std::string expected = std::to_string(row.credit);
  if (e.credit.text != expected)
    diagnostics.Add(file, e.credit.line,
                    "entry " + std::to_string(entry) + " is credited to credit " + expected);
  std::string_view extension = row.kind == reader::TextKind::CellText ? ".ans" : ".txt";
  if (!EndsWith(e.file.text, extension) || e.file.text.find('/') != std::string::npos ||
      HasBytesBelow20h(e.file.text))
    diagnostics.Add(file, e.file.line,
                    "entry " + std::to_string(entry) + "'s text must be a " + std::string(extension) +
                        " file in this folder");
}

}  // namespace issuec
