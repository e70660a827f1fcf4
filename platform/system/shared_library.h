// Libraries the program loads at run time, by an absolute path only: never through the
// library search path or the current folder, so no file placed elsewhere can stand in for
// one. A loaded library stays loaded until the process ends.
#pragma once

#include <filesystem>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;

    // False for a path that is not absolute, a missing file, or one that is not a loadable
    // library for this process (wrong format, missing dependencies).
    bool Load(const std::filesystem::path& absolutePath);
    bool IsLoaded() const { return handle != nullptr; }

    // The address of an exported symbol; null when not loaded or not exported.
    void* Export(const char* name) const;

private:
    void* handle = nullptr;
};

} // namespace platform
