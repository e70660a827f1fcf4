#include "uiframework/ui_texts.h"

#include <stdexcept>

#include "foundation/dictionary.h"
#include "imagefile/image_file.h"
#include "imagefile/program_paths.h"
#include "platform/system/unfinished_write.h"
#include "platform/window/key_names.h"

namespace CVCTRL {

namespace {

const char* Text(const char* key) { return localization::GetDictionary().GetText(key); }

} // namespace

void LoadStringDictionaries(const std::filesystem::path& folder)
{
    struct LanguageFile {
        const char* name;
        const char* english;
        bool required;
    };
    static constexpr LanguageFile kFiles[] = {
        {"com.lc", "en_com.lc", true},
        {"cvctrl.lc", "en_cvctrl.lc", true},
        {"wm.lc", "en_wm.lc", false},
        {"app.lc", "en.lc", true},
    };
    localization::dictionary& dictionary = localization::GetDictionary();
    for (const LanguageFile& file : kFiles) {
        const std::filesystem::path english = folder / file.english;
        if (dictionary.Load(folder / file.name, false)) {
            dictionary.LoadFallback(english);
            continue;
        }
        if (!dictionary.Load(english, false) && file.required)
            throw std::runtime_error("The language file " + english.string() + " cannot be read.");
    }
}

std::string GetKeyName(UINT virtualKey)
{
    switch (virtualKey & 0xFF) {
    case VK_BACK: return Text("IDS_KEYNAME_BACKSPACE");
    case VK_TAB: return Text("IDS_KEYNAME_TAB");
    case VK_RETURN: return Text("IDS_KEYNAME_ENTER");
    case VK_SHIFT:
    case platform::VK_LSHIFT:
    case platform::VK_RSHIFT: return Text("IDS_KEYNAME_SHIFT");
    case VK_CONTROL:
    case platform::VK_LCONTROL:
    case platform::VK_RCONTROL: return Text("IDS_KEYNAME_CTRL");
    case VK_MENU:
    case platform::VK_LMENU:
    case platform::VK_RMENU: return Text("IDS_KEYNAME_ALT");
    case VK_ESCAPE: return Text("IDS_KEYNAME_ESCAPE");
    case VK_SPACE: return Text("IDS_KEYNAME_SPACE");
    default: break;
    }
    const UINT scanCode = platform::MapVirtualKey(virtualKey & 0xFF, platform::MAPVK_VK_TO_VSC);
    char name[50] = {};
    platform::GetKeyNameText(static_cast<std::int32_t>(scanCode << 16 | 0x40000001u), name, sizeof name);
    return name;
}

std::string GetShortcutText(UINT key, UINT modifier1, UINT modifier2)
{
    std::string keyName = GetKeyName(key);
    // Letters in capitals; our key names are ASCII, other bytes stay as they are.
    for (char& c : keyName)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::string text;
    for (UINT modifier : {modifier1, modifier2})
        if (modifier & 0xFF)
            text += GetKeyName(modifier) + "+";
    return text + keyName;
}

std::string GetMenuItemText(const std::string& label, bool opensDialog)
{
    return opensDialog ? label + "\u2026" : label;
}

std::string GetMenuItemTextWithShortcut(const std::string& label, const char* shortcut, bool opensDialog)
{
    std::string text = GetMenuItemText(label, opensDialog);
    if (shortcut && *shortcut)
        text += std::string("\t") + shortcut;
    return text;
}

std::string GetNotPutBackText(const std::filesystem::path& kept)
{
    return localization::FormatText(Text("IDS_MSG_FILE_NOT_PUT_BACK"), {kept.string()});
}

std::string GetUnfinishedWritesText(const std::vector<platform::UnfinishedWriteReport>& reports)
{
    std::string lines;
    for (const platform::UnfinishedWriteReport& report : reports) {
        const char* key = "IDS_MSG_UNFINISHED_PUT_BACK";
        switch (report.end) {
        case platform::UnfinishedWriteEnd::PutBack: break;
        case platform::UnfinishedWriteEnd::KeptNew: key = "IDS_MSG_UNFINISHED_KEPT_NEW"; break;
        case platform::UnfinishedWriteEnd::NotPutBack: key = "IDS_MSG_UNFINISHED_NOT_PUT_BACK"; break;
        case platform::UnfinishedWriteEnd::FileChanged: key = "IDS_MSG_UNFINISHED_FILE_CHANGED"; break;
        }
        if (!lines.empty())
            lines += "\n";
        lines += localization::FormatText(Text(key), {report.file.string(), report.keptOld.string()});
    }
    return lines.empty() ? lines : localization::FormatText(Text("IDS_MSG_UNFINISHED_WRITES"), {lines});
}

std::string GetErrorText(int code, bool reading)
{
    switch (code) {
    case ImageFile::ERR_OK: return {};
    case ImageFile::ERR_FILE_NOT_ACCESSIBLE:
        return Text(reading ? "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE" : "IDS_MSG_FILE_NOT_WRITABLE");
    case ImageFile::ERR_FORMAT_NOT_IDENTIFIED: return Text("IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED");
    case ImageFile::ERR_FORMAT_NOT_SUPPORTED: return Text("IDS_MSG_FILE_FORMAT_NOT_SUPPORT");
    case ImageFile::ERR_READ_IMAGE_DATA: return Text("IDS_MSG_READ_IMAGE_DATA_ERROR");
    case ImageFile::ERR_WRITE_IMAGE_DATA: return Text("IDS_MSG_WRITE_IMAGE_DATA_ERROR");
    case ImageFile::ERR_READ_METADATA: return Text("IDS_MSG_READ_IMAGE_METADATA_ERROR");
    case ImageFile::ERR_WRITE_METADATA: return Text("IDS_MSG_WRITE_IMAGE_METADATA_ERROR");
    case ImageFile::ERR_OUT_OF_MEMORY: return Text("IDS_MSG_NOT_ENOUGH_MEMORY");
    case ImageFile::ERR_DISK_FULL: return Text("IDS_MSG_DISK_FULL");
    case ImageFile::ERR_METADATA_TOO_LARGE: return Text("IDS_MSG_METADATA_TOO_LARGE_FOR_JPEG");
    case ImageFile::ERR_NAME_TOO_LONG: return Text("IDS_MSG_FILE_NAME_TOO_LONG");
    case ImageFile::ERR_TEMP_FOLDER_FULL:
        return localization::FormatText(Text("IDS_MSG_TEMP_FOLDER_FULL"), {ImageFile::GetTempFolder().string()});
    case ImageFile::ERR_FILE_READ_ONLY: return Text("IDS_MSG_FILE_READ_ONLY");
    case ImageFile::ERR_PATH_TOO_LONG: return Text("IDS_MSG_PATH_TOO_LONG");
    case ImageFile::ERR_TARGET_CHANGED: return Text("IDS_MSG_TARGET_CHANGED");
    case ImageFile::ERR_OLD_CONTENT_NOT_KEPT:
        return localization::FormatText(Text("IDS_MSG_OLD_CONTENT_NOT_KEPT"),
                                        {platform::UnfinishedWriteFolder().string()});
    // Without the copy's own name, the folder it waits in.
    case ImageFile::ERR_FILE_NOT_PUT_BACK: return GetNotPutBackText(platform::UnfinishedWriteFolder());
    default: return Text("IDS_MSG_UNKNOWN_ERROR");
    }
}

} // namespace CVCTRL
