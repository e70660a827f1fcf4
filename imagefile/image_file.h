// The file layer's shared record, result codes and format tables. Every photo reader and
// writer of the program passes a description of the opened file, ImageFile::IMAGE_FILE_DATA,
// and returns an ImageFile::ERR_CODE; the accepted containers and pixel formats and the
// program's own container identifiers are fixed here.
//
// Readers reset the record they are given before anything else and fill it as they go; a
// record is meaningful only when the result was ERR_OK. Texts and paths are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/image_data_info.h"
#include "foundation/wic_format_ids.h"
#include "foundation/wic_pixel_formats.h"
#include "imagefile/metadata.h"
#include "imageprocess/color_profile.h"
#include "platform/system/file_content.h"
#include "platform/system/file_stamp.h"
#include "platform/system/file_time.h"

namespace platform {
class BitmapSource;
class ImagingFactory;
namespace codecs {
class FrameDecoder;
}
} // namespace platform

namespace ImageFile {

enum ERR_CODE : int {
    ERR_UNEXPECTED = -1,              // a failed system call without a code of its own
    ERR_OK = 0,
    ERR_BAD_ARGUMENT = 1,             // empty path, invalid image or options
    ERR_FILE_NOT_ACCESSIBLE = 2,      // missing or unreadable; for writers, not writable
    ERR_FORMAT_NOT_IDENTIFIED = 3,
    ERR_FORMAT_NOT_SUPPORTED = 4,     // also: no frame or no size
    ERR_READ_IMAGE_DATA = 5,
    ERR_WRITE_IMAGE_DATA = 6,
    ERR_READ_METADATA = 7,
    ERR_WRITE_METADATA = 8,
    ERR_OUT_OF_MEMORY = 9,
    ERR_DISK_FULL = 10,               // for writers: no free space (or quota) left on the target's disk
    ERR_METADATA_TOO_LARGE = 11,      // for JPEG writers: a metadata block larger than a JPEG segment holds
    ERR_NAME_TOO_LONG = 12,           // for writers: a file name longer than the target's file system takes
    ERR_TEMP_FOLDER_FULL = 13,        // for writers: no room in the program's temp folder, though on the target's disk
    ERR_FILE_READ_ONLY = 14,          // for writers: the target exists and may not be written
    ERR_PATH_TOO_LONG = 15,           // for writers: a whole path longer than the system takes, its name fitting
    ERR_TARGET_CHANGED = 16,          // for writers: another program changed the target during the save, not written
    ERR_OLD_CONTENT_NOT_KEPT = 17,    // for writers: a file only writable in place whose old bytes found no room aside
    ERR_FILE_NOT_PUT_BACK = 18,       // for writers: a failed write in place whose old bytes could not be put back
};

using FILETIME = platform::FileTime;

// The program's own container identifiers: they only mark a record.
inline constexpr GUID GUID_ContainerFormatCameraRaw{
    0x4d118b6e, 0x1648, 0x451b, {0x9a, 0x07, 0x1e, 0xa0, 0xab, 0xb2, 0x74, 0x61}};
inline constexpr GUID GUID_ContainerFormatPpm{
    0x89867597, 0xe384, 0x461d, {0x8b, 0x3d, 0xdf, 0x50, 0xcc, 0x93, 0x1d, 0x30}};

// In the order decoders are tried.
extern const std::array<GUID, 5> SupportedContainerFormats;
extern const std::array<WICPixelFormatGUID, 26> SupportedPixelFormats;

bool IsSupportedContainerFormat(const GUID& container);
bool IsSupportedPixelFormat(WICPixelFormatGUID format);

// Bits per pixel of an accepted format; 0 for any other.
std::uint32_t GetPixelFormatBits(WICPixelFormatGUID format);
// 0 red first, 1 blue first, -1 for grey, indexed and black-and-white formats.
int GetPixelFormatChannelOrder(WICPixelFormatGUID format);
// The file's last write time (and, when asked, its size); false when the file cannot be
// opened or its time read.
bool GetFileLastWriteTime(FILETIME& time, const std::string& path, std::uint64_t* size = nullptr);
// The file exists, may be read and its stamp (size, write and change time, device, inode) can
// be read.
bool IsReadableFile(const std::string& path, platform::FileStamp& stamp);

// Display texts built from a photo's metadata.
struct METADATA_TEXTS {
    void Clear();
    std::map<std::uint16_t, std::string> tagTexts;
    std::map<std::string, std::string> iptcTexts;
    std::map<std::string, std::string> toolTexts;      // "group:tag"
    std::map<std::string, std::string> compositeTexts; // "LensID" and the like
};

// Bits of IMAGE_FILE_DATA::holdsMore.
inline constexpr std::uint32_t FILE_HOLDS_PAGES = 0x1;        // frames after the first
inline constexpr std::uint32_t FILE_HOLDS_TRANSPARENCY = 0x2; // pixels that are not opaque
// The file was changed (turned in the photo browser) after it was read: it holds a picture
// the document's pixels no longer stand for.
inline constexpr std::uint32_t FILE_CHANGED_SINCE_READ = 0x4;

struct IMAGE_FILE_DATA {
    IMAGE_FILE_DATA() { Reset(); }
    ~IMAGE_FILE_DATA();
    IMAGE_FILE_DATA(const IMAGE_FILE_DATA&) = delete;
    IMAGE_FILE_DATA& operator=(const IMAGE_FILE_DATA&) = delete;

