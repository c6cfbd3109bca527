// A program started with --door FILE: the drop file opened and its
// connection checked by StartUp, before anything is sent, and the session
// kept for RunProgram.
#pragma once

#include <string_view>

#include "door/door_session.h"

namespace console {

// Opens the session the drop file at `path` names; on a fault writes one
// line ("reader: DOOR32.SYS:9: minutes left: not a number") to standard
// error and ends the process with status 2, having sent nothing.
void StartDoor(std::string_view programName, std::string_view path);

// The session StartDoor opened, or null for a program not run as a door.
const door::DoorSession* DoorSessionToRun();

}  // namespace console
