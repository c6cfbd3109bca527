/*
 * Builds lines ending in CR LF in a fixed buffer, and makes a session's short texts: the client's
 * address, a random id and a spool file name. What is appended to a TextLine goes through Put,
 * which drops what does not fit, so Ended can write the line end without a check. The views
 * returned point into the object's or the caller's memory and live no longer than that.
 */
#include "session/text_line.h"

#include <sys/random.h>

#include <charconv>
#include <cstdio>
#include <ctime>

namespace session {

void TextLine::Put(char c) {
  if (size_ + 2 < sizeof data_) data_[size_++] = c;  // room kept for the line end
}

TextLine& TextLine::operator<<(std::string_view text) {
  for (char c : text) Put(c);
  return *this;
}

TextLine& TextLine::operator<<(long number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

TextLine& TextLine::Shown(std::string_view text, std::size_t most) {
  if (text.size() > most) text = text.substr(0, most);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes below 0x20, escape among them, and DEL become question marks; bytes from 0x80
    // up pass unchanged.
    Put(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  return *this;
}

// 5400 gives "1 hour 30 minutes": each unit takes its whole count and leaves the rest to the next.
// Units with a zero count are skipped, so 0 seconds adds nothing at all.
TextLine& TextLine::Duration(long seconds) {
  struct Unit {
    long seconds;
    std::string_view one, many;
  };
  constexpr Unit kUnits[] = {{3600, "hour", "hours"}, {60, "minute", "minutes"}, {1, "second", "seconds"}};
  bool first = true;
  for (const Unit& unit : kUnits) {
    const long count = seconds / unit.seconds;
    seconds %= unit.seconds;
    if (count == 0) continue;
    if (!first) *this << " ";
    *this << count << " " << (count == 1 ? unit.one : unit.many);
    first = false;
  }
  return *this;
}

std::string_view TextLine::Ended() {
  // size_ stays as it is, so a second call gives the same line and a later Put overwrites the line
  // end.
  data_[size_] = '\r';
  data_[size_ + 1] = '\n';
  return {data_, size_ + 2};
}

std::string_view ClientAddress(const char* sshConnection) {
  if (sshConnection == nullptr) return {};
  std::string_view text = sshConnection;
  text = text.substr(0, text.find(' '));
  constexpr std::size_t kLongestAddress = 45;  // IPv6 with an IPv4 tail
  if (text.empty() || text.size() > kLongestAddress) return {};
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // An IPv6 zone such as %eth0 makes the whole result empty, and no slash can pass.
    if (!hex && c != '.' && c != ':') return {};
  }
  return text;
}

void MakeSessionId(char (&id)[kSessionIdLength + 1]) {
  unsigned char random[kSessionIdLength / 2] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Never short in practice; the clock still gives each session its own.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    for (std::size_t i = 0; i < sizeof random; ++i)
      random[i] ^= static_cast<unsigned char>((now.tv_nsec >> (i * 5)) + i);
  }
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < sizeof random; ++i) {
    id[2 * i] = kHex[random[i] >> 4];
    id[2 * i + 1] = kHex[random[i] & 0xF];
  }
  id[kSessionIdLength] = '\0';
}

// Time 0, id ab and attempt 2 give 19700101-000000-ab-2.APP.
std::string_view SpoolName(char (&out)[64], long long unixSeconds, std::string_view id, int attempt) {
  const std::time_t when = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  int n;
  if (attempt <= 1) {
    n = std::snprintf(out, sizeof out, "%04d%02d%02d-%02d%02d%02d-%.*s.APP", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(id.size()), id.data());
  } else {
    n = std::snprintf(out, sizeof out, "%04d%02d%02d-%02d%02d%02d-%.*s-%d.APP", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                      static_cast<int>(id.size()), id.data(), attempt);
  }
  // snprintf returns the length it wanted, so 64 or more means a cut name; SpoolApplication turns
  // the empty result into ENAMETOOLONG.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof out) return {};
  return {out, static_cast<std::size_t>(n)};
}

}  // namespace session
