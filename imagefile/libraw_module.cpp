#include "imagefile/libraw_module.h"

#include <filesystem>
#include <mutex>
#include <string>

#include "platform/system/shared_library.h"
#include "platform/shell/folders.h"

namespace ImageFile {

namespace {

std::mutex g_folderMutex;
std::string g_folderForTesting;

} // namespace

void SetLibRawModuleFolderForTesting(const char* folder)
{
    std::lock_guard<std::mutex> hold(g_folderMutex);
    g_folderForTesting = folder != nullptr ? folder : "";
}

const MorvaneLibRawFunctions* LibRawModule()
{
    static const MorvaneLibRawFunctions* const table = [] {
        std::filesystem::path folder;
        {
            std::lock_guard<std::mutex> hold(g_folderMutex);
            folder = g_folderForTesting.empty() ? platform::ProgramFolder() : std::filesystem::path(g_folderForTesting);
        }
        // Never looked for elsewhere: an empty folder gives a relative name, which is refused.
        platform::SharedLibrary module;
        if (!module.Load(folder / kLibRawModuleFile))
            return static_cast<const MorvaneLibRawFunctions*>(nullptr);
        const auto get = reinterpret_cast<MorvaneLibRawTable>(module.Export(kLibRawModuleExport));
        return get != nullptr ? get() : nullptr;
    }();
    return table;
}

} // namespace ImageFile
