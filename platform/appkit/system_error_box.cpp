#include "platform/appkit/system_error_box.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process/process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// zenity in an absolute folder of PATH, or empty.
fs::path FindZenityProgram()
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    const std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        const fs::path candidate = fs::path(folder) / "zenity";
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

void ShowSystemErrorBox(std::string_view title, std::string_view text)
{
    const char* display = std::getenv("DISPLAY");
    const fs::path zenity = display != nullptr && display[0] != 0 ? FindZenityProgram() : fs::path();
    if (!zenity.empty()) {
        Process box;
        const std::vector<std::string> arguments = {"--error", "--no-markup", "--title=" + std::string(title),
                                                    "--text=" + std::string(text)};
        if (box.Start(zenity, arguments, ProcessOutput::Discard)) {
            box.Wait(-1);
            return;
        }
    }
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
                 text.data());
}

} // namespace platform
