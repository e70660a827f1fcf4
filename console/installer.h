// The console's installer helpers: the "appinfo.xml" record, the filter host's plug-in folders
// from the machine store, and folder listings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files.h"

// The plug-in's files in the program folder, in the order they are installed, and the names by
// which earlier installs are recognised in a target folder.
inline constexpr const char* kPluginFileName = "MV Morvane";
inline constexpr const char* kPluginFileExt = ".8bf";
inline constexpr const char* kHelperFileName = "MV Morvane Helper";
inline constexpr const char* kHelperFileExt = ".8bi";
inline constexpr const char* kEarlierInstallNames[] = {"MV Morvane.8bf", "MV Morvane Helper.8bi", "MV Morvane.lnk"};

// The filter host's key in the machine store: one sub-key per installed version, each with the
// value "PluginPath".
inline constexpr const char* kHostPluginKey = "SOFTWARE\\FilterHost";
inline constexpr std::size_t kMaxPluginPathChars = 259;

// The catalogue host's folder under the user's data home, and its two sub-folders.
inline constexpr const char* kHostUserFolder = "CatalogHost";
inline constexpr const char* kHostModulesFolder = "Modules";
inline constexpr const char* kHostPresetsFolder = "External Editor Presets";

// Writes <appinfo><path>programFolder</path><version>5.2</version></appinfo> to the file.
bool SaveAppInfoXml(const std::filesystem::path& file, const std::filesystem::path& programFolder);

// The plug-in folders the machine store lists, in the order of its sub-keys. Values longer
// than 259 characters (UTF-16 units, as the host's own readers count) and empty ones are left
// out; no key gives an empty list.
void GetHostPluginFolders(std::vector<std::string>& folders);

struct FOLDER_LIST_ENTRY {
    std::filesystem::path path;
    bool isFolder = false;
};

// Appends the folder's entries, then each sub-folder's the same way, names in sorted order.
// Hidden entries (a leading '.') are skipped with everything below them; links are listed but
// never followed, so the walk stays inside the folder.
void ListFolderFiles(const std::filesystem::path& folder, std::vector<FOLDER_LIST_ENTRY>& list);
