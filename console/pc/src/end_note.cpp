/*
 * Keeps one message in a fixed static buffer, so leaving it allocates nothing; a new note replaces
 * the last, and bytes past 500 are dropped.
 */
#include "console/end_note.h"

#include <cstddef>

namespace console {
namespace {

constexpr std::size_t kNoteSize = 500;
char note[kNoteSize];
std::size_t noteLength = 0;

}  // namespace

void LeaveEndNote(std::initializer_list<std::string_view> parts) {
  noteLength = 0;
  for (std::string_view part : parts)
    for (char c : part)
      if (noteLength < kNoteSize) note[noteLength++] = c;
}

std::string_view EndNote() { return {note, noteLength}; }

void ClearEndNote() { noteLength = 0; }

}  // namespace console
