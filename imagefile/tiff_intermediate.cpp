// The plain TIFF writer of camera intermediates: the rows as the buffer holds them.
#include <cstdint>

#include "foundation/diagnostics.h"
#include "imagefile/photo_writer.h"
#include "platform/imaging/codecs/codec.h"

namespace ImageFile {

namespace {

constexpr const char* kSource = "ImageFile::saveImageDataToTiffFile";

HRESULT Report(HRESULT hr, const char* step)
{
    ReportError(kSource, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
    return hr;
}

platform::PixelFormat LayoutFor(const CImageDataInfo& image)
{
    using F = platform::PixelFormat;
    if (image.bytesPerChannel == 1)
        return image.channels == 3 ? F::Format24bppRGB : image.channels == 4 ? F::Format32bppRGBA : F::Null;
    if (image.bytesPerChannel == 2)
        return image.channels == 3 ? F::Format48bppRGB : image.channels == 4 ? F::Format64bppRGBA : F::Null;
    return F::Null;
}

} // namespace

HRESULT saveImageDataToTiffFile(const CImageDataInfo& image, const std::string& path)
{
    if (!image.IsValid(true) || path.empty())
        return E_INVALIDARG;
    namespace codecs = platform::codecs;
    std::unique_ptr<codecs::OutputStream> stream;
    if (HRESULT hr = codecs::CreateFileStream(path, stream); Failed(hr))
        return Report(hr, "InitializeFromFilename");
    std::unique_ptr<codecs::ImageEncoder> encoder;
    if (HRESULT hr = codecs::CreateEncoder(codecs::Container::Tiff, encoder); Failed(hr))
        return Report(hr, "CreateEncoder");
    if (HRESULT hr = encoder->Initialize(std::move(stream)); Failed(hr))
        return Report(hr, "encoder->Initialize");
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    if (HRESULT hr = encoder->CreateNewFrame(frame, options); Failed(hr))
        return Report(hr, "encoder->CreateNewFrame");
    if (HRESULT hr = frame->Initialize(nullptr); Failed(hr))
        return Report(hr, "frame->Initialize");
    if (HRESULT hr = frame->SetSize(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height));
        Failed(hr))
        return Report(hr, "frame->SetSize");
    const platform::PixelFormat wanted = LayoutFor(image);
    platform::PixelFormat layout = wanted;
    if (HRESULT hr = frame->SetPixelLayout(layout); Failed(hr) || layout != wanted)
        return Report(Failed(hr) ? hr : WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "frame->SetPixelFormat");
    const auto rowBytes = static_cast<std::size_t>(image.width) * image.channels * image.bytesPerChannel;
    for (std::int32_t y = 0; y < image.height; ++y)
        if (HRESULT hr = frame->WritePixels(1, static_cast<std::uint32_t>(rowBytes), rowBytes, image.GetPixelPtr(0, y));
            Failed(hr))
            return Report(hr, "frame->WritePixels");
    if (HRESULT hr = frame->Commit(); Failed(hr))
        return Report(hr, "frame->Commit");
    if (HRESULT hr = encoder->Commit(); Failed(hr))
        return Report(hr, "frame->Commit");
    return S_OK;
}

} // namespace ImageFile
