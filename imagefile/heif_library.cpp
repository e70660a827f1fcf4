#include "imagefile/heif_library.h"

#include <mutex>
#include <string>

#include "platform/system/optional_library.h"

namespace ImageFile {

namespace {

std::mutex g_nameMutex;
std::string g_soname = "libheif.so.1";

} // namespace

void SetHeifLibraryForTesting(const char* soname)
{
    std::lock_guard<std::mutex> hold(g_nameMutex);
    g_soname = soname != nullptr ? soname : "";
}

const HeifFunctions& Heif()
{
    static const HeifFunctions table = [] {
        std::string soname;
        {
            std::lock_guard<std::mutex> hold(g_nameMutex);
            soname = g_soname;
        }
        static const std::string name = soname; // the library keeps a pointer to its name
        static platform::OptionalLibrary library(name.c_str());
        HeifFunctions found;
        bool complete = true;
#define MORVANE_HEIF_FIND(name)                                                                                        \
    found.name = library.Find<decltype(found.name)>(#name);                                                            \
    complete = complete && found.name != nullptr;
        MORVANE_HEIF_FUNCTIONS(MORVANE_HEIF_FIND)
#undef MORVANE_HEIF_FIND
        if (!complete)
            found = HeifFunctions();
        found.complete = complete;
        return found;
    }();
    return table;
}

} // namespace ImageFile
