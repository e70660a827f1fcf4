// System libraries that only some runs need (sound, the web), opened on their first use rather
// than by the loader at the program's start, so a start that never plays a sound or fetches a
// page does not pay for them and everything they bring with them. A library is found the way
// the loader finds the program's own: by its soname in the system's folders. Missing, it gives
// no functions and its caller goes on without it. Any thread; a library stays open until the
// process ends.
#pragma once

#include <mutex>

namespace platform {

class OptionalLibrary {
public:
    explicit OptionalLibrary(const char* soname) : soname(soname) {}
    OptionalLibrary(const OptionalLibrary&) = delete;
    OptionalLibrary& operator=(const OptionalLibrary&) = delete;

    // The function of that name, opening the library on the first call; null when the library
    // or the function is missing.
    template <typename Function> Function Find(const char* name)
    {
        return reinterpret_cast<Function>(Symbol(name));
    }
    bool IsAvailable();

private:
    void* Symbol(const char* name);

    const char* soname;
    std::once_flag opened;
    void* handle = nullptr;
};

} // namespace platform
