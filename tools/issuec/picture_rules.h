// The rules of the pictures: where lines, bands, labels, frames and
// shadows must stand and in which colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "issue_format/issue_layout.h"
#include "tools/issuec/ansi_art.h"
#include "tools/issuec/diagnostics.h"

namespace issuec {

// Reports a picture's faults at the file line that wrote the cell.
class PictureReport {
 public:
  PictureReport(Diagnostics& diagnostics, std::string file, const AnsiPicture& picture)
      : diagnostics_(diagnostics), file_(std::move(file)), picture_(picture) {}
  void Fault(int row, int column, const std::string& what, const std::string& hint);
  // The cell must hold `character`, and `attribute` unless it is negative.
  void Expect(int row, int column, std::uint8_t character, int attribute = -1,
              std::string_view role = {});
  void ExpectLineShade(int row, int column, std::string_view role);
  const AnsiPicture& picture() const { return picture_; }

 private:
  static constexpr int kMostFaults = 12;  // then the file's report stops
  Diagnostics& diagnostics_;
  std::string file_;
  const AnsiPicture& picture_;
  int faults_ = 0;
};

// Pictures must have exactly their rows (ansilove sizes a picture by its
// last written row).
void CheckRowCount(PictureReport& report, int rows);

void CheckTitlePicture(PictureReport& report);
void CheckBarPicture(PictureReport& report);
void CheckViewerHeader(PictureReport& report);
void CheckViewerFooter(PictureReport& report);
// `labels` are the menu's padded item labels in item order.
void CheckBoxPicture(PictureReport& report, const reader::layout::MenuRow& menu,
                     const std::vector<std::string>& labels);

}  // namespace issuec
