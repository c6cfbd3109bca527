// WEXLNET.APP: the answers as code page 437 text lines, collected in a
// 128-byte buffer that reaches the disk in whole blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "applyform/file_fault.h"
#include "applyform/runtime_error.h"
#include "console/pc.h"

namespace applyform {

inline constexpr const char* kApplicationFileName = "WEXLNET.APP";
inline constexpr std::size_t kBlockSize = 128;

inline constexpr std::string_view kHeaderLine = "                 Application for WEXL Net.";
inline constexpr std::string_view kSectionLine =
    "\xFA\xF9\xFE Personal Views / Thoughts \xFE\xF9\xFA";
inline constexpr std::string_view kFileLabelLead = "\xFA\xF9\xFE ";  // "·∙■ "
inline constexpr std::size_t kFileLabelWordsWidth = 22;

static_assert(kHeaderLine.size() == 42);
static_assert(kSectionLine.size() == 33);

class ApplicationFile {
 public:
  explicit ApplicationFile(console::Pc& pc) : pc_(pc) {}
  // A file still open here (after a break) is released as the system would
  // at the program's end: the bytes in the buffer are lost.
  ~ApplicationFile();
  ApplicationFile(const ApplicationFile&) = delete;
  ApplicationFile& operator=(const ApplicationFile&) = delete;

  // Each ends the program with its runtime error line when the system refuses.
  void Create();
  void WriteAnswer(int number, std::string_view answer);
  void Close();

 private:
  void Put(std::string_view bytes);
  void PutBlanks(std::size_t count);
  void PutByte(std::uint8_t byte);
  void WriteBlock(std::size_t count);
  void IoCheck(CheckSite site);

  console::Pc& pc_;
  int fd_ = -1;
  std::array<std::uint8_t, kBlockSize> buffer_{};
  std::size_t used_ = 0;
  FileFault fault_;  // the failed operation, until checked
};

}  // namespace applyform
