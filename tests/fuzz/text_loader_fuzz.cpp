// The text loader on arbitrary bytes. Every accepted line is printable code
// page 437, and the lines turned back into UTF-8 and joined give the text
// again (less the CR of each CR LF), since each code page byte has one
// character. A fault names a line and column inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "tools/issuec/source_error.h"
#include "tools/issuec/text_loader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  lines += !text.empty() && text.back() != '\n';

  std::vector<std::string> loaded;
  try {
    loaded = issuec::LoadTextLines(text);
  } catch (const issuec::SourceError& e) {
    Check(e.line() >= 1 && e.line() <= lines);
    Check(e.column() >= 1 && static_cast<std::size_t>(e.column()) <= size + 1);
    return 0;
  }
  Check(loaded.size() == static_cast<std::size_t>(lines));

  std::string again;
  for (const std::string& line : loaded) {
    for (char c : line) {
      const auto byte = static_cast<std::uint8_t>(c);
      Check(byte >= 0x20);
      char utf8[4];
      again.append(utf8, console::Cp437ToUtf8(byte, utf8));
    }
    again.push_back('\n');
  }
  std::string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool endsLine = i + 1 == text.size() || text[i + 1] == '\n';
    if (!(text[i] == '\r' && endsLine)) expected.push_back(text[i]);
  }
  if (!text.empty() && text.back() != '\n') expected.push_back('\n');  // the unended last line
  Check(again == expected);
  return 0;
}
