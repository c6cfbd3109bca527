// The issue's entries as plain text: found by their short names, listed
// one a line, printed under their headings, with the coloured entries'
// colours as SGR when asked.
#pragma once

#include <string_view>

#include "issue_format/issue_image.h"
#include "reader/entry_text.h"
#include "reader_plain/text_output.h"

namespace reader::plain {

// Between the parts of a heading or a list line: " — ".
inline constexpr std::string_view kDash = " \u2014 ";

// The operand that names every entry, in menu order.
inline constexpr std::string_view kAllEntries = "all";

// The entry called `name` ("news"), or 0.
int FindEntry(const IssueImage& image, std::string_view name);

// "news, members, ..., top-picks".
void WriteEntryNames(const IssueImage& image, TextOutput& out);

// A menu's bar label ("QoRIX Info"), an entry's item label ("News File")
// and title, and its credit without the leading rule ("Vexa [QoRIX]").
CellText MenuName(const IssueImage& image, MenuId menu);
CellText ItemLabel(const IssueImage& image, int entryNumber);
CellText Title(const IssueImage& image, int entryNumber);
CellText CreditName(const IssueImage& image, int entryNumber);

// One line an entry, in menu order: its name, menu, title and credit in
// columns at least two blanks apart.
void ListEntries(const IssueImage& image, TextOutput& out);

// "Title — Credit" and a blank line.
void WriteHeading(const IssueImage& image, int entryNumber, TextOutput& out);

// The heading, then the entry's lines; with `colours`,
// a coloured entry's runs in SGR, each line ending in the colours' reset.
void PrintEntry(const IssueImage& image, int entryNumber, TextOutput& out, bool colours);

}  // namespace reader::plain
