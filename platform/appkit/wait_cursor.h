// The application-wide wait cursor: counted, so nested users may each begin and end it; while
// it is held every window of the program shows the wait cursor whatever its own.
#pragma once

namespace platform::appkit {

void BeginWaitCursor();
void EndWaitCursor(); // an end without a begin does nothing
// How many begins are not yet ended.
int WaitCursorCount();

} // namespace platform::appkit
