/*
 * Checks that console bytes become UTF-8 text, with carriage returns dropped and tab and line feed
 * kept.
 */
#include "console/fd_output.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

TEST(StandardOutputText, IsUtf8WithUnixLineEnds) {
  const std::uint8_t bytes[] = {'H', 'i', 0x0D, 0x0A, 0x82, 0x09, 0xB0, 0x0D};
  // Leaves three bytes for each input byte, which B0h needs.
  char out[3 * sizeof bytes];
  EXPECT_EQ(std::string(out, StandardOutputText(bytes, sizeof bytes, out)), "Hi\n\u00e9\t\u2591");
}

}  // namespace
}  // namespace console
