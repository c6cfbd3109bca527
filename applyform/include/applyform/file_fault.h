// A refused operation on the application file, as the program reports it:
// the runtime error number for the PC's line, and the step and the reason
// for the plain line on standard error.
#pragma once

#include <string_view>

namespace applyform {

inline constexpr const char* kBackupFileName = "WEXLNET.BAK";

enum class FileStep { Create, BackUp, Empty, Write, Close };

enum class FaultKind {
  None,
  System,           // the system refused: its errno tells why
  ShortWrite,       // a block write took fewer bytes than it was given
  SymbolicLink,     // never written through
  Fifo,             // never opened for writing: it could block, or feed another program
  Socket,
  CharacterDevice,
  BlockDevice,
  OtherType,
  Locked,           // another form is writing it
  TooLarge,         // larger than any application the form writes
  Unlinked,         // written, but the file lost its name (its directory removed)
  Replaced,         // written, but the name now holds another file
};

struct FileFault {
  FileStep step = FileStep::Create;
  FaultKind kind = FaultKind::None;
  int errnoValue = 0;  // for FaultKind::System
  explicit operator bool() const { return kind != FaultKind::None; }
};

// The PC's runtime error number: the system's errno mapped as in
// runtime_error.h, 101 for a short write, 5 (access denied) for a name
// that is not a regular file or is locked.
int ErrorNumberOf(const FileFault& fault);

// "create WEXLNET.APP", "back up WEXLNET.APP as WEXLNET.BAK", ...
std::string_view StepWords(FileStep step);

// strerror of the errno, or the words for a fault the system did not name.
std::string_view ReasonOf(const FileFault& fault);

// The kind for a file type other than a regular file or a directory;
// FaultKind::None for those two.
FaultKind KindOfFileType(unsigned mode);

}  // namespace applyform
