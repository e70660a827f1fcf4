#include "platform/shell/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file/private_file.h"

namespace platform {
namespace {

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// An XDG base folder from its variable; relative values are ignored, as the base-directory
// rules ask.
std::filesystem::path XdgBase(const char* variable, const char* fallbackUnderHome)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    const auto home = HomeFolder();
    return home.empty() ? home : home / fallbackUnderHome;
}

// One entry of user-dirs.dirs: NAME="$HOME/sub" or NAME="/absolute". Other forms are ignored.
std::filesystem::path ReadUserDirsEntry(const char* name)
{
    const auto config = XdgBase("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return {};
    std::ifstream file(config / "user-dirs.dirs");
    const std::string prefix = std::string(name) + "=\"";
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0) {
            const auto home = HomeFolder();
            if (home.empty())
                return {};
            value = home.string() + value.substr(5);
        }
        if (value.empty() || value[0] != '/')
            return {};
        return value;
    }
    return {};
}

} // namespace

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path DataFolder()
{
    std::filesystem::path folder;
    if (const char* over = std::getenv("MORVANE_DATA_DIR"); over && *over)
        folder = std::filesystem::absolute(over);
    else if (const auto home = XdgBase("XDG_DATA_HOME", ".local/share"); !home.empty())
        folder = home / "Morvane";
    else
        return {};

    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    return MakePrivateFolder(folder) ? folder : std::filesystem::path();
}

std::filesystem::path GetUserFolder(UserFolder which)
{
    switch (which) {
    case UserFolder::Desktop:
        if (auto dir = ReadUserDirsEntry("XDG_DESKTOP_DIR"); !dir.empty())
            return dir;
        return HomeFolder().empty() ? std::filesystem::path() : HomeFolder() / "Desktop";
    case UserFolder::Pictures:
        if (auto dir = ReadUserDirsEntry("XDG_PICTURES_DIR"); !dir.empty())
            return dir;
        return HomeFolder().empty() ? std::filesystem::path() : HomeFolder() / "Pictures";
    case UserFolder::DataHome:
        return XdgBase("XDG_DATA_HOME", ".local/share");
    case UserFolder::Home:
        return HomeFolder();
    }
    return {};
}

} // namespace platform
