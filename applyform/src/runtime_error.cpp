/*
 * Maps errno values and check sites to table entries, with a fallback when nothing matches, and
 * builds the error line from left to right in a fixed buffer.
 */
#include "applyform/runtime_error.h"

namespace applyform {

int ErrorNumberForErrno(int errnoValue) {
  for (const ErrnoMapping& m : kErrnoMappings)
    if (m.errnoValue == errnoValue) return m.errorNumber;
  return kOtherFailure;
}

const CheckPlace& PlaceOf(CheckSite site) {
  for (const CheckPlace& p : kCheckPlaces)
    if (p.site == site) return p;
  return kCheckPlaces[0];
}

namespace {
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

char* PutHex(char* out, std::uint16_t value) {
  // Highest digit first: 0x1A2F gives 1, A, 2, F at shifts 12, 8, 4, 0.
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(value >> shift) & 0xF];
  return out;
}

char* PutText(char* out, std::string_view text) {
  for (char c : text) *out++ = c;
  return out;
}
}  // namespace

RuntimeErrorLine FormatRuntimeError(int errorNumber, const CheckPlace& place) {
  RuntimeErrorLine line{};
  // Keeps the number to three digits: 5 prints as 005, 1005 also as 005, a negative one as 000.
  // The whole line takes 33 characters.
  const int n = errorNumber < 0 ? 0 : errorNumber % 1000;
  char* out = PutText(line.data(), "Runtime error ");
  *out++ = static_cast<char>('0' + n / 100);
  *out++ = static_cast<char>('0' + n / 10 % 10);
  *out++ = static_cast<char>('0' + n % 10);
  out = PutText(out, " at ");
  out = PutHex(out, place.segment);
  *out++ = ':';
  out = PutHex(out, place.offset);
  PutText(out, ".\r\n");
  return line;
}

}  // namespace applyform
