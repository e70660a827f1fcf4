#include "imagefile/image_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace ImageFile {

const std::array<GUID, 5> SupportedContainerFormats = {
    GUID_ContainerFormatBmp, GUID_ContainerFormatJpeg, GUID_ContainerFormatPng,
    GUID_ContainerFormatTiff, GUID_ContainerFormatHeif,
};

const std::array<WICPixelFormatGUID, 26> SupportedPixelFormats = {
    GUID_WICPixelFormat1bppIndexed,   GUID_WICPixelFormat2bppIndexed,    GUID_WICPixelFormat4bppIndexed,
    GUID_WICPixelFormat8bppIndexed,   GUID_WICPixelFormatBlackWhite,     GUID_WICPixelFormat2bppGray,
    GUID_WICPixelFormat4bppGray,      GUID_WICPixelFormat8bppGray,       GUID_WICPixelFormat16bppGray,
    GUID_WICPixelFormat24bppBGR,      GUID_WICPixelFormat24bppRGB,       GUID_WICPixelFormat32bppRGBA,
    GUID_WICPixelFormat32bppPRGBA,    GUID_WICPixelFormat32bppBGR,       GUID_WICPixelFormat32bppBGRA,
    GUID_WICPixelFormat32bppPBGRA,    GUID_WICPixelFormat32bppGrayFloat, GUID_WICPixelFormat48bppRGB,
    GUID_WICPixelFormat48bppBGR,      GUID_WICPixelFormat64bppRGBA,      GUID_WICPixelFormat64bppPRGBA,
    GUID_WICPixelFormat64bppBGRA,     GUID_WICPixelFormat64bppPBGRA,     GUID_WICPixelFormat96bppRGBFloat,
    GUID_WICPixelFormat128bppRGBAFloat, GUID_WICPixelFormat128bppPRGBAFloat,
};

bool IsSupportedContainerFormat(const GUID& container)
{
    return std::find(SupportedContainerFormats.begin(), SupportedContainerFormats.end(), container) !=
           SupportedContainerFormats.end();
}

bool IsSupportedPixelFormat(WICPixelFormatGUID format)
{
    return std::find(SupportedPixelFormats.begin(), SupportedPixelFormats.end(), format) !=
           SupportedPixelFormats.end();
}

std::uint32_t GetPixelFormatBits(WICPixelFormatGUID format)
{
    using F = platform::PixelFormat;
    switch (format) {
    case F::Format1bppIndexed: case F::FormatBlackWhite: return 1;
    case F::Format2bppIndexed: case F::Format2bppGray: return 2;
    case F::Format4bppIndexed: case F::Format4bppGray: return 4;
    case F::Format8bppIndexed: case F::Format8bppGray: return 8;
    case F::Format16bppGray: return 16;
    case F::Format24bppBGR: case F::Format24bppRGB: return 24;
    case F::Format32bppBGR: case F::Format32bppBGRA: case F::Format32bppRGBA: case F::Format32bppPBGRA:
    case F::Format32bppPRGBA: case F::Format32bppGrayFloat: return 32;
    case F::Format48bppRGB: case F::Format48bppBGR: return 48;
    case F::Format64bppRGBA: case F::Format64bppBGRA: case F::Format64bppPRGBA: case F::Format64bppPBGRA: return 64;
    case F::Format96bppRGBFloat: return 96;
    case F::Format128bppRGBAFloat: case F::Format128bppPRGBAFloat: return 128;
    default: return 0;
    }
}

int GetPixelFormatChannelOrder(WICPixelFormatGUID format)
{
    using F = platform::PixelFormat;
    switch (format) {
    case F::Format24bppRGB: case F::Format32bppRGBA: case F::Format32bppPRGBA: case F::Format48bppRGB:
    case F::Format64bppRGBA: case F::Format64bppPRGBA: case F::Format96bppRGBFloat:
    case F::Format128bppRGBAFloat: case F::Format128bppPRGBAFloat:
        return 0;
    case F::Format24bppBGR: case F::Format32bppBGR: case F::Format32bppBGRA: case F::Format32bppPBGRA:
    case F::Format48bppBGR: case F::Format64bppBGRA: case F::Format64bppPBGRA:
        return 1;
    default:
        return -1;
    }
}

bool GetFileLastWriteTime(FILETIME& time, const std::string& path, std::uint64_t* size)
{
    return !path.empty() && platform::GetFileLastWriteTime(path, time, size);
}

