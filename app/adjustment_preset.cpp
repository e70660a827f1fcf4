// The preset base: naming, saving and loading a preset file, rewriting a copied file's
// identifier in place, and the collection of one kind's presets.
#include "app/adjustment_preset.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <string_view>

#include "foundation/strings.h"
#include "foundation/xml_file.h"

namespace fs = std::filesystem;

namespace {

// The next code point of UTF-8 text; a malformed byte stands for itself (negated, so that it
// never equals a code point).
long NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return -static_cast<long>(lead) - 1;
    }
    long code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 2) {
            ++i;
            return -static_cast<long>(lead) - 1;
        }
        code = code << 6 | (next & 0x3F);
    }
    i += length;
    return code;
}

long LowerCase(long code)
{
    // The Unicode case mapping of the C.UTF-8 locale, where the system has it.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (code < 0)
        return code;
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    return unicode ? static_cast<long>(towlower_l(static_cast<wint_t>(code), unicode)) : code;
}

// The file's name without its last extension ("soft.second.mvqp" gives "soft.second").
std::string NameOfFile(const fs::path& file)
{
    std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

bool NewIdentifier(UniqueID& id)
{
    return platform::CreateGuid(id.guid) == S_OK;
}

} // namespace

bool PresetNamesEqual(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (LowerCase(NextCodePoint(a, i)) != LowerCase(NextCodePoint(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

bool ComposePresetPath(fs::path& out, const fs::path& folder, const std::string& name, const std::string& extension)
{
    out.clear();
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos)
        return false;
    fs::path composed = folder / (name + extension);
    if (composed.native().size() > MaxPresetPathLength)
        return false;
    out = std::move(composed);
    return true;
}

// ---- CAdjustmentPreset ----

CAdjustmentPreset::CAdjustmentPreset(const char* type) : typeName(type ? type : "")
{
    NewIdentifier(id);
}

void CAdjustmentPreset::CopyFrom(const CAdjustmentPreset& source)
{
    id = source.id;
    if (&source != this) {
        name = source.name;
        path = source.path;
    }
}

bool CAdjustmentPreset::SaveToFile(const fs::path& file)
{
    // The old file is not deleted first: the save replaces it at once, and only when the new
    // one was written completely.
    if (file.empty())
        return false;
    TiXmlElement root(typeName.c_str());
    UniqueID text = id;
    root.LinkEndChild(NewXmlTextElement(text.ToString(), "id").release());
    WriteContent(root);
    if (!SaveXmlElementToFile(&root, file))
        return false;
    path = file;
    return true;
}

bool CAdjustmentPreset::LoadFromFile(const fs::path& file, bool newIdentifier)
{
    const XmlElementPtr root = LoadXmlRootElement(file);
    if (!root || typeName != root->Value())
        return false;
    if (newIdentifier) {
        if (!NewIdentifier(id))
            return false;
    } else {
        std::string text;
        UniqueID read;
        if (!GetXmlElementText(text, root->FirstChildElement("id")) || !read.FromString(text.c_str()) ||
            read == ZeroUniqueID())
            return false;
        id = read;
    }
    if (!ReadContent(*root))
        return false;
    path = file;
    name = NameOfFile(file);
    return true;
}

void CAdjustmentPreset::SetName(const std::string& newName)
{
    if (!newName.empty()) {
        name = newName;
        return;
    }
    if (id == ZeroUniqueID())
        NewIdentifier(id);
    UniqueID text = id;
    name = text.ToString();
}

bool CAdjustmentPreset::SaveToFolder(const fs::path& folder, const std::string& extension)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec) || extension.empty() || extension[0] != '.')
        return false;
    fs::path file;
    return ComposePresetPath(file, folder, name, extension) && SaveToFile(file);
}

// ---- RewritePresetFileId ----

bool RewritePresetFileId(const fs::path& file, const UniqueID& newId)
{
    constexpr std::size_t Window = 1024;
    const int fd = open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    struct stat info {};
    // Only a regular file that no one else holds locked.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char bytes[Window];
        const std::size_t want = std::min<std::size_t>(Window, static_cast<std::size_t>(info.st_size));
        const ssize_t got = pread(fd, bytes, want, 0);
        if (got > 0) {
            const std::string_view window(bytes, static_cast<std::size_t>(got));
            const std::string_view text = window.substr(0, std::min(window.find('\0'), window.size()));
            const std::size_t open = text.find("<id>");
            const std::size_t close = text.find("</id>");
            UniqueID replacement = newId;
            const std::string_view idText = replacement.ToString();
            if (open != std::string_view::npos && close != std::string_view::npos && close >= open + 4 &&
                close - (open + 4) == idText.size()) {
                const auto at = static_cast<off_t>(open + 4);
                if (pwrite(fd, idText.data(), idText.size(), at) != static_cast<ssize_t>(idText.size())) {
                    // A short write cannot leave half an identifier: put the old bytes back.
                    pwrite(fd, bytes + open + 4, idText.size(), at);
                }
            }
        }
        flock(fd, LOCK_UN);
    }
    close(fd);
    return true;
}

// ---- CAdjustmentPresets ----

int CAdjustmentPresets::LoadPresets(const fs::path& folder, const std::string& extension)
{
    Clear();
    std::error_code ec;
    if (folder.empty() || extension.empty() || !fs::is_directory(folder, ec))
        return 0;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string fileName = it->path().filename().string();
        std::error_code typeError;
        // Regular files only (through a link is fine): a pipe or device would block the read.
        if (fileName.size() >= extension.size() &&
            fileName.compare(fileName.size() - extension.size(), extension.size(), extension) == 0 &&
            fs::is_regular_file(it->path(), typeError))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    int count = 0;
    for (const fs::path& file : files) {
        std::unique_ptr<CAdjustmentPreset> preset = CreateEmptyPreset();
        if (preset && preset->LoadFromFile(file, false) && Insert(preset))
            ++count;
    }
    return count;
}

void CAdjustmentPresets::GetSortedList(std::vector<CAdjustmentPreset*>& out) const
{
    out.clear();
    for (const auto& [id, preset] : items)
        out.push_back(preset.get());
    std::stable_sort(out.begin(), out.end(), [](const CAdjustmentPreset* a, const CAdjustmentPreset* b) {
        return CompareLogicalW(a->name, b->name) < 0;
    });
}

UniqueID CAdjustmentPresets::FindByName(const std::string& name) const
{
    if (name.empty())
        return ZeroUniqueID();
    for (const auto& [id, preset] : items)
        if (PresetNamesEqual(preset->name, name))
            return id;
    return ZeroUniqueID();
}

bool CAdjustmentPresets::Remove(const UniqueID& id)
{
    const auto it = items.find(id);
    if (it == items.end())
        return false;
    // A link at the path is deleted, never what it points to; a folder there is no preset file.
    const fs::path& file = it->second->path;
    std::error_code ec;
    const fs::file_type type = file.empty() ? fs::file_type::not_found : fs::symlink_status(file, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::directory) {
        fs::remove(file, ec);
        if (ec)
            return false;
    }
    items.erase(it);
    return true;
}

CAdjustmentPreset* CAdjustmentPresets::Find(const UniqueID& id) const
{
    const auto it = items.find(id);
    return it == items.end() ? nullptr : it->second.get();
}

bool CAdjustmentPresets::Insert(std::unique_ptr<CAdjustmentPreset>& preset)
{
    if (!preset || preset->id == ZeroUniqueID() || items.count(preset->id) != 0)
        return false;
    const UniqueID key = preset->id;
    items.emplace(key, std::move(preset));
    return true;
}
