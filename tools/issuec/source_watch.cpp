/*
 * Takes a snapshot of the directory as a map from file name to write time and size. Whole maps are
 * compared, so one test finds saved, added and removed files alike.
 */
#include "tools/issuec/source_watch.h"

#include <system_error>

namespace issuec {

std::map<std::string, SourceWatch::Stamp> SourceWatch::Scan() const {
  std::map<std::string, Stamp> stamps;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(directory_, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Editors' swap, lock and backup files come and go while one types.
    if (name.empty() || name.front() == '.' || name.back() == '~' || name.front() == '#') continue;
    // The error code keeps a file that vanishes during the scan from throwing.
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    stamps[name] = {it->last_write_time(fileError), it->file_size(fileError)};
  }
  return stamps;
}

bool SourceWatch::Changed() {
  std::map<std::string, Stamp> now = Scan();
  if (now == stamps_) return false;
  // The new snapshot becomes the base, so one save is reported once.
  stamps_ = std::move(now);
  return true;
}

}  // namespace issuec
