#include "imagefile/photo_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <unistd.h>

#include "foundation/com_init.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/heif_file.h"
#include "imagefile/ppm_file.h"
#include "imagefile/program_paths.h"
#include "imagefile/raw_decoder.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/raw_develop.h"
#include "imageprocess/raw_direct_out.h"

namespace ImageFile {

namespace {

// The bytes per channel of a frame whose rows the conversion would copy as they are, in the
// wanted channel order; 0 for every other frame.
std::int32_t StraightCopyBytes(platform::PixelFormat format, int channelOrder)
{
    using F = platform::PixelFormat;
    if (format == F::Format24bppBGR || format == F::Format48bppBGR)
        return channelOrder == 1 ? (format == F::Format24bppBGR ? 1 : 2) : 0;
    if (format == F::Format24bppRGB || format == F::Format48bppRGB)
        return channelOrder == 0 ? (format == F::Format24bppRGB ? 1 : 2) : 0;
    return 0;
}

// An upright frame whose rows need no conversion decodes straight into the image, without a
// bitmap between them (the same pixels, two full-size copies fewer).
ERR_CODE DecodeStraight(const platform::codecs::FrameDecoder& frame, std::int32_t bytes, CImageDataInfo& image)
{
    if (!image.New(static_cast<std::int32_t>(frame.Width()), static_cast<std::int32_t>(frame.Height()), 3, bytes))
        return ERR_OUT_OF_MEMORY;
    const std::uint64_t size = static_cast<std::uint64_t>(image.stride) * static_cast<std::uint64_t>(image.height);
    const HRESULT hr = frame.CopyPixels(nullptr, static_cast<std::uint32_t>(image.stride),
                                        static_cast<std::uint32_t>(size), image.GetData());
    if (Failed(hr)) {
        image.Empty();
        return hr == E_OUTOFMEMORY ? ERR_OUT_OF_MEMORY : ERR_READ_IMAGE_DATA;
    }
    return ERR_OK;
}

} // namespace

ERR_CODE LoadImageFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path, int channelOrder,
                       CImageDataInfo* alpha)
{
    data.Reset();
    image.Empty();
    if (alpha)
        alpha->Empty();
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    platform::FileStamp stamp;
    if (!IsReadableFile(path, stamp))
        return ERR_FILE_NOT_ACCESSIBLE;
    data.SetFileStamp(stamp);

    GS_COM::CComAutoInit apartment;
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    OPENED_FRAME opened;
    if (const int result = OpenPhotoFrame(path, factory, opened); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    const std::shared_ptr<platform::codecs::FrameDecoder>& frame = opened.frame;
    const GUID container = opened.container;
    if (opened.decoder && opened.decoder->FrameCount() > 1)
        data.holdsMore |= FILE_HOLDS_PAGES;

    // Asked before any pixel is decoded: a frame in a format outside the accepted list (a CMYK
    // JPEG, say) is not supported, which decoding it would report as damaged data.
    const platform::PixelFormat format = frame->Format();
    if (!IsSupportedContainerFormat(container) || !IsSupportedPixelFormat(format))
        return ERR_FORMAT_NOT_SUPPORTED;
    const std::int32_t straightBytes = StraightCopyBytes(format, channelOrder);
    if (straightBytes != 0 && frame->Width() > 0 && frame->Height() > 0 && ReadFrameOrientation(frame.get()) == 1) {
        data.containerFormat = container;
        data.pixelFormat = format;
        data.path = path;
        if (const ERR_CODE result = DecodeStraight(*frame, straightBytes, image); result != ERR_OK)
            return result;
        data.width = image.width;
        data.height = image.height;
        return data.ReadFrameInfo(factory, frame.get(), frame.get()) ? ERR_OK : ERR_READ_METADATA;
    }

    std::shared_ptr<platform::Bitmap> bitmap;
    if (Failed(factory->CreateBitmapFromSource(frame, bitmap)))
        return ERR_READ_IMAGE_DATA;
    data.containerFormat = container;
    data.pixelFormat = format;
    data.path = path;

    std::shared_ptr<platform::Bitmap> upright;
    if (const int result = ApplyExifOrientation(factory, frame.get(), bitmap, upright); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    bitmap.reset();
    if (const int result = CopyBitmapToImage(factory, upright, image, channelOrder, alpha); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    if ((image.channels == 4 && HasTransparentPixels(image, 3)) || (alpha && HasTransparentPixels(*alpha, 0)))
        data.holdsMore |= FILE_HOLDS_TRANSPARENCY;
    data.width = image.width;
    data.height = image.height;
    if (!data.ReadFrameInfo(factory, frame.get(), upright.get()))
        return ERR_READ_METADATA;
    return ERR_OK;
}

ERR_CODE LoadRawFile(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path)
{
    RequireTempFolder();
    data.Reset();
    image.FreeData();
    if (!IsRawFileName(path))
        return ERR_FORMAT_NOT_SUPPORTED;
    platform::FileStamp rawStamp;
    if (!IsReadableFile(path, rawStamp))
        return ERR_FILE_NOT_ACCESSIBLE;

    RAW_BASE_INFO info;
    std::string intermediate;
    if (!LibRawExtractImage(intermediate, path, &info))
        return ERR_FORMAT_NOT_SUPPORTED;
    const TempFilePath tiff(intermediate);
    if (const ERR_CODE result = LoadImageFile(data, image, intermediate, 0, nullptr); result != ERR_OK)
        return result;
    if ((image.channels != 3 && image.channels != 4) || image.bytesPerChannel != 2)
        return ERR_UNEXPECTED;

    data.containerFormat = GUID_ContainerFormatCameraRaw;
    data.path = path;
    data.SetFileStamp(rawStamp);
    data.profile.Assign(ImageProcess::ColorProfile::CameraRGBProfile);
    data.isRaw = 1;
    std::copy(info.multipliers, info.multipliers + 4, data.rawNumbers);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            data.rawNumbers[4 + r * 3 + c] = info.camXyz[r][c];

    // The camera's own preview sets the development's exposure; a missing one is no error.
    IMAGE_FILE_DATA previewData;
    CImageDataInfo preview;
    if (LoadRawPreview(previewData, preview, path, 256, 256) == ERR_OK) {
        data.preview.Swap(preview);
        data.previewProfile.Assign(previewData.profile);
    }
    return ERR_OK;
}

ERR_CODE LoadRawFileDeveloped(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path)
{
    CImageDataInfo linear;
    if (const ERR_CODE result = LoadRawFile(data, linear, path); result != ERR_OK)
        return result;
    ImageProcess::RawDevelopState state;
    if (!ImageProcess::DevelopRawImage(image, state, linear, data.rawNumbers, &data.preview, &data.previewProfile) ||
        !ImageProcess::RawImageDirectOut(image, image, 0, 0, state))
        return ERR_FORMAT_NOT_SUPPORTED;
    return ERR_OK;
}

ERR_CODE LoadPhotoByKind(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                         CImageDataInfo* alpha)
{
    if (IsRawFileName(path))
        return LoadRawFileDeveloped(data, image, path);
    if (IsHeifFile(path))
        return OpenHeifFile(data, image, path, alpha);
    if (IsPPMFile(path))
        return data.LoadPPM(image, path);
    return LoadImageFile(data, image, path, 1, alpha);
}

} // namespace ImageFile
