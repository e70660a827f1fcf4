// Inside the window layer only: connections to the X server that survive the server's end
// and the errors of their requests.
//
// Xlib's own answer to a connection that breaks (the server ended at a logout, or crashed) is
// exit(1) on whichever thread noticed, so the program's destructors would run there while the
// window thread still works. A connection opened here instead marks the display lost
// (MarkDisplayLost in backend.h: the window thread is told and ends the program in order) and
// lets the thread that noticed go on, its Xlib calls on the broken connection failing.
//
// Xlib's answer to a request that fails (a window another program destroyed, for one) is the
// same exit(1). Here a failed request is written to the debug output (the error, the request
// and the resource it named) and the thread goes on: what a failed request means for the
// program (a destroyed window ends the session) the display learns from its events.
//
// What callers rely on:
// - after the loss, a thread other than the one that noticed it must make no Xlib call on that
//   connection, not even XCloseDisplay (Xlib keeps its display lock held for that thread);
//   DisplayLost() tells, and the connection's users check it before every use and keep the
//   connection (KeepLostX11Connection) rather than close it;
// - on a libX11 older than 1.7 (no XSetIOErrorExitHandler), the thread that noticed cannot be
//   let go: it waits there until the program has ended (by the watchdog of MarkDisplayLost at
//   the latest);
// - the error handler is the process's own (Xlib has one for every connection): it is in
//   place from the first connection opened here on.
#pragma once

struct _XDisplay;

namespace platform {

// A connection to $DISPLAY handled as above; null when there is none.
_XDisplay* OpenX11Connection();
// What becomes of a lost connection instead of XCloseDisplay: it is kept, unused, for the
// rest of the process.
void KeepLostX11Connection(_XDisplay* display);

} // namespace platform
