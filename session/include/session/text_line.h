// One line of text for the client or the log, built in a fixed buffer (no
// allocation); what does not fit is cut.
#pragma once

#include <cstddef>
#include <string_view>

namespace session {

class TextLine {
 public:
  TextLine& operator<<(std::string_view text);
  TextLine& operator<<(long number);
  // Control characters shown as '?', at most `most` characters.
  TextLine& Shown(std::string_view text, std::size_t most = 40);
  // "5 minutes", "2 hours", "1 hour 30 minutes", "45 seconds".
  TextLine& Duration(long seconds);
  std::string_view Text() const { return {data_, size_}; }
  // The line with CR LF: right on a terminal in raw or cooked mode alike.
  std::string_view Ended();

 private:
  void Put(char c);
  char data_[512];
  std::size_t size_ = 0;
};

// The client's address from SSH_CONNECTION ("address port address port"),
// only when it looks like an IPv4 or IPv6 address: it names a file.
std::string_view ClientAddress(const char* sshConnection);

inline constexpr std::size_t kSessionIdLength = 12;

// Twelve random hexadecimal digits: the session's directory and the last
// part of its application's name.
void MakeSessionId(char (&id)[kSessionIdLength + 1]);

// "20261225-101500-3f9a2c0b1d4e.APP" (UTC), with "-2", "-3" ... before the
// extension for a later attempt when the name is taken.
std::string_view SpoolName(char (&out)[64], long long unixSeconds, std::string_view id, int attempt);

}  // namespace session
