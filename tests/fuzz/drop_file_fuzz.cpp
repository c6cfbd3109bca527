// The drop file parser on arbitrary text: it never reads past the text,
// a success has its fields in range and names inside the text, and a
// refusal names a line the text could have.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/drop_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const door::DropFileResult result = door::ParseDropFile(text);
  if (!result.ok) {
    Check(!result.error.empty());
    Check(result.line >= 0 && result.line <= 65);
    return 0;
  }
  const door::DropFile& f = result.fields;
  Check(f.minutesLeft >= 0 && f.secondsLeft >= 0);
  Check(f.connection != door::Connection::TelnetSocket || f.socketHandle >= 0);
  Check(Inside(f.realName, text) && Inside(f.alias, text));
  return 0;
}
