// A program's own plain word on why it ended, for standard error. It waits
// until the terminal is restored, so that it lands on the user's screen
// below the program's last one, in the words of a Unix tool: the note
// "cannot create WEXLNET.APP: Permission denied" is written as
// "applyform: cannot create WEXLNET.APP: Permission denied".
#pragma once

#include <initializer_list>
#include <string_view>

namespace console {

// The note is the parts joined (a later note replaces an earlier one) and
// cut at 500 bytes; a line end is added when it is written.
void LeaveEndNote(std::initializer_list<std::string_view> parts);
std::string_view EndNote();
void ClearEndNote();

}  // namespace console
