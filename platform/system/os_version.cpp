#include "platform/system/os_version.h"

#include <sys/utsname.h>

namespace platform {

OsVersion ParseOsRelease(const char* release)
{
    OsVersion version;
    int* parts[] = {&version.major, &version.minor, &version.patch};
    const char* p = release ? release : "";
    for (int* part : parts) {
        if (*p < '0' || *p > '9')
            break;
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            if (value < 1'000'000)
                value = value * 10 + (*p - '0');
            ++p;
        }
        *part = static_cast<int>(value);
        if (*p != '.')
            break;
        ++p;
    }
    return version;
}

OsVersion RunningOsVersion()
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return ParseOsRelease(names.release);
}

} // namespace platform
