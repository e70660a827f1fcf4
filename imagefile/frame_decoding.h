// What every photo reader and writer does first: tell a file's kind by its name, open a
// decoder and its first frame (trying every accepted container when the name misleads), turn
// the decoded bitmap upright by its Orientation tag, and convert it into an image buffer.
//
// Results are ImageFile::ERR_CODE values (image_file.h): 0 success, 1 bad arguments, 2 file
// missing or unreadable, 3 no decoder recognises it, 4 not supported, 5 reading failed,
// 9 out of memory, -1 a stream or decoder that could not be created. Nothing is shown or
// logged here. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/wic_format_ids.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/imaging_factory.h"

namespace ImageFile {

// The opened file a decoder reads: its path and its bytes.
struct DECODER_STREAM {
    std::filesystem::path path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// The lower-cased extension (after the last ".") of the path, with its length; 0 and an empty
// text when there is none or when it holds one of \ / : * ? " < > |.
std::size_t GetFileExtension(const std::string& path, std::string& extension);

// True for the names of camera RAW files (".nef", ".CR2", ...), by extension only.
bool IsRawFileName(const std::string& path);

// The container an extension (lower case, without the dot) names; all zero for any other.
GUID GetContainerFormatFromExtension(const std::string& extension);

// Opens the file's decoder and frame 0. A container that is given is tried first; when none is
// given or it does not take the file, every accepted container is tried in order and the one
// that takes it is written back.
int OpenFrameDecoder(const std::string& path, platform::ImagingFactory* factory,
                     std::shared_ptr<DECODER_STREAM>& stream,
                     std::unique_ptr<platform::codecs::ImageDecoder>& decoder,
                     std::shared_ptr<platform::codecs::FrameDecoder>& frame, GUID& container);

// A photo's decoder and first frame, with the container that took the file.
struct OPENED_FRAME {
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    GUID container{};
};

// OpenFrameDecoder with the container the file's extension names tried first.
int OpenPhotoFrame(const std::string& path, platform::ImagingFactory* factory, OPENED_FRAME& opened);

// The Orientation (274) of the frame's primary directory, 1 to 8; 1 when there is none or it
// is unreadable.
std::uint32_t ReadFrameOrientation(const platform::codecs::FrameDecoder* frame);

// The bitmap turned and mirrored to its upright view by the frame's Orientation (274); `out`
// is `source` itself for orientation 1, a missing tag or an unreadable one.
int ApplyExifOrientation(platform::ImagingFactory* factory, const platform::codecs::FrameDecoder* frame,
                         const std::shared_ptr<platform::Bitmap>& source, std::shared_ptr<platform::Bitmap>& out);

// The palette of an indexed bitmap (32-bit words, blue in the lowest byte); empty and true
// for other formats.
bool ReadBitmapPalette(platform::ImagingFactory* factory, const platform::Bitmap* bitmap,
                       std::vector<std::uint32_t>& colors);

// The bitmap as an image buffer of 3 channels (4 when the bitmap has alpha and no alpha
// output is given), 8 or 16 bits per channel. `channelOrder` 1 asks for blue first, 0 for red
// first. With an alpha output and a bitmap with alpha (not a palette), the alpha goes there as
// a one-channel image.
int CopyBitmapToImage(platform::ImagingFactory* factory, const std::shared_ptr<platform::Bitmap>& bitmap,
                      CImageDataInfo& image, int channelOrder, CImageDataInfo* alpha);

// True when a sample of the channel (an alpha channel of an image from CopyBitmapToImage, or
// its alpha output with channel 0) is below full: some pixel is not opaque.
bool HasTransparentPixels(const CImageDataInfo& image, int channel);

} // namespace ImageFile
