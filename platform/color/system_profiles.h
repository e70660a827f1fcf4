// The installed colour profiles of this system, standing in for the system colour directory
// and its enumeration. Profiles live in the system folders ($XDG_DATA_DIRS/color/icc, by
// default /usr/local/share/color/icc and /usr/share/color/icc) and in the user's folder
// ($XDG_DATA_HOME/icc, by default ~/.local/share/icc), sub-folders included. Safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// ICC device classes an enumeration can filter on (header bytes 12..15, big-endian).
constexpr std::uint32_t kProfileClassMonitor = 0x6D6E7472; // 'mntr'

struct ColorProfileFilter {
    // With byClass set only profiles of deviceClass are listed; otherwise every readable one.
    bool byClass = false;
    std::uint32_t deviceClass = 0;
};

// The profile folders that exist now: system folders first, then the user's.
std::vector<std::filesystem::path> ColorProfileFolders();

// Full paths of the ".icc" and ".icm" files in those folders that match the filter, each
// folder's files in name order. Files that are not ICC profiles are left out.
std::vector<std::filesystem::path> EnumColorProfiles(const ColorProfileFilter& filter);

} // namespace platform
