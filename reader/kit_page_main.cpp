// The reader in a web page, on the issue the page hands it when it starts:
// the web kit's reader, which `issuec web` gives an issue.bin. The page puts
// the file's bytes at zintra_issue_file() and then runs main.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "issue_format/image_bytes.h"
#include "reader/run_reader.h"
#include "web/page_backend.h"
#include "web/reader_address.h"

namespace {

std::array<std::uint8_t, reader::kImageFileBytes> file;
std::uint32_t fileLength = 0;
reader::IssueImage image;

void RunKitReader(console::Pc& pc) {
  if (!reader::ReadImageFile(std::span(file.data(), fileLength), image)) {
    constexpr std::string_view kNotAnIssue = "This site's issue.bin is no issue: make the site again with issuec web.";
    pc.SetTextMode();
    pc.WriteString(12, 4, reinterpret_cast<const std::uint8_t*>(kNotAnIssue.data()), static_cast<int>(kNotAnIssue.size()),
                   0x0F);
    for (;;) pc.ReadKeyNoEcho();
  }
  console::web::RunReaderWithAddresses(pc, image);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* zintra_issue_file() { return file.data(); }
EMSCRIPTEN_KEEPALIVE int zintra_issue_file_room() { return static_cast<int>(file.size()); }
// A file longer than the room is no issue image: it is read as empty.
EMSCRIPTEN_KEEPALIVE void zintra_issue_file_length(int length) {
  fileLength = length >= 0 && static_cast<std::size_t>(length) <= file.size() ? static_cast<std::uint32_t>(length) : 0;
}

}  // extern "C"

int main() { console::web::RunOnPage(RunKitReader); }
