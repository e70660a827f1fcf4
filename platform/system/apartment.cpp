#include "platform/system/apartment.h"

namespace platform {
namespace {
thread_local int depth = 0;
}

HRESULT EnterApartment() { return depth++ == 0 ? S_OK : S_FALSE; }

void LeaveApartment()
{
    if (depth > 0)
        --depth;
}

} // namespace platform
