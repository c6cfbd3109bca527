// The line-by-line reader on arbitrary standard input, as a transcript
// (its answers written back) with or without pages: whatever is typed, it
// writes nothing but printable text and line ends, and ends with the
// farewell and status 0.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "issue_format/issue_image.h"
#include "reader_plain/linear_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A file in memory holding `bytes`, read from its start.
int MemoryFile(const std::uint8_t* bytes, std::size_t size) {
  const int fd = memfd_create("linear-reader", 0);
  Check(fd >= 0);
  Check(write(fd, bytes, size) == static_cast<ssize_t>(size));
  Check(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

std::string Contents(int fd) {
  std::string text;
  Check(lseek(fd, 0, SEEK_SET) == 0);
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every line may open an entry of a few kilobytes: keep the output small.
  if (size < 1 || size > 512) return 0;
  const int input = MemoryFile(data + 1, size - 1);
  const int output = MemoryFile(nullptr, 0);
  reader::plain::LinearOptions options;
  options.inputFd = input;
  options.outputFd = output;
  options.pageLines = data[0] % 2 == 0 ? 0 : 4 + data[0] % 40;
  options.echoAnswers = true;
  Check(reader::plain::RunLinearReader(reader::kIssueImage, options) == 0);
  const std::string text = Contents(output);
  close(input);
  close(output);
  // Well-formed UTF-8 of printable characters: no C0 or C1 control, no DEL.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    Check(length > 0 && i + length <= text.size());
    char32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      Check((next & 0xC0) == 0x80);
      code = code << 6 | (next & 0x3F);
    }
    Check(code == '\n' || (code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F)));
    i += length;
  }
  const std::string_view last = "=  -\n\n";  // the farewell's last line
  Check(text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0);
  return 0;
}
