// The rules of the manifest's strings: farewell, credits, titles, labels.
#pragma once

#include <array>
#include <string>

#include "issue_format/issue_layout.h"
#include "tools/issuec/diagnostics.h"
#include "tools/issuec/manifest.h"

namespace issuec {

// The 97-byte '$'-string, or faults reported.
std::array<std::uint8_t, reader::layout::kFarewellLength> FarewellMessage(const Manifest& manifest, const std::string& file,
                                             Diagnostics& diagnostics);
// A credit right-aligned in 30 characters.
std::string Credit(const Manifest& manifest, int number, const std::string& file,
                   Diagnostics& diagnostics);
// An entry's title padded to 26.
std::string Title(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics);
// An entry's short name, NUL-padded to 16; also checks it against the
// names of the entries before it.
std::array<std::uint8_t, reader::kNameWidth> Name(const Manifest& manifest, int entry, const std::string& file,
                                                  Diagnostics& diagnostics);
// An entry's item label as wide as its box, centred unless it fills it.
std::string Label(const Manifest& manifest, int entry, const std::string& file,
                  Diagnostics& diagnostics);
// The entry's credit number and file name against the tables.
void CheckEntryReferences(const Manifest& manifest, int entry, const std::string& file,
                          Diagnostics& diagnostics);

}  // namespace issuec
