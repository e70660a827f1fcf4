#include "console/installer.h"

#include <algorithm>
#include <ostream>
#include <system_error>

#include "console/cl_cmd_line.h"
#include "foundation/files.h"
#include "foundation/shell.h"
#include "foundation/xml_file.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;

namespace {

bool IsHiddenName(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    const std::string_view other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool IsEarlierInstallName(const fs::path& path)
{
    const std::string name = path.filename().string();
    return std::any_of(std::begin(kEarlierInstallNames), std::end(kEarlierInstallNames),
                       [&](const char* known) { return SameNameIgnoringCase(name, known); });
}

// The text's length as the host's readers count it: UTF-16 units.
std::size_t Utf16Length(const std::string& text)
{
    std::size_t units = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool ExistsAsEntry(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

} // namespace

bool SaveAppInfoXml(const fs::path& file, const fs::path& programFolder)
{
    std::string folder = programFolder.string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    TiXmlElement root("appinfo");
    // Written in the order of their names; the plug-in looks them up by name.
    const std::pair<const char*, std::string> children[] = {{"path", folder}, {"version", "5.2"}};
    for (const auto& [name, text] : children) {
        XmlElementPtr element = NewXmlTextElementW(text.c_str(), name);
        if (!element)
            return false;
        root.LinkEndChild(element.release());
    }
    return SaveXmlElementToFile(&root, file);
}

void GetHostPluginFolders(std::vector<std::string>& folders)
{
    platform::RegistryKey hostKey;
    if (!hostKey.Open(platform::RegistryRoot::LocalMachine, kHostPluginKey))
        return;
    for (std::size_t index = 0;; ++index) {
        const auto name = hostKey.EnumSubKey(index);
        if (!name)
            break;
        platform::RegistryKey versionKey;
        if (!versionKey.Open(platform::RegistryRoot::LocalMachine, std::string(kHostPluginKey) + "\\" + *name))
            continue;
        auto value = versionKey.GetString("PluginPath");
        if (!value)
            continue;
        value->resize(std::min(value->size(), value->find('\0')));
        if (!value->empty() && Utf16Length(*value) <= kMaxPluginPathChars)
            folders.push_back(std::move(*value));
    }
}

void ListFolderFiles(const fs::path& folder, std::vector<FOLDER_LIST_ENTRY>& list)
{
    std::vector<FOLDER_LIST_ENTRY> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (IsHiddenName(path))
            continue;
        std::error_code typeError;
        entries.push_back({path, it->symlink_status(typeError).type() == fs::file_type::directory});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    list.insert(list.end(), entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (entry.isFolder)
            ListFolderFiles(entry.path, list);
    }
}

void CLrCmdLine::WriteAppInfo()
{
    // The plug-in cannot find the program without this record, so a failed write fails the run.
    const fs::path file = m_dataFolder / "appinfo.xml";
    std::error_code ec;
    if (!m_dataFolder.empty())
        fs::create_directories(m_dataFolder, ec);
    if (m_dataFolder.empty() || ec || !SaveAppInfoXml(file, m_programFolder))
        Fail("Error! Failed write file: " + file.string());
}

void CLrCmdLine::InstallHostModule()
{
    // The name must be one real sub-folder of the program folder: never the program folder
    // itself, never a way out of it.
    const fs::path name(m_moduleFolderName);
    if (m_moduleFolderName.empty() || name.has_parent_path() || name == "." || name == ".." ||
        m_hostModulesFolder.empty())
        return;
    const fs::path source = m_programFolder / name;
    const fs::path target = m_hostModulesFolder / name;
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return;
    fs::create_directory(target, ec);
    if (!fs::is_directory(target, ec))
        return;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (IsHiddenName(it->path()) || !it->is_regular_file(entryError))
            continue;
        const fs::path copy = target / it->path().filename();
        // A read-only copy is replaced too; the copy is left writable by its owner.
        const auto permissions = fs::status(it->path(), entryError).permissions() | fs::perms::owner_write;
        if (CopyFileData(it->path(), copy, true))
            fs::permissions(copy, permissions, entryError);
    }
}

void CLrCmdLine::InstallFilterPlugin(bool shortcut, const std::optional<std::string>& folder)
{
    if (folder) {
        InstallFilterPluginTo(shortcut, *folder);
        return;
    }
    std::vector<std::string> folders;
    GetHostPluginFolders(folders);
    for (const auto& each : folders)
        InstallFilterPluginTo(shortcut, each);
}

void CLrCmdLine::InstallFilterPluginTo(bool shortcut, const std::string& folderText)
{
    Print("Install PS plugins to folder: " + folderText);
    fs::path folder(folderText);
    if (folder.is_relative() && !folder.empty())
        folder = m_startFolder / folder;
    std::error_code ec;
    if (folderText.empty() || !fs::is_directory(folder, ec))
        Fail("Target folder doesn't exist!");
    const fs::path realFolder = fs::canonical(folder, ec);
    const fs::path realProgram = fs::weakly_canonical(m_programFolder, ec);
    if (realFolder.empty() || IsSameOrUnderFolder(realFolder, realProgram))
        Fail("Illegal folder!");

    // The filter is checked before earlier copies go, so a failed install keeps the old one.
    const fs::path filterSource = m_programFolder / (std::string(kPluginFileName) + kPluginFileExt);
    if (!fs::is_regular_file(filterSource, ec))
        Fail("Error! Filter file doesn't exist: " + filterSource.string());

    // Earlier copies, by their file names only; an entry inside one already taken goes with it.
    std::vector<FOLDER_LIST_ENTRY> entries;
    ListFolderFiles(folder, entries);
    std::vector<fs::path> earlier;
    for (const auto& entry : entries) {
        const bool insideTaken = std::any_of(earlier.begin(), earlier.end(), [&](const fs::path& taken) {
            return IsSameOrUnderFolder(entry.path, taken);
        });
        if (!insideTaken && IsEarlierInstallName(entry.path))
            earlier.push_back(entry.path);
    }
    if (!earlier.empty()) {
        DeleteFSObjects(earlier.data(), static_cast<int>(earlier.size()));
        for (const auto& path : earlier) {
            if (ExistsAsEntry(path))
                Fail("Cannot delete file: " + path.string());
        }
    }

    const std::pair<const char*, const char*> files[] = {{kPluginFileName, kPluginFileExt},
                                                         {kHelperFileName, kHelperFileExt}};
    for (const auto& [name, ext] : files) {
        const std::string fileName = std::string(name) + ext;
        const fs::path source = m_programFolder / fileName;
        if (!fs::is_regular_file(source, ec)) {
            if (ext == kPluginFileExt)
                Fail("Error! Filter file doesn't exist: " + source.string());
            continue;
        }
        const fs::path target = folder / fileName;
        if (shortcut) {
            // The shortcut keeps the plug-in's own name, so a host that looks for its plug-ins
            // by extension finds it.
            std::error_code linkError;
            fs::create_symlink(fs::absolute(source), target, linkError);
            if (linkError)
                Fail("Error! Failed create shortcut file: " + target.string());
        } else if (!CopyFileData(source, target, true)) {
            Fail("Error! Failed copy file: " + target.string());
        }
    }
}
