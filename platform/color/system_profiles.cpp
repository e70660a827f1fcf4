#include "platform/color/system_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

namespace {

std::vector<std::filesystem::path> SplitSearchPath(const char* value)
{
    std::vector<std::filesystem::path> out;
    const std::string text = value;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start)
            out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::filesystem::path> CandidateFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    if (dataDirs == nullptr || *dataDirs == '\0')
        dataDirs = "/usr/local/share:/usr/share";
    for (const auto& dir : SplitSearchPath(dataDirs))
        folders.push_back(dir / "color" / "icc");

    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0')
        folders.push_back(std::filesystem::path(dataHome) / "icc");
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::filesystem::path(home) / ".local" / "share" / "icc");
    return folders;
}

bool HasProfileExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".icc" || ext == ".icm";
}

bool Matches(const std::filesystem::path& path, const ColorProfileFilter& filter)
{
    // Little CMS reads the header and tag directory only, so this stays cheap for large files.
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (profile == nullptr)
        return false;
    const bool match = !filter.byClass || static_cast<std::uint32_t>(cmsGetDeviceClass(profile)) == filter.deviceClass;
    cmsCloseProfile(profile);
    return match;
}

} // namespace

std::vector<std::filesystem::path> ColorProfileFolders()
{
    std::vector<std::filesystem::path> existing;
    for (const auto& folder : CandidateFolders()) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec) &&
            std::find(existing.begin(), existing.end(), folder) == existing.end())
            existing.push_back(folder);
    }
    return existing;
}

std::vector<std::filesystem::path> EnumColorProfiles(const ColorProfileFilter& filter)
{
    std::vector<std::filesystem::path> found;
    for (const auto& folder : ColorProfileFolders()) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError) && HasProfileExtension(it->path()))
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (auto& file : files) {
            if (Matches(file, filter))
                found.push_back(std::move(file));
        }
    }
    return found;
}

} // namespace platform
