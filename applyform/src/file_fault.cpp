/*
 * Translates a file fault into the error number and the words shown to the user. Faults the
 * program detects itself take both from one table row, while those the system reported are worked
 * out from their errno.
 */
#include "applyform/file_fault.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "applyform/runtime_error.h"

namespace applyform {
namespace {

// The numbers kErrnoMappings gives ENOENT and EACCES, so both kinds of fault report alike.
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;

struct KindRow {
  FaultKind kind;
  int errorNumber;
  std::string_view reason;
};

// Kept in step with applyform/ERRORS.md.
constexpr KindRow kKindRows[] = {
    {FaultKind::ShortWrite, kDiskFull, "No space left on device"},  // as a full disk says it
    {FaultKind::SymbolicLink, kAccessDenied, "Is a symbolic link"},
    {FaultKind::Fifo, kAccessDenied, "Is a FIFO"},
    {FaultKind::Socket, kAccessDenied, "Is a socket"},
    {FaultKind::CharacterDevice, kAccessDenied, "Is a character device"},
    {FaultKind::BlockDevice, kAccessDenied, "Is a block device"},
    {FaultKind::OtherType, kAccessDenied, "Is not a regular file"},
    {FaultKind::Locked, kAccessDenied, "Locked (another applyform is writing it)"},
    {FaultKind::TooLarge, kAccessDenied, "Larger than any application (over 64 KiB)"},
    {FaultKind::Unlinked, kPathNotFound, "Removed while the form wrote it"},
    {FaultKind::Replaced, kPathNotFound, "Replaced by another file while the form wrote it"},
};

struct StepRow {
  FileStep step;
  std::string_view words;
};

constexpr StepRow kStepRows[] = {
    {FileStep::Create, "create WEXLNET.APP"},
    {FileStep::BackUp, "back up WEXLNET.APP as WEXLNET.BAK"},
    {FileStep::Empty, "empty WEXLNET.APP"},
    {FileStep::Write, "write WEXLNET.APP"},
    {FileStep::Close, "close WEXLNET.APP"},
};

// Null for System and None, which have no row; callers then fall back to errnoValue.
const KindRow* RowOf(FaultKind kind) {
  for (const KindRow& row : kKindRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

int ErrorNumberOf(const FileFault& fault) {
  // Locked gives 5 from its row; System with ENOSPC has no row and gives 101 through the errno
  // mapping.
  if (const KindRow* row = RowOf(fault.kind)) return row->errorNumber;
  return ErrorNumberForErrno(fault.errnoValue);
}

std::string_view StepWords(FileStep step) {
  for (const StepRow& row : kStepRows)
    if (row.step == step) return row.words;
  return kStepRows[0].words;
}

std::string_view ReasonOf(const FileFault& fault) {
  if (const KindRow* row = RowOf(fault.kind)) return row->reason;
  // The view points into strerror's own storage, which a later strerror call may overwrite, so use
  // it before then.
  return std::strerror(fault.errnoValue);
}

FaultKind KindOfFileType(unsigned mode) {
  // None also covers a directory, so this result alone does not tell a caller that the name can be
  // written.
  if (S_ISREG(mode) || S_ISDIR(mode)) return FaultKind::None;
  // Matches only a mode read without following links, as lstat does; stat would report the
  // target's type.
  if (S_ISLNK(mode)) return FaultKind::SymbolicLink;
  if (S_ISFIFO(mode)) return FaultKind::Fifo;
  if (S_ISSOCK(mode)) return FaultKind::Socket;
  if (S_ISCHR(mode)) return FaultKind::CharacterDevice;
  if (S_ISBLK(mode)) return FaultKind::BlockDevice;
  return FaultKind::OtherType;
}

}  // namespace applyform
