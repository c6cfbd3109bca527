#include "applyform/application_file.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "applyform/field_table.h"
#include "applyform/lost_application.h"
#include "applyform/new_application.h"
#include "console/end_note.h"

namespace applyform {

namespace {
constexpr std::string_view kLineEnd = "\r\n";

// The blanks after a field's label words pad them to the same width.
constexpr bool EveryLabelFits() {
  for (const FormField& field : kFieldTable)
    if (field.fileWords.size() > kFileLabelWordsWidth) return false;
  return true;
}
static_assert(EveryLabelFits());
}  // namespace

ApplicationFile::~ApplicationFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ApplicationFile::Create() {
  // A write over the file-size limit must fail with EFBIG (disk full, 101)
  // instead of the signal ending the program with no failure line. The
  // terminal backend catches the signal already, and tells our own write
  // from a kill.
  struct sigaction current {};
  sigaction(SIGXFSZ, nullptr, &current);
  if (current.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
  const NewApplication opened = OpenNewApplication();
  fd_ = opened.fd;
  fault_ = opened.fault;
  used_ = 0;
  IoCheck(CheckSite::Create);
}

void ApplicationFile::WriteAnswer(int number, std::string_view answer) {
  if (number == 1) {
    Put(kHeaderLine);
    Put(kLineEnd);
    IoCheck(CheckSite::HeaderLine);
    Put(kLineEnd);
    IoCheck(CheckSite::HeaderGap);
  }
  if (number == kFormSections[1].firstField) {
    Put(kLineEnd);
    IoCheck(CheckSite::SectionGapAbove);
    Put(kSectionLine);
    Put(kLineEnd);
    IoCheck(CheckSite::SectionLine);
    Put(kLineEnd);
    IoCheck(CheckSite::SectionGapBelow);
  }
  const std::string_view words = Field(number).fileWords;
  Put(kFileLabelLead);
  Put(words);
  PutBlanks(kFileLabelWordsWidth - words.size());
  Put(":");
  Put(answer.substr(0, kAnswerLength));
  Put(kLineEnd);
  IoCheck(CheckSite::AnswerLine);
}

void ApplicationFile::Close() {
  if (used_ > 0) WriteBlock(used_);
  if (!fault_) fault_ = LostApplication(fd_, /*byName=*/true);
  // Closed even when that last write failed.
  if (::close(fd_) != 0 && !fault_) fault_ = {FileStep::Close, FaultKind::System, errno};
  fd_ = -1;
  IoCheck(CheckSite::Close);
}

void ApplicationFile::Put(std::string_view bytes) {
  for (char c : bytes) PutByte(static_cast<std::uint8_t>(c));
}

void ApplicationFile::PutBlanks(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) PutByte(' ');
}

void ApplicationFile::PutByte(std::uint8_t byte) {
  if (fault_) return;  // the failure is reported at the next check
  buffer_[used_++] = byte;
  if (used_ == kBlockSize) WriteBlock(kBlockSize);
}

void ApplicationFile::WriteBlock(std::size_t count) {
  used_ = 0;
  ssize_t written;
  do {
    written = ::write(fd_, buffer_.data(), count);
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    fault_ = {FileStep::Write, FaultKind::System, errno};
  } else if (static_cast<std::size_t>(written) < count) {
    fault_ = {FileStep::Write, FaultKind::ShortWrite, 0};  // the disk keeps what it took
  } else {
    fault_ = LostApplication(fd_, /*byName=*/false);
  }
}

void ApplicationFile::IoCheck(CheckSite site) {
  if (!fault_) return;
  const int errorNumber = ErrorNumberOf(fault_);
  // The plain word beside the PC's line, shown once the terminal is restored.
  console::LeaveEndNote({"cannot ", StepWords(fault_.step), ": ", ReasonOf(fault_)});
  const RuntimeErrorLine line = FormatRuntimeError(errorNumber, PlaceOf(site));
  pc_.WriteStandardOutput(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  pc_.ExitProgram(errorNumber);
}

}  // namespace applyform
