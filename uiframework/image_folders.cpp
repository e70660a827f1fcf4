// Collecting photo files from folders and making output folders.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "uiframework/file_types.h"

namespace CVCTRL {

namespace {

namespace fs = std::filesystem;

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct Entry {
    std::string name;
    bool file = false;   // a regular file, or a link to one
    bool folder = false; // a real folder: a link to a folder is not descended into
};

// The folder's visible entries in name order; nothing when it cannot be read.
std::vector<Entry> ListFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        Entry entry;
        entry.name = it->path().filename().string();
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        std::error_code ignored;
        const fs::file_status own = it->symlink_status(ignored);
        entry.folder = fs::is_directory(own);
        entry.file = !entry.folder && fs::is_regular_file(it->status(ignored));
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

void Collect(const std::string& folder, const std::vector<std::string>& extensions, std::vector<std::string>& out,
             bool withSubfolders)
{
    const std::vector<Entry> entries = ListFolder(folder);
    for (const Entry& entry : entries) {
        if (!entry.file)
            continue;
        if (extensions.empty()) {
            out.push_back(folder + entry.name);
            continue;
        }
        const std::size_t dot = entry.name.rfind('.');
        if (dot == std::string::npos)
            continue;
        const std::string extension = LowerAscii(entry.name.substr(dot));
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            out.push_back(folder + entry.name);
    }
    if (!withSubfolders)
        return;
    for (const Entry& entry : entries)
        if (entry.folder)
            Collect(folder + entry.name + "/", extensions, out, withSubfolders);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// Makes the folder after the folders above it, top down; the root is never made.
bool MakeWithParents(std::string path)
{
    if (IsFolder(path))
        return true;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t last = path.rfind('/');
    if (last != std::string::npos && last > 0 && !MakeWithParents(path.substr(0, last)))
        return false;
    // Another thread may make it at the same moment; what counts is that it exists after.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    return IsFolder(path);
}

} // namespace

int FindImageFiles(const char* folder, const std::vector<std::string>& extensions, std::vector<std::string>& out,
                   bool withSubfolders)
{
    out.clear();
    if (!folder || !*folder || !IsFolder(folder))
        return 0;
    std::string start = folder;
    if (start.back() != '/')
        start += '/';
    std::vector<std::string> lowered;
    for (const std::string& extension : extensions)
        lowered.push_back(LowerAscii(extension));
    Collect(start, lowered, out, withSubfolders);
    return static_cast<int>(out.size());
}

bool CreateFolder(const char* path)
{
    if (!path)
        return false;
    std::string folder = path;
    if (folder.size() < 2)
        return false;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/")
        return false;
    return MakeWithParents(folder);
}

bool CreateParentFolder(const char* path)
{
    if (!path)
        return false;
    const std::string file = path;
    if (file.size() <= 3)
        return false;
    const std::size_t last = file.rfind('/');
    if (last == std::string::npos)
        return false;
    if (last == 0)
        return IsFolder("/"); // a file right in the root: its folder is there, and never made
    return CreateFolder(file.substr(0, last).c_str());
}

} // namespace CVCTRL
