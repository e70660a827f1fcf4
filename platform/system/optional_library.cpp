#include "platform/system/optional_library.h"

#include <dlfcn.h>

namespace platform {

bool OptionalLibrary::IsAvailable()
{
    std::call_once(opened, [this] { handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL); });
    return handle != nullptr;
}

void* OptionalLibrary::Symbol(const char* name)
{
    return IsAvailable() && name != nullptr ? dlsym(handle, name) : nullptr;
}

} // namespace platform
