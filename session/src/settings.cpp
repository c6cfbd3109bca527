/*
 * Turns the text of a settings file into a Settings object, or names the first line that is wrong.
 * ParseSettings cuts out one line at a time, finds its name in kEntries and passes the entry to
 * Apply, which reads the value by the entry's kind and stores it through a member pointer. Values
 * are stored as the lines are read, so after an error the object keeps what earlier lines set.
 */
#include "session/settings.h"

#include <charconv>

namespace session {
namespace {

constexpr long kMostSeconds = 366L * 24 * 60 * 60;
constexpr long kMostSessions = 1'000'000;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

long ParseCount(std::string_view text) {
  long value = 0;
  // from_chars takes neither a leading blank nor a plus sign and stops at the first character that
  // is no digit; end must reach the end of the text, or 5x would pass as 5.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostSessions) return -1;
  return value;
}

bool SetPath(Path& path, std::string_view value) {
  if (value.empty() || value.front() != '/') return false;
  // The cast matters where char is signed: UTF-8 bytes would be negative there and be refused as
  // blanks.
  for (char c : value)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  return path.Set(value);
}

enum class Kind { Path, Duration, Count, SetUpOnly };

// Apply picks the member pointer by kind without a null check, so a Path row needs path, and a
// Duration or Count row needs number.
struct Entry {
  std::string_view name;
  Kind kind;
  Path Settings::*path;
  long Settings::*number;
};

constexpr Entry kEntries[] = {
    {"sessions_directory", Kind::Path, &Settings::sessionsDirectory, nullptr},
    {"spool_directory", Kind::Path, &Settings::spoolDirectory, nullptr},
    {"slots_directory", Kind::Path, &Settings::slotsDirectory, nullptr},
    {"idle_limit", Kind::Duration, nullptr, &Settings::idleSeconds},
    {"session_limit", Kind::Duration, nullptr, &Settings::sessionSeconds},
    {"sessions_per_address", Kind::Count, nullptr, &Settings::perAddress},
    {"sessions_in_all", Kind::Count, nullptr, &Settings::inAll},
    {"account", Kind::SetUpOnly, nullptr, nullptr},
    {"operator_group", Kind::SetUpOnly, nullptr, nullptr},
    {"session_program", Kind::SetUpOnly, nullptr, nullptr},
};
constexpr std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];

// Reads one value into its setting; the error's words, or empty.
std::string_view Apply(const Entry& entry, std::string_view value, Settings& settings) {
  switch (entry.kind) {
    case Kind::Path:
      return SetPath(settings.*entry.path, value) ? "" : "wants an absolute path without blanks";
    case Kind::Duration:
      // Stored before it is judged: a refused value leaves -1 in the setting.
      settings.*entry.number = ParseDuration(value);
      return settings.*entry.number > 0 ? "" : "wants a time such as 300, 90s, 5m or 2h";
    case Kind::Count:
      settings.*entry.number = ParseCount(value);
      return settings.*entry.number > 0 ? "" : "wants a whole number from 1";
    case Kind::SetUpOnly: return value.empty() ? "wants a value" : "";
  }
  return "";
}

}  // namespace

bool Path::Set(std::string_view value) {
  // An equal length is refused too, as one zero byte must remain to end the text; a refused value
  // leaves the old one in place.
  if (value.size() >= text.size()) return false;
  text.fill('\0');
  value.copy(text.data(), value.size());
  return true;
}

Settings::Settings() {
  sessionsDirectory.Set("/var/lib/zintra/sessions");
  spoolDirectory.Set("/var/spool/zintra");
  slotsDirectory.Set("/var/lib/zintra/slots");
}

long ParseDuration(std::string_view text) {
  long unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 's': unit = 1; break;
      case 'm': unit = 60; break;
      case 'h': unit = 60 * 60; break;
      // Zero marks a missing unit letter: 300 keeps its last digit and counts seconds, while 5x
      // keeps its x and fails below.
      default: unit = 0;
    }
    if (unit != 0) text.remove_suffix(1);
    else unit = 1;
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A lone m is empty by now and fails. Dividing the limit keeps the product below from
  // overflowing: hours may reach 31622400 / 3600 = 8784.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMostSeconds / unit)
    return -1;
  return value * unit;
}

SettingsError ParseSettings(std::string_view text, Settings& settings) {
  bool seen[kEntryCount] = {};
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Cut at the first # wherever it stands, so no value can hold one.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {lineNumber, "is not a 'name = value' line"};
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    std::size_t index = 0;
    while (index < kEntryCount && kEntries[index].name != name) ++index;
    if (index == kEntryCount) return {lineNumber, "names no setting"};
    if (seen[index]) return {lineNumber, "sets a setting again"};
    seen[index] = true;
    if (const std::string_view fault = Apply(kEntries[index], value, settings); !fault.empty())
      return {lineNumber, fault};
  }
  return {};
}

}  // namespace session
