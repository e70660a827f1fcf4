// The running system's version: the kernel release as three numbers (for the program's
// user agent). Numbers the release does not give are 0.
#pragma once

namespace platform {

struct OsVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

OsVersion RunningOsVersion();

// The leading "major.minor.patch" of a release text such as "6.1.0-18-amd64".
OsVersion ParseOsRelease(const char* release);

} // namespace platform