bool IsReadableFile(const std::string& path, platform::FileStamp& stamp)
{
    return !path.empty() && ::access(path.c_str(), R_OK) == 0 && platform::GetFileStamp(path, stamp);
}

platform::FileStamp IMAGE_FILE_DATA::FileStamp() const
{
    return {fileSize, lastWriteTime, changeTime, device, inode};
}

void IMAGE_FILE_DATA::SetFileStamp(const platform::FileStamp& stamp)
{
    fileSize = stamp.size;
    lastWriteTime = stamp.writeTime;
    changeTime = stamp.changeTime;
    device = stamp.device;
    inode = stamp.inode;
}

bool IMAGE_FILE_DATA::TakeFileStamp(const std::string& file)
{
    platform::FileStamp stamp;
    if (file.empty() || !platform::GetFileStamp(file, stamp))
        return false;
    SetFileStamp(stamp);
    return true;
}

bool IMAGE_FILE_DATA::TakeChangeTimeAfterRename()
{
    platform::FileStamp now;
    if (path.empty() || !platform::GetFileStamp(path, now))
        return false;
    platform::FileStamp kept = FileStamp();
    kept.changeTime = now.changeTime;
    if (now != kept)
        return false;
    changeTime = now.changeTime;
    return true;
}

bool IMAGE_FILE_DATA::TakeFileStampIfContentIs(const platform::FileContent& content)
{
    platform::FileContent now;
    return !path.empty() && platform::GetFileContent(path, now) && now == content && TakeFileStamp(path);
}

FileSinceRead CompareWithFileAsRead(const IMAGE_FILE_DATA& data)
{
    if (data.path.empty())
        return FileSinceRead::Gone;
    platform::FileStamp now;
    if (!platform::GetFileStamp(data.path, now)) {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::file_type own = fs::symlink_status(data.path, error).type();
        if (own == fs::file_type::not_found)
            return FileSinceRead::Gone;
        const bool dangling = own == fs::file_type::symlink && fs::status(data.path, error).type() == fs::file_type::not_found;
        return dangling ? FileSinceRead::LinkTargetGone : FileSinceRead::Changed;
    }
    return now == data.FileStamp() ? FileSinceRead::Unchanged : FileSinceRead::Changed;
}

void METADATA_TEXTS::Clear()
{
    tagTexts.clear();
    iptcTexts.clear();
    toolTexts.clear();
    compositeTexts.clear();
}

void IMAGE_FILE_DATA::Reset()
{
    containerFormat = GUID_NULL;
    pixelFormat = GUID_WICPixelFormatNull;
    metadata.Clear();
    texts.Clear();
    tiffCompression = 0;
    resolution = 96.0;
    resolutionUnit = 8;
    width = 0;
    height = 0;
    profile.Close();
    path.clear();
    lastWriteTime = 0;
    fileSize = 0;
    changeTime = 0;
    device = 0;
    inode = 0;
    hdrTransfer = 0;
    isRaw = 0;
    holdsMore = 0;
    std::fill(std::begin(rawNumbers), std::end(rawNumbers), 0.0);
}

void IMAGE_FILE_DATA::Swap(IMAGE_FILE_DATA& other)
{
    std::swap(containerFormat, other.containerFormat);
    std::swap(pixelFormat, other.pixelFormat);
    std::swap(metadata, other.metadata);
    std::swap(texts, other.texts);
    std::swap(tiffCompression, other.tiffCompression);
    std::swap(resolution, other.resolution);
    std::swap(resolutionUnit, other.resolutionUnit);
    std::swap(width, other.width);
    std::swap(height, other.height);
    profile.Swap(other.profile);
    path.swap(other.path);
    std::swap(lastWriteTime, other.lastWriteTime);
    std::swap(fileSize, other.fileSize);
    std::swap(changeTime, other.changeTime);
    std::swap(device, other.device);
    std::swap(inode, other.inode);
    std::swap(hdrTransfer, other.hdrTransfer);
    std::swap(isRaw, other.isRaw);
    std::swap(holdsMore, other.holdsMore);
    std::swap(rawNumbers, other.rawNumbers);
    preview.Swap(other.preview);
    previewProfile.Swap(other.previewProfile);
}

IMAGE_FILE_DATA::~IMAGE_FILE_DATA()
{
    Reset();
    previewProfile.Close();
    preview.Empty();
}

} // namespace ImageFile
