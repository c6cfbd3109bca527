// The source files as the plain-text outputs should show them, read
// on their own: the manifest's names, labels, titles and credits as UTF-8,
// and each entry's lines from its .txt or .ans file (trailing blanks
// dropped), with the attribute of each cell for the coloured ones.
#pragma once

#include <string>
#include <vector>

#include "console/cell.h"

namespace reader::testing {

struct SourceEntry {
  std::string name, label, title, credit;  // the credit without its leading rule
  std::string file;
};

// Entries 1-13 of the manifest, in menu order.
std::vector<SourceEntry> SourceEntries();

struct SourceLine {
  std::string text;
  std::vector<console::Attribute> attributes;  // by column, for an .ans source
};

std::vector<SourceLine> SourceLines(int entryNumber);

// Code page 437 bytes as UTF-8.
std::string Utf8Of(const std::string& cp437);

}  // namespace reader::testing