    // Everything back to empty except `preview` and `previewProfile`: a reader that makes no
    // preview leaves the previous one in place.
    void Reset();
    // Trades everything, the preview too, with the other record.
    void Swap(IMAGE_FILE_DATA& other);

    // Reads a binary PPM file into the image and describes it here.
    ERR_CODE LoadPPM(CImageDataInfo& image, const std::string& path);
    // Reads a binary PPM file into a picture that fits the box (thumbnails.cpp).
    ERR_CODE LoadPPMThumbnail(CImageDataInfo& image, const std::string& path, std::int32_t boxWidth,
                              std::int32_t boxHeight);

    // Builds `texts` from the metadata, the profile, the resolution and what the metadata tool
    // reads of the file at `path` (info_texts.cpp); the number of texts built.
    std::size_t BuildInfoTexts();

    // Fills the colour profile, resolution and its unit, TIFF compression and metadata from a
    // decoded frame (frame_info.cpp); `resolutionSource` is the bitmap whose resolution counts.
    // False without container, pixel format or frame, or when the metadata blocks could not
    // be read.
    bool ReadFrameInfo(platform::ImagingFactory* factory, const platform::codecs::FrameDecoder* frame,
                       const platform::BitmapSource* resolutionSource);

    // The stamp of the file read, as kept in lastWriteTime, fileSize, changeTime, device and inode.
    platform::FileStamp FileStamp() const;
    void SetFileStamp(const platform::FileStamp& stamp);
    // Takes the stamp of the file at `path` as it now is (after the program wrote it); false,
    // the stamp as it was, when the file cannot be read.
    bool TakeFileStamp(const std::string& file);
    // After the program renamed the file (which moves its change time, not its bytes): takes the
    // change time again when the file at `path` is still the one read, its device, inode, size
    // and write time as kept. False, the stamp as it was, otherwise.
    bool TakeChangeTimeAfterRename();
    // After a save into the file at `path` that failed (which may have moved its times, not its
    // bytes): takes the stamp again when the file is still the one of `content` (the same
    // device and inode) and holds the same bytes. False, the stamp as it was, otherwise.
    bool TakeFileStampIfContentIs(const platform::FileContent& content);

    GUID containerFormat;
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormatNull;
    METADATA metadata;
    METADATA_TEXTS texts;
    std::uint32_t tiffCompression = 0; // 0 none, 1 LZW, 2 ZIP
    double resolution = 96.0;
    std::uint32_t resolutionUnit = 8;  // 8 per inch, 4 per centimetre
    std::int32_t width = 0;            // as shown, after the orientation tag
    std::int32_t height = 0;
    ImageProcess::ColorProfile::Profile profile;
    std::string path;
    FILETIME lastWriteTime = 0;
    std::uint64_t fileSize = 0;        // in bytes, taken with lastWriteTime
    // Taken with them: what no other program can put back once it has written the file.
    FILETIME changeTime = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t hdrTransfer = 0;
    std::uint8_t isRaw = 0;
    // What the file holds beyond the one picture the program reads (FILE_HOLDS_* bits):
    // writing over the file would lose it.
    std::uint32_t holdsMore = 0;
    double rawNumbers[16] = {};        // 4 multipliers, then the 4 x 3 camera matrix
    CImageDataInfo preview;
    ImageProcess::ColorProfile::Profile previewProfile;
};

// What became of the file a record was read from: the file at its path now, against the
// stamp taken when it was read (write time and size, and the change time, device and inode,
// which tell a rewrite that put the time and size back). A file that cannot be opened for reading any
// more counts as changed; none at all, or a record without a path, as gone. A symbolic link
// left at the path whose file is gone is LinkTargetGone: the link's file, not the link, went.
enum class FileSinceRead { Unchanged, Changed, Gone, LinkTargetGone };
FileSinceRead CompareWithFileAsRead(const IMAGE_FILE_DATA& data);

} // namespace ImageFile
