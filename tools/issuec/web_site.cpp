/*
 * Makes the site in steps and stops at the first failure it finds, with the reason in `error`: the
 * kit is checked, then the target folder, then the kit's files are copied, and the issue's image
 * is written last. Nothing is created or copied until both folders have passed.
 */
#include "tools/issuec/web_site.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "issue_format/image_bytes.h"

namespace issuec {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImageFile = "issue.bin";

}  // namespace

bool WriteWebSite(const reader::IssueImage& image, const std::string& kit, const std::string& out, std::string& error) {
  std::error_code ec;
  if (!fs::exists(fs::path(kit) / "index.html", ec) || !fs::exists(fs::path(kit) / "reader.wasm", ec)) {
    error = "no web kit in " + kit + ": build it once with tools/build-web.sh (it makes build-web/kit), or name one in ZINTRA_WEB_KIT";
    return false;
  }
  // issue.bin is the mark of an earlier site. A missing or empty folder passes; one with files
  // passes only when it holds that mark.
  if (fs::exists(out, ec) && !fs::is_empty(out, ec) && !fs::exists(fs::path(out) / kImageFile, ec)) {
    error = out + " holds other files; name a new folder, or an earlier site of an issue";
    return false;
  }
  fs::create_directories(out, ec);
  for (const fs::directory_entry& file : fs::directory_iterator(kit, ec)) {
    // The kit's own issue.bin is passed over, since the image is written below; subfolders are not
    // copied.
    if (!file.is_regular_file() || file.path().filename() == kImageFile) continue;
    fs::copy_file(file.path(), fs::path(out) / file.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy " + file.path().string() + " to " + out + ": " + ec.message();
      return false;
    }
  }
  // A directory that cannot be opened gives an end iterator, so the loop is skipped and only ec
  // tells of it.
  if (ec) {
    error = "cannot read the kit in " + kit + ": " + ec.message();
    return false;
  }
  auto bytes = std::make_unique<std::array<std::uint8_t, reader::kImageFileBytes>>();
  reader::WriteImageFile(image, *bytes);
  std::ofstream file(fs::path(out) / kImageFile, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (!file) {
    error = "cannot write " + (fs::path(out) / kImageFile).string();
    return false;
  }
  return true;
}

}  // namespace issuec
