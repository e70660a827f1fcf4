#include "imagefile/thumbnails.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

#include "foundation/com_init.h"
#include "foundation/diagnostics.h"
#include "foundation/strings.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/heif_file.h"
#include "imagefile/photo_reader.h"
#include "imagefile/ppm_file.h"
#include "imagefile/program_paths.h"
#include "imagefile/raw_decoder.h"
#include "imageprocess/resize.h"
#include "platform/imaging/codecs/jpeg_reduced.h"
#include "platform/imaging/transforms.h"
#include "platform/system/clock.h"

namespace ImageFile {

namespace {

constexpr std::int32_t kSmallestBox = 16;

// Logs reads that take longer than 10 ms.
class TimeCost {
public:
    explicit TimeCost(const std::string& path) : path_(path), start_(platform::MonotonicMilliseconds()) {}
    ~TimeCost()
    {
        const std::int64_t spent = platform::MonotonicMilliseconds() - start_;
        if (spent > 10) {
            std::string oem;
            WideToOEM(path_.c_str(), oem);
            DebugPrint("[%s] %s. Time Cost: %d\n", "ImageFile::LoadImageFileThumbnail", oem.c_str(),
                       static_cast<int>(spent));
        }
    }

private:
    const std::string& path_;
    std::int64_t start_;
};

// The working picture scaled to the target size, as 24bppBGR.
int ScaleToTarget(platform::ImagingFactory* factory, const std::shared_ptr<platform::BitmapSource>& source,
                  std::int32_t width, std::int32_t height, std::shared_ptr<platform::Bitmap>& out)
{
    std::shared_ptr<platform::BitmapSource> input = source;
    platform::PixelFormat format = platform::PixelFormat::Null;
    source->GetPixelFormat(format);
    if (format != platform::PixelFormat::Format24bppBGR) {
        std::shared_ptr<platform::FormatConverter> converter;
        if (Failed(factory->CreateFormatConverter(converter)) ||
            Failed(converter->Initialize(source, platform::PixelFormat::Format24bppBGR)))
            return ERR_READ_IMAGE_DATA;
        input = converter;
    }
    std::shared_ptr<platform::BitmapScaler> scaler;
    if (Failed(factory->CreateBitmapScaler(scaler)) ||
        Failed(scaler->Initialize(input, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) ||
        Failed(factory->CreateBitmapFromSource(scaler, out)))
        return ERR_READ_IMAGE_DATA;
    return ERR_OK;
}

// A JPEG decoded at the largest reduction that still covers the target size.
int ReducedJpeg(const platform::codecs::FrameDecoder& frame, std::int32_t width, std::int32_t height,
                std::shared_ptr<platform::BitmapSource>& out)
{
    std::shared_ptr<platform::Bitmap> reduced;
    if (Failed(platform::codecs::DecodeJpegReduced(frame.JpegBytes(), static_cast<std::uint32_t>(width),
                                                   static_cast<std::uint32_t>(height), reduced)))
        return ERR_READ_IMAGE_DATA;
    out = std::move(reduced);
    return ERR_OK;
}

} // namespace

void FitToBox(std::int32_t width, std::int32_t height, std::int32_t boxWidth, std::int32_t boxHeight,
              std::int32_t& fittedWidth, std::int32_t& fittedHeight)
{
    fittedWidth = width;
    fittedHeight = height;
    if (width <= boxWidth && height <= boxHeight)
        return;
    const double scale = std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
    fittedWidth = std::max(1, static_cast<std::int32_t>(std::rint(width * scale)));
    fittedHeight = std::max(1, static_cast<std::int32_t>(std::rint(height * scale)));
}

ERR_CODE LoadPreviewImage(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                          std::int32_t boxWidth, std::int32_t boxHeight)
{
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    if (IsRawFileName(path))
        return LoadRawPreview(data, image, path, boxWidth, boxHeight);
    if (IsHeifFile(path)) {
        const std::int32_t box[2] = {boxWidth, boxHeight};
        return LoadHeifPreview(data, image, path, box);
    }
    if (IsPPMFile(path))
        return data.LoadPPMThumbnail(image, path, boxWidth, boxHeight);
    return LoadImageFileThumbnail(data, image, path, boxWidth, boxHeight);
}

ERR_CODE LoadImageFileThumbnail(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path,
                                std::int32_t boxWidth, std::int32_t boxHeight)
{
    TimeCost timing(path);
    data.Reset();
    image.Empty();
    if (path.empty())
        return ERR_BAD_ARGUMENT;
    platform::FileStamp stamp;
    if (!IsReadableFile(path, stamp))
        return ERR_FILE_NOT_ACCESSIBLE;
    data.SetFileStamp(stamp);
    boxWidth = std::max(boxWidth, kSmallestBox);
    boxHeight = std::max(boxHeight, kSmallestBox);

    GS_COM::CComAutoInit apartment;
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    OPENED_FRAME opened;
    if (const int result = OpenPhotoFrame(path, factory, opened); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    const std::shared_ptr<platform::codecs::FrameDecoder>& frame = opened.frame;
    const GUID container = opened.container;
    // The frame itself stands for the photo's bitmap: nothing is decoded until a road needs it.
    if (!IsSupportedContainerFormat(container) || !IsSupportedPixelFormat(frame->Format()))
        return ERR_FORMAT_NOT_SUPPORTED;
    data.containerFormat = container;
    data.pixelFormat = frame->Format();
    data.path = path;
    auto width = static_cast<std::int32_t>(frame->Width());
    auto height = static_cast<std::int32_t>(frame->Height());
    if (width <= 0 || height <= 0)
        return ERR_FORMAT_NOT_SUPPORTED;

    std::shared_ptr<platform::BitmapSource> working = frame;
    const bool jpeg = container == GUID_ContainerFormatJpeg;
    if (width > boxWidth || height > boxHeight) {
        std::unique_ptr<platform::codecs::FrameDecoder> thumbnail;
        if (Succeeded(frame->GetThumbnail(thumbnail)) && thumbnail) {
            width = static_cast<std::int32_t>(thumbnail->Width());
            height = static_cast<std::int32_t>(thumbnail->Height());
            working = std::shared_ptr<platform::codecs::FrameDecoder>(std::move(thumbnail));
        }
    }
    std::shared_ptr<platform::Bitmap> picture;
    if (width > boxWidth || height > boxHeight) {
        // The scaler reads the picture the sizes came from: the embedded thumbnail when it
        // was taken, else the photo (a JPEG decoded only as finely as the target needs).
        std::int32_t targetWidth = 0, targetHeight = 0;
        FitToBox(width, height, boxWidth, boxHeight, targetWidth, targetHeight);
        if (working == frame && jpeg)
            if (const int result = ReducedJpeg(*frame, targetWidth, targetHeight, working); result != ERR_OK)
                return static_cast<ERR_CODE>(result);
        if (const int result = ScaleToTarget(factory, working, targetWidth, targetHeight, picture); result != ERR_OK)
            return static_cast<ERR_CODE>(result);
    } else if (Failed(factory->CreateBitmapFromSource(working, picture))) {
        return ERR_READ_IMAGE_DATA;
    }

    std::shared_ptr<platform::Bitmap> upright;
    if (const int result = ApplyExifOrientation(factory, frame.get(), picture, upright); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    CImageDataInfo converted, alpha;
    if (const int result = CopyBitmapToImage(factory, upright, converted, 1, &alpha); result != ERR_OK)
        return static_cast<ERR_CODE>(result);
    data.width = converted.width;
    data.height = converted.height;
    if (!data.ReadFrameInfo(factory, frame.get(), frame.get()))
        return ERR_READ_METADATA;
    if (converted.channels == 3 && converted.bytesPerChannel == 1) {
        image.Swap(converted);
        return ERR_OK;
    }
    if (!image.New(converted.width, converted.height, 3, 1) || !image.ConvertColors(converted, 0, 0, nullptr, nullptr))
        return ERR_READ_METADATA;
    return ERR_OK;
}

ERR_CODE LoadRawPreview(IMAGE_FILE_DATA& data, CImageDataInfo& image, const std::string& path, std::int32_t boxWidth,
                        std::int32_t boxHeight)
{
    RequireTempFolder();
    data.Reset();
    image.Empty();
    if (!IsRawFileName(path))
        return ERR_FORMAT_NOT_SUPPORTED;
    platform::FileStamp rawStamp;
    if (!IsReadableFile(path, rawStamp))
        return ERR_FILE_NOT_ACCESSIBLE;
    boxWidth = std::max(boxWidth, kSmallestBox);
    boxHeight = std::max(boxHeight, kSmallestBox);
    std::string written;
    if (!LibRawExtractPreview(written, path))
        return ERR_FORMAT_NOT_IDENTIFIED;
    const TempFilePath preview(written);
    const ERR_CODE result = IsPPMFile(written) ? data.LoadPPMThumbnail(image, written, boxWidth, boxHeight)
                                               : LoadImageFileThumbnail(data, image, written, boxWidth, boxHeight);
    if (result != ERR_OK)
        return result;
    data.containerFormat = GUID_ContainerFormatCameraRaw;
    data.path = path;
    data.SetFileStamp(rawStamp);
    data.isRaw = 1;
    return ERR_OK;
}

ERR_CODE IMAGE_FILE_DATA::LoadPPMThumbnail(CImageDataInfo& image, const std::string& filePath, std::int32_t boxWidth,
                                           std::int32_t boxHeight)
{
    CImageDataInfo full;
    if (const ERR_CODE result = LoadPPM(full, filePath); result != ERR_OK)
        return result;
    std::int32_t fittedWidth = 0, fittedHeight = 0;
    FitToBox(full.width, full.height, std::max(boxWidth, kSmallestBox), std::max(boxHeight, kSmallestBox),
             fittedWidth, fittedHeight);
    if (fittedWidth == full.width && fittedHeight == full.height) {
        image.Swap(full);
        return ERR_OK;
    }
    if (!ImageProcess::ResizeImage(full, image, fittedWidth, fittedHeight, ImageProcess::RESAMPLE_AUTO, nullptr))
        return ERR_UNEXPECTED;
    width = image.width;
    height = image.height;
    return ERR_OK;
}

} // namespace ImageFile
