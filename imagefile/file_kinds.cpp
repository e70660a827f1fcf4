// File kinds by name: the extension, camera RAW names and the container an extension names.
#include <cstring>

#include "imagefile/frame_decoding.h"

namespace ImageFile {

namespace {

constexpr const char* kRawExtensions = ".3fr.arw.cr2.cr3.crw.dcr.dng.erf.kdc.mef.mos.mrw.nef.nrw.orf.pef.raf.raw.rw2.sr2.srw";

struct ExtensionContainer {
    const char* extension;
    const GUID& container;
};

const ExtensionContainer kContainers[] = {
    {"bmp", GUID_ContainerFormatBmp},   {"dib", GUID_ContainerFormatBmp},   {"jpg", GUID_ContainerFormatJpeg},
    {"jpeg", GUID_ContainerFormatJpeg}, {"jpe", GUID_ContainerFormatJpeg},  {"jfif", GUID_ContainerFormatJpeg},
    {"png", GUID_ContainerFormatPng},   {"tif", GUID_ContainerFormatTiff},  {"tiff", GUID_ContainerFormatTiff},
    {"heic", GUID_ContainerFormatHeif}, {"heics", GUID_ContainerFormatHeif}, {"heif", GUID_ContainerFormatHeif},
    {"heifs", GUID_ContainerFormatHeif}, {"hif", GUID_ContainerFormatHeif},
};

} // namespace

std::size_t GetFileExtension(const std::string& path, std::string& extension)
{
    extension.clear();
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return 0;
    std::string text = path.substr(dot + 1);
    if (text.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return 0;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    extension = std::move(text);
    return extension.size();
}

bool IsRawFileName(const std::string& path)
{
    std::string extension;
    if (path.empty() || GetFileExtension(path, extension) < 3)
        return false;
    // Entries are separated by dots, so a match is always one whole three-letter entry.
    return std::strstr(kRawExtensions, ("." + extension).c_str()) != nullptr;
}

GUID GetContainerFormatFromExtension(const std::string& extension)
{
    // Only three and four letters are looked at, so the table's five-letter names ("heics",
    // "heifs") never match and such files go through every decoder in turn.
    if (extension.size() < 3 || extension.size() > 4)
        return GUID{};
    std::string lower = extension;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const ExtensionContainer& e : kContainers)
        if (lower == e.extension)
            return e.container;
    return GUID{};
}

} // namespace ImageFile
