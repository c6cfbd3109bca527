/*
 * Cuts one line at a time off the front of the text and converts it, counting from 1 for the
 * faults.
 */
#include "tools/issuec/text_loader.h"

#include "tools/issuec/cp437_text.h"

namespace issuec {

std::vector<std::string> LoadTextLines(std::string_view utf8, std::vector<SourceError>* faults) {
  std::vector<std::string> lines;
  int number = 0;
  while (!utf8.empty()) {
    std::size_t newline = utf8.find('\n');
    std::string_view line = utf8.substr(0, newline);
    // Without a LF the rest is taken whole, which ends the loop.
    utf8.remove_prefix(newline == std::string_view::npos ? utf8.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    try {
      lines.push_back(Cp437FromUtf8(line, ++number));
    } catch (const SourceError& fault) {
      if (!faults) throw;
      faults->push_back(fault);
      // The empty line keeps later lines at their own index.
      lines.emplace_back();
    }
  }
  return lines;
}

}  // namespace issuec
