// The emulated PC on a BBS caller's connection: frames through the
// renderer's ANSI-BBS mode, keys from a BBS terminal (through the telnet
// layer on a socket), and the caller's time limit. Nothing is ever asked
// of the terminal or awaited from it.
//
// A slow link never holds stale frames: a frame is drawn only once the
// link has carried the last one, from the display as it is then, diffed
// against what really went out; the link is given a twentieth of a
// second's worth at a time (at the board's speed), and the rows of a stale frame
// that have not gone out yet are dropped, so the caller always catches up
// with the latest screen.
#pragma once

#include <memory>

#include "console/backend.h"
#include "door/door_session.h"

namespace door {

// Thrown by the backend's waits once the caller's minutes have run out,
// once: whoever runs the program then ends it with its farewell.
struct TimeUp {};

std::unique_ptr<console::Backend> MakeDoorBackend(const DoorSession& session);

}  // namespace door
