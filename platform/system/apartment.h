// The per-thread start of the component runtime that imaging and shell calls expect. Here it
// is only a count per thread: entering never fails, answers S_OK the first time on a thread
// and S_FALSE when the thread is already inside; each successful enter is matched by a leave.
#pragma once

#include "platform/result.h"

namespace platform {

HRESULT EnterApartment();
void LeaveApartment();

} // namespace platform
