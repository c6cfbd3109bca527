// Key scripts from the command line to DOS key bytes.
#include "tools/screenshot/key_script.h"

#include <gtest/gtest.h>

namespace {

using screenshot::DecodeKeyScript;

TEST(KeyScript, DecodesCStyleEscapes) {
  struct Case {
    const char* script;
    std::string keys;
  } cases[] = {
      {"\\r", "\r"},
      {"\\x00\\x50\\r", std::string("\0\x50\r", 3)},  // Down, Enter
      {"\\x1b\\e", "\x1b\x1b"},
      {"ab\\\\c", "ab\\c"},
      {"\\0H", std::string("\0H", 2)},
      {"\\x4", "\x04"},       // one hex digit
      {"\\x4bq", "\x4bq"},    // at most two
  };
  for (const Case& c : cases) {
    auto keys = DecodeKeyScript(c.script);
    ASSERT_TRUE(keys) << c.script;
    EXPECT_EQ(*keys, c.keys) << c.script;
  }
}

TEST(KeyScript, RejectsMalformedEscapes) {
  for (const char* bad : {"\\", "\\q", "\\xg", "ok\\"}) EXPECT_FALSE(DecodeKeyScript(bad)) << bad;
}

}  // namespace
