// How a failed file operation is reported: the operating system's error
// mapped onto the PC's runtime error numbers, the fixed place of each check,
// and the "Runtime error NNN at XXXX:XXXX." line.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace applyform {

inline constexpr int kDiskFull = 101;          // a block write took fewer bytes than given
inline constexpr int kWriteProtected = 150;
inline constexpr int kOtherFailure = 162;      // anything the table below does not name

struct ErrnoMapping {
  int errnoValue;
  int errorNumber;
};

// Kept in step with applyform/ERRORS.md.
inline constexpr auto kErrnoMappings = std::to_array<ErrnoMapping>({
    {ENOENT, 3},  // path not found: the current directory is gone
    {ENOTDIR, 3},
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, 4},  // too many open files
    {ENFILE, 4},
    {EACCES, 5},  // access denied: a read-only file, a directory of that name
    {EPERM, 5},
    {EISDIR, 5},
    {ETXTBSY, 5},
    {ENOSPC, kDiskFull},
    {EFBIG, kDiskFull},
    {EDQUOT, kDiskFull},
    {EROFS, kWriteProtected},
    {ENXIO, 152},  // drive not ready: the device behind the name is missing
    {ENODEV, 152},
    {EIO, 160},    // device write fault: the only thing this program does to the disk is write
});

int ErrorNumberForErrno(int errnoValue);

// Every check of the application file has its own place.
enum class CheckSite { Create, HeaderLine, HeaderGap, SectionGapAbove, SectionLine, SectionGapBelow, AnswerLine, Close };

struct CheckPlace {
  CheckSite site;
  std::uint16_t segment, offset;
};

inline constexpr std::array<CheckPlace, 8> kCheckPlaces = {{
    {CheckSite::Create, 0x0000, 0x00A3},
    {CheckSite::HeaderLine, 0x0000, 0x0112},
    {CheckSite::HeaderGap, 0x0000, 0x0127},
    {CheckSite::SectionGapAbove, 0x0000, 0x0151},
    {CheckSite::SectionLine, 0x0000, 0x0166},
    {CheckSite::SectionGapBelow, 0x0000, 0x017B},
    {CheckSite::AnswerLine, 0x0000, 0x01C4},
    {CheckSite::Close, 0x0000, 0x0209},
}};

const CheckPlace& PlaceOf(CheckSite site);

// "Runtime error 005 at 0000:00A3." and CR LF.
inline constexpr std::size_t kRuntimeErrorLineLength = 33;
using RuntimeErrorLine = std::array<char, kRuntimeErrorLineLength>;
RuntimeErrorLine FormatRuntimeError(int errorNumber, const CheckPlace& place);

}  // namespace applyform
