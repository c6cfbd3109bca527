// Notices when an issue's source files are saved, added or removed, by
// comparing each file's time and size with the last look.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace issuec {

class SourceWatch {
 public:
  explicit SourceWatch(std::string directory) : directory_(std::move(directory)) { stamps_ = Scan(); }
  // True when anything changed since the last call (or since the start).
  bool Changed();

 private:
  using Stamp = std::pair<std::filesystem::file_time_type, std::uintmax_t>;
  std::map<std::string, Stamp> Scan() const;

  std::string directory_;
  std::map<std::string, Stamp> stamps_;
};

}  // namespace issuec
