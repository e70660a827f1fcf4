// Photos through the program's opening path: the decoder and frame of imagefile/ (the
// container named first, then every other), the frame's thumbnail, the bitmap made from the
// frame, turned upright and converted into an image buffer, and the frame's facts and
// metadata. Binary PPM through its own reader.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"
#include "imagefile/ppm_file.h"

namespace fuzz {

namespace {

void CheckImage(const CImageDataInfo& image, std::uint32_t width, std::uint32_t height)
{
    Check(image.IsValid(true), "a converted image is valid");
    Check(static_cast<std::uint32_t>(image.width) * static_cast<std::uint32_t>(image.height) ==
              width * height,
          "a converted image has the frame's pixels");
}

void ReadPhoto(const std::uint8_t* data, std::size_t size, const GUID& named)
{
    QuietDiagnostics();
    MemoryFile file(data, size);
    if (!file.ok())
        return;
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    std::shared_ptr<ImageFile::DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> frame;
    GUID container = named;
    if (ImageFile::OpenFrameDecoder(file.path(), factory, stream, decoder, frame, container) != ImageFile::ERR_OK)
        return;
    Check(frame != nullptr && stream != nullptr, "an opened file has its frame");

    std::unique_ptr<platform::codecs::FrameDecoder> thumbnail;
    if (Succeeded(frame->GetThumbnail(thumbnail))) {
        Check(thumbnail != nullptr, "a thumbnail that opens is there");
        std::shared_ptr<platform::Bitmap> small;
        factory->CreateBitmapFromSource(std::shared_ptr<platform::codecs::FrameDecoder>(std::move(thumbnail)), small);
    }

    ImageFile::IMAGE_FILE_DATA facts;
    facts.containerFormat = container;
    facts.pixelFormat = frame->Format();
    facts.ReadFrameInfo(factory, frame.get(), frame.get());

    std::shared_ptr<platform::Bitmap> bitmap, upright;
    if (Failed(factory->CreateBitmapFromSource(frame, bitmap)))
        return;
    if (ImageFile::ApplyExifOrientation(factory, frame.get(), bitmap, upright) != ImageFile::ERR_OK)
        return;
    std::vector<std::uint32_t> palette;
    ImageFile::ReadBitmapPalette(factory, upright.get(), palette);
    for (const int order : {0, 1}) {
        CImageDataInfo image, alpha;
        if (ImageFile::CopyBitmapToImage(factory, upright, image, order, order ? &alpha : nullptr) ==
            ImageFile::ERR_OK)
            CheckImage(image, frame->Width(), frame->Height());
    }
}

} // namespace

void JpegFile(const std::uint8_t* data, std::size_t size) { ReadPhoto(data, size, GUID_ContainerFormatJpeg); }
void PngFile(const std::uint8_t* data, std::size_t size) { ReadPhoto(data, size, GUID_ContainerFormatPng); }
void TiffFile(const std::uint8_t* data, std::size_t size) { ReadPhoto(data, size, GUID_ContainerFormatTiff); }
void BmpFile(const std::uint8_t* data, std::size_t size) { ReadPhoto(data, size, GUID_ContainerFormatBmp); }

void Ppm(const std::uint8_t* data, std::size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok())
        return;
    if (!ImageFile::IsPPMFile(file.path()))
        return;
    ImageFile::IMAGE_FILE_DATA facts;
    CImageDataInfo image;
    if (facts.LoadPPM(image, file.path()) == ImageFile::ERR_OK)
        Check(image.IsValid(true) && image.channels == 3 && image.bytesPerChannel == 1, "a read PPM is valid");
}

} // namespace fuzz
