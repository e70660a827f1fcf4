#include "platform/system/guid.h"

#include <uuid/uuid.h>

#include <cstring>

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace platform {

HRESULT CreateGuid(GUID& out)
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    // The text form of a UUID is its 16 bytes in order, so the first three groups are
    // big-endian numbers.
    out.Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    out.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    out.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    return S_OK;
}

} // namespace platform
