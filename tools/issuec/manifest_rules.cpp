/*
 * Checks the manifest's values against the rules of the reader's layout and builds the fixed-width
 * fields of the image. Each public function takes one part of the manifest, adds a diagnostic for
 * every rule it finds broken and, apart from CheckEntryReferences, returns the padded field.
 * Faults do not throw, so a caller can go through all the parts and gather everything in one run.
 * A field returned after a fault may be blank, zeroed or clipped, so it is fit for use only if no
 * diagnostic was added. Entry and credit numbers are 1-based, the arrays 0-based.
 */
#include "tools/issuec/manifest_rules.h"

#include <algorithm>

#include "issue_format/issue_layout.h"
#include "tools/issuec/hex_text.h"

namespace issuec {
namespace {

namespace layout = reader::layout;

constexpr int kFarewellLineWidth = 42;
// Two code page 437 bytes C4h (─) and a blank. The manifest's values are already converted, so
// they are compared with these bytes and not with UTF-8.
constexpr std::string_view kCreditLead = "\xC4\xC4 ";

// substr clamps to the length of `s`, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool HasBytesBelow20h(std::string_view s) {
  // The cast matters where char is signed: without it, bytes from 80h up would be negative and
  // count as below 20h.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x20; });
}

// The handle of "── Handle [TAG]", or empty.
std::string_view Handle(std::string_view credit) {
  std::size_t start = credit.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  credit.remove_prefix(start);
  if (!StartsWith(credit, kCreditLead)) return {};
  credit.remove_prefix(kCreditLead.size());
  // "── Handle [TAG]" gives "Handle". Without " [" the find returns npos and the whole rest is
  // taken.
  return credit.substr(0, credit.find(" ["));
}

}  // namespace

std::array<std::uint8_t, reader::layout::kFarewellLength> FarewellMessage(const Manifest& manifest, const std::string& file,
                                             Diagnostics& diagnostics) {
  // Lengths are taken as written, blanks included, because the lines go into the message unpadded.
  const ManifestValue& first = manifest.farewell[0];
  const ManifestValue& second = manifest.farewell[1];
  for (const ManifestValue* line : {&first, &second})
    if (line->text.size() != kFarewellLineWidth)
      diagnostics.Add(file, line->line, line->column,
                      "a farewell line must be 42 characters, this one has " + std::to_string(line->text.size()),
                      line->text.size() > kFarewellLineWidth
                          ? "take " + Counted(static_cast<long>(line->text.size() - kFarewellLineWidth), "character") + " off"
                          : "add " + Counted(static_cast<long>(kFarewellLineWidth - line->text.size()), "character"));
  // PrintDollarString stops at the first '$': one inside a line would cut the message short.
  for (const ManifestValue* line : {&first, &second})
    if (line->text.find('$') != std::string::npos)
      diagnostics.Add(file, line->line, line->column + static_cast<int>(line->text.find('$')),
                      "a farewell line must not hold '$', which would end the message",
                      "write S or another character instead");
  if (!StartsWith(first.text, "ZINTRA ... "))
    diagnostics.Add(file, first.line, first.column, "the first farewell line must begin with \"ZINTRA ... \"",
                    "begin it so: \"ZINTRA ... reader coded by Handle\"");
  // Credit 2 is the coder's. If it lacks its lead, Handle is empty and this rule is skipped;
  // Credit reports that fault itself. The search is case-sensitive and accepts the handle anywhere
  // in the line.
  std::string_view coder = Handle(manifest.credits[1].text);
  if (!coder.empty() && first.text.find(coder) == std::string::npos)
    diagnostics.Add(file, first.line, first.column,
                    "the first farewell line must credit the reader's coder, " + std::string(coder) +
                        " (credit 2)",
                    "name " + std::string(coder) + " in it, or change credit 2");
  std::string_view name = second.text;
  // Prefix and suffix are 6 characters each. More than 12 in all means that they do not overlap
  // and that at least one character is left for the name.
  if (!StartsWith(name, "-  =  ") || !EndsWith(name, "  =  -") || name.size() <= 12) {
    diagnostics.Add(file, second.line, second.column,
                    "the second farewell line must be \"-  =  \" + the group's name + \"  =  -\"",
                    "write it so: \"-  =  THE GROUP'S NAME  =  -\", padded to 42 with the name");
  } else {
    // A 42-character line leaves 30 for the name, starting 6 characters in, which is also the
    // offset added to the column below. Only a to z count as small letters here; accented ones
    // pass.
    name = name.substr(6, name.size() - 12);
    if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      diagnostics.Add(file, second.line, second.column + 6, "the group's name in the farewell must be in capitals",
                      "write the name in capital letters");
  }
  std::array<std::uint8_t, reader::layout::kFarewellLength> message{};
  // Two full lines make 4 + 42 + 4 + 42 + 5 = 97 bytes, with the closing '$' as the last.
  std::string bytes = "\n\r\n\r" + first.text + "\n\r\n\r" + second.text + "\n\r\n\r$";
  // Copied on an exact fit only; with any other length the message stays all zeros.
  if (bytes.size() == message.size()) std::copy(bytes.begin(), bytes.end(), message.begin());
  return message;
}

