#include "platform/shell/volumes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The mount table writes space, tab, new line and backslash as three octal digits.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool Under(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace

std::vector<std::string> ParseMountedVolumes(const std::string& mountTable)
{
    std::vector<std::string> volumes{"/"};
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint))
            continue;
        if (device.rfind("/dev/", 0) != 0)
            continue;
        std::string path = Unescape(mountPoint);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (!Under(path, "/media") && !Under(path, "/run/media") && !Under(path, "/mnt"))
            continue;
        if (std::find(volumes.begin(), volumes.end(), path) == volumes.end())
            volumes.push_back(path);
    }
    return volumes;
}

std::vector<std::string> ListMountedVolumes()
{
    std::ifstream file("/proc/self/mounts");
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    return ParseMountedVolumes(text.str());
}

} // namespace platform
