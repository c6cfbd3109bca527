// The rules that tie the menu and entry tables, on tables broken one field
// at a time: each rule names its own fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "issue_format/issue_layout.h"

namespace {

namespace layout = reader::layout;
using reader::MenuId;

using Menus = std::array<layout::MenuRow, 4>;
using Entries = std::array<layout::EntryRow, reader::kEntryCount>;

// One way to break the tables: `breakIt` changes the copies it is handed, and `fault` is the whole
// text the check must then return.
struct BrokenTable {
  const char* name;
  std::function<void(Menus&, Entries&)> breakIt;
  std::string fault;
};

// googletest finds this by the argument's type and prints the case's name in place of the object's
// bytes.
void PrintTo(const BrokenTable& c, std::ostream* os) { *os << c.name; }

// Entries are numbered from 1 and the array from 0, so entry 13 is at index 12.
layout::EntryRow& E(Entries& entries, int number) { return entries[number - 1]; }

// The lengths depend on each other: a text of 1601 characters needs 21 lines, and its maxTopLine
// is then 21 - 17 = 4. A text of 17 lines or fewer cannot scroll, so its maxTopLine is 0.
const BrokenTable kCases[] = {
    {"entry 1 one line short", [](Menus&, Entries& e) { E(e, 1).lines = 84; },
     "lines is not textLength / 80 rounded up"},
    {"entry 2 a line over", [](Menus&, Entries& e) { E(e, 2).lines = 52; },
     "lines is not textLength / 80 rounded up"},
    {"entry 9 window a line short", [](Menus&, Entries& e) { E(e, 9).maxTopLine = 16; },
     "maxTopLine is not max(0, lines - 17)"},
    {"single page that scrolls", [](Menus&, Entries& e) { E(e, 13).maxTopLine = 1; },
     "maxTopLine is not max(0, lines - 17)"},
    {"entry 9 quote off by one", [](Menus&, Entries& e) { E(e, 9).quoteColumn = 20; },
     "quoteColumn is not 7 + titleLength"},
    {"title wider than its field",
     [](Menus&, Entries& e) {
       // The quote column moves along, 7 + 27 = 34, so that the title's width is the only rule
       // broken.
       E(e, 3).titleLength = 27;
       E(e, 3).quoteColumn = 34;
     },
     "titleLength outside 1-26"},
    {"blank title",
     [](Menus&, Entries& e) {
       // Here too the column follows, 7 + 0 = 7, and leaves the empty title as the one fault.
       E(e, 13).titleLength = 0;
       E(e, 13).quoteColumn = 7;
     },
     "titleLength outside 1-26"},
    {"item past its menu", [](Menus&, Entries& e) { E(e, 4).item = 5; }, "item outside its menu"},
    {"item row of another item", [](Menus&, Entries& e) { E(e, 12).itemRow = 19; },
     "itemRow is not the item-th row of its menu"},
    {"credit 9", [](Menus&, Entries& e) { E(e, 5).credit = 9; }, "credit outside 1-8"},
    {"an entry under Quit", [](Menus&, Entries& e) { E(e, 13).menu = MenuId::Quit; },
     "an entry belongs to Quit"},
    {"an Info entry moved to Articles",
     [](Menus&, Entries& e) {
       // The item changes with the menu because the fault wanted is the count of entries in each
       // menu, not the item's place in its new one.
       E(e, 4).menu = MenuId::Articles;
       E(e, 4).item = 7;
     },
     "entries per menu differ from itemRows"},
    {"label narrower than the box",
     [](Menus& m, Entries&) { m[static_cast<int>(MenuId::Info)].labelWidth = 21; },
     "labelWidth is not boxWidth - 2"},
};

class TableRules : public testing::TestWithParam<BrokenTable> {};

TEST_P(TableRules, NameTheBrokenRule) {
  // These are copies, so each case starts from the unbroken tables and leaves nothing behind for
  // the next.
  Menus menus = layout::kMenuTable;
  Entries entries = layout::kEntryTable;
  GetParam().breakIt(menus, entries);
  EXPECT_EQ(std::string(layout::BrokenTableRule(menus, entries)), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Table, TableRules, testing::ValuesIn(kCases));

// The cases above start from these tables, so they must pass unchanged; an empty text means that
// no rule is broken.
TEST(IssueTables, KeepEveryRule) {
  EXPECT_EQ(std::string(layout::BrokenTableRule(layout::kMenuTable, layout::kEntryTable)), "");
}

}  // namespace
