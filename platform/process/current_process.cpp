#include "platform/process/current_process.h"

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(getpid());
}

std::string CurrentProcessFileName()
{
    std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
    std::string first;
    if (commandLine && std::getline(commandLine, first, '\0') && !first.empty()) {
        const std::string name = std::filesystem::path(first).filename().string();
        if (!name.empty())
            return name;
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.filename().string();
}

std::filesystem::path ModuleOfAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
        return {};
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    return error ? std::filesystem::path() : path;
}

} // namespace platform
