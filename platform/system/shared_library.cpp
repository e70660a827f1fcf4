#include "platform/system/shared_library.h"

#include <dlfcn.h>

namespace platform {

bool SharedLibrary::Load(const std::filesystem::path& absolutePath)
{
    handle = nullptr;
    // dlopen searches the library path for a bare name; a path with a slash is taken as it
    // stands, and only an absolute one is independent of the current folder.
    if (!absolutePath.is_absolute())
        return false;
    handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr;
}

void* SharedLibrary::Export(const char* name) const
{
    if (handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle, name);
}

} // namespace platform
