#include "uiframework/file_types.h"

#include "foundation/dictionary.h"
#include "foundation/strings.h"

namespace CVCTRL {

const FILE_KIND kFileKinds[kFileKindCount] = {
    {"IDS_FILE_FORMAT_NAME_JPEG", "*.jpg;*.jpeg"},
    {"IDS_FILE_FORMAT_NAME_TIFF", "*.tif;*.tiff"},
    {"IDS_FILE_FORMAT_NAME_HEIF", "*.heic;*.heics;*.heif;*.heifs;*.hif"},
    {"IDS_FILE_FORMAT_NAME_PNG", "*.png"},
    {"IDS_FILE_FORMAT_NAME_BMP", "*.bmp"},
    {"IDS_FILE_FORMAT_NAME_CAMERARAW", "*.3fr;*.arw;*.cr2;*.cr3;*.crw;*.dcr;*.dng;*.erf;*.kdc;*.mef;*.mos;*.mrw;"
                                      "*.nef;*.nrw;*.orf;*.pef;*.raf;*.raw;*.rw2;*.sr2;*.srw"},
};

void GetFileFilter(std::string& out, int kind)
{
    out.clear();
    if (kind < 0 || kind >= kFileKindCount)
        return;
    const char* name = localization::GetDictionary().GetText(kFileKinds[kind].nameKey);
    const std::string patterns = kFileKinds[kind].patterns;
    out = std::string(name) + " (" + patterns + ")|" + patterns + "|";
}

void GetFileFormatExtensions(std::string& out, std::uint32_t mask)
{
    out.clear();
    for (int kind = 0; kind < kFileKindCount; ++kind) {
        if (!(mask & (1u << kind)))
            continue;
        if (!out.empty())
            out += ";";
        out += kFileKinds[kind].patterns;
    }
    if (!out.empty())
        out += ";";
}

void GetFileExtensionList(std::vector<std::string>& out, std::uint32_t mask)
{
    out.clear();
    std::string patterns;
    GetFileFormatExtensions(patterns, mask);
    ReplaceAll(patterns, "*", "");
    SplitStringW(out, patterns.c_str(), ";");
}

} // namespace CVCTRL
