// The drop file a board writes before it runs a door: DOOR32.SYS (eleven
// lines, the caller's connection by type and handle) or DOOR.SYS (the
// 52-line form, the connection always standard input and output). Which
// one is told by the content, not by the file's name. Pure: the text in,
// the fields or the line at fault out.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

enum class DropFileKind { Door32, DoorSys };

// How the caller is connected: the door's own standard input and output
// (a local session, or a board that relays the connection through pipes
// or a pseudo-terminal), or a telnet socket the board lets the door
// inherit.
enum class Connection { StandardStreams, TelnetSocket };

struct DropFile {
  DropFileKind kind = DropFileKind::Door32;
  Connection connection = Connection::StandardStreams;
  int socketHandle = -1;  // for TelnetSocket: the inherited descriptor
  long baud = 0;          // 0: a local session
  int minutesLeft = 0;
  // The caller's time to the second: DOOR.SYS gives it (line 18); else
  // the minutes.
  long secondsLeft = 0;
  int node = 0;
  // Views into the parsed text, for the operator's log; the door shows
  // neither.
  std::string_view realName, alias;
};

struct DropFileResult {
  bool ok = false;
  DropFile fields;
  int line = 0;            // the line at fault (1-based); 0 for the file as a whole
  std::string_view error;  // what is wrong with it
};

DropFileResult ParseDropFile(std::string_view text);

}  // namespace door