// The checks do not stop at the first fault, so one credit can get several diagnostics. Leading
// blanks are dropped first and count neither towards the width nor the lead.
std::string Credit(const Manifest& manifest, int number, const std::string& file,
                   Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.credits[number - 1];
  std::string_view text = value.text;
  // For an empty or all-blank text the find returns npos, and the minimum then removes just what
  // there is.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  auto fault = [&](const std::string& what, const std::string& hint) {
    diagnostics.Add(file, value.line, value.column, "credit " + std::to_string(number) + ": " + what, hint);
  };
  if (text.size() > static_cast<std::size_t>(reader::kCreditWidth))
    fault("longer than 30 characters (" + std::to_string(text.size()) + ")",
          "take " + Counted(static_cast<long>(text.size()) - reader::kCreditWidth, "character") + " off the handle or the tag");
  if (!StartsWith(text, kCreditLead))
    fault("must begin with two \xE2\x94\x80 and a blank", "begin it so: \"\xE2\x94\x80\xE2\x94\x80 Handle [TAG]\"");
  // substr throws if it starts past the end, so the start is clamped for texts shorter than the
  // lead.
  std::string_view rest = text.substr(std::min(kCreditLead.size(), text.size()));
  // The last credit is the team's and has no handle, so its bracket must come first.
  bool team = number == reader::kCreditCount;
  std::size_t open = rest.find('[');
  // Asks for at least one character between the brackets: "[]" gives 0 + 2 < 2 and fails, "[X]"
  // gives 0 + 2 < 3 and passes.
  bool bracketed = open != std::string_view::npos && EndsWith(rest, "]") && open + 2 < rest.size();
  if (team) {
    if (!bracketed || open != 0)
      fault("the team's credit names the team in brackets: \"[Team]\"",
            "write it so: \"\xE2\x94\x80\xE2\x94\x80 [The Staff]\"");
  } else if (!bracketed || open < 2 || rest[open - 1] != ' ' || rest[0] == ' ') {
    // The bracket must stand at index 2 or later, after a blank: "H [T]" is the shortest form that
    // passes.
    fault("must name the author and the group tag in brackets: \"Handle [TAG]\"",
          "write the handle, a blank and the tag in brackets");
  }
  // Credits are right-aligned: "── Handle [TAG]" has 15 characters, so 15 of the 30 places before
  // it are blank. One that is too long leaves the field blank.
  std::string padded(reader::kCreditWidth, ' ');
  if (text.size() <= padded.size()) padded.replace(padded.size() - text.size(), text.size(), text);
  return padded;
}

// The length must match the entry's table row exactly, since the footer's quote column is fixed
// there. Trailing blanks are cut before counting, so they cannot make up a short title.
std::string Title(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].title;
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  std::string_view text = value.text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The footer's opening quote stands just before the title's first character.
  if (!text.empty() && text.front() == ' ')
    diagnostics.Add(file, value.line, value.column,
                    "entry " + std::to_string(entry) + "'s title must be left-aligned, without leading blanks",
                    "take the blanks off its beginning");
  if (static_cast<int>(text.size()) != row.titleLength)
    diagnostics.Add(file, value.line, value.column,
                    "entry " + std::to_string(entry) + "'s title must be " +
                        std::to_string(row.titleLength) + " characters (its footer quote stands at column " +
                        std::to_string(row.quoteColumn) + "), this one has " + std::to_string(text.size()),
                    static_cast<int>(text.size()) > row.titleLength
                        ? "take " + Counted(static_cast<long>(text.size()) - row.titleLength, "character") + " off"
                        : "add " + Counted(row.titleLength - static_cast<long>(text.size()), "character") +
                              " (a '!' or a word)");
  std::string padded(reader::kTitleWidth, ' ');
  // Left-aligned. Both minimums clip a title that is too long, so the field keeps its width after
  // a fault.
  padded.replace(0, std::min(text.size(), padded.size()), text.substr(0, padded.size()));
  return padded;
}

std::array<std::uint8_t, reader::kNameWidth> Name(const Manifest& manifest, int entry, const std::string& file,
                                                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].name;
  const std::string& name = value.text;
  const std::string which = "entry " + std::to_string(entry) + "'s name";
  // The test for empty comes first because front() and back() need at least one character.
  bool wellFormed = !name.empty() && name.size() <= reader::kNameWidth && name.front() >= 'a' &&
                    name.front() <= 'z' && name.back() != '-';
  for (char c : name) wellFormed = wellFormed && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
  if (!wellFormed)
    diagnostics.Add(file, value.line, value.column,
                    which + " must be 1 to " + std::to_string(reader::kNameWidth) +
                        " lowercase letters, digits and hyphens, starting with a letter (\"top-picks\")",
                    "write it in lowercase, with hyphens between words and no hyphen at the end");
  // Words the command line and the web page keep for themselves.
  if (name == "all" || name == "applyform")
    diagnostics.Add(file, value.line, value.column, which + " \"" + name + "\" is kept for the reader itself",
                    "choose another name");
  // Comparing with earlier entries only puts the fault on the later of two equal names and reports
  // the pair once.
  for (int before = 1; before < entry; ++before)
    if (manifest.entries[before - 1].name.text == name)
      diagnostics.Add(file, value.line, value.column,
                      which + " \"" + name + "\" is already entry " + std::to_string(before) + "'s",
                      "give each entry a name of its own");
  // Padded with zeros, not blanks. A name that fills all the places has no zero after it, so
  // readers of the field must stop at kNameWidth.
  std::array<std::uint8_t, reader::kNameWidth> padded{};
  std::copy_n(name.begin(), std::min(name.size(), padded.size()), padded.begin());
  return padded;
}

std::string Label(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics) {
  const ManifestValue& value = manifest.entries[entry - 1].label;
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  // The width depends on the menu the entry sits in, so the same label may fit one entry and not
  // another.
  const std::size_t width = layout::kMenuTable[static_cast<int>(row.menu)].labelWidth;
  std::string_view name = value.text;
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.size() > width) {
    diagnostics.Add(file, value.line, value.column,
                    "entry " + std::to_string(entry) + "'s label must be 1 to " + std::to_string(width) +
                        " characters without surrounding blanks, this one has " + std::to_string(name.size()),
                    name.size() > width ? "take " + Counted(static_cast<long>(name.size() - width), "character") + " off"
                                        : "write the label without blanks around it; the reader centres it");
    // Returning here keeps the unsigned subtraction below from wrapping for a name wider than the
    // label.
    return std::string(width, ' ');
  }
  // An odd spare blank goes to the right: 7 characters in a width of 10 get 1 blank before and 2
  // after.
  std::size_t left = (width - name.size()) / 2;
  std::string label(width, ' ');
  label.replace(left, name.size(), name);
  // The highlight's markers take the label's first and last places: a
  // character there would be hidden under one.
  for (std::size_t place : {std::size_t{0}, width - 1}) {
    // The name has no outer blanks, so a place is taken only if the name reaches it. In a width of
    // 10, 8 characters pass, 9 cover the first place and 10 cover both, which gives two faults.
    if (label[place] == ' ') continue;
    // An end place can be taken only when `left` is 0, so the subtraction does not wrap and gives
    // the character's offset in the name.
    diagnostics.Add(file, value.line, value.column + static_cast<int>(place - left),
                    "entry " + std::to_string(entry) + "'s label: '" + label[place] +
                        "' falls under the highlight's marker",
                    "at most " + std::to_string(width - 2) + " characters, so the first and last of its " +
                        std::to_string(width) + " places stay blank");
  }
  return label;
}

// Checks the two values that point elsewhere, the credit number and the text file's name. It does
// not look whether the file exists.
void CheckEntryReferences(const Manifest& manifest, int entry, const std::string& file,
                          Diagnostics& diagnostics) {
  const ManifestEntry& e = manifest.entries[entry - 1];
  const layout::EntryRow& row = layout::kEntryTable[entry - 1];
  std::string expected = std::to_string(row.credit);
  // Compared as text, so "02" does not pass for credit 2.
  if (e.credit.text != expected)
    diagnostics.Add(file, e.credit.line, e.credit.column,
                    "entry " + std::to_string(entry) + " is credited to credit " + expected,
                    "write credit: \"" + expected + "\" (the entries' credits are fixed; change the credit's text instead)");
  // The table decides whether an entry is coloured or plain, and the extension has to agree. The
  // comparison is case-sensitive: ".ANS" is refused.
  std::string_view extension = row.kind == reader::TextKind::CellText ? ".ans" : ".txt";
  if (!EndsWith(e.file.text, extension) || e.file.text.find('/') != std::string::npos ||
      HasBytesBelow20h(e.file.text))
    diagnostics.Add(file, e.file.line, e.file.column,
                    "entry " + std::to_string(entry) + "'s text must be a " + std::string(extension) +
                        " file in this folder",
                    row.kind == reader::TextKind::CellText
                        ? std::string("entry ") + std::to_string(entry) + " is coloured: name an .ans file beside the manifest"
                        : std::string("entry ") + std::to_string(entry) + " is plain: name a .txt file beside the manifest");
}

}  // namespace issuec
