#include "platform/imaging/transforms.h"

#include <new>
#include <vector>

#include "platform/imaging/pixel_rows.h"

namespace platform {

HRESULT FormatConverter::Initialize(const std::shared_ptr<BitmapSource>& source, PixelFormat target)
{
    if (Initialised())
        return WINCODEC_ERR_WRONGSTATE;
    if (!source)
        return E_INVALIDARG;
    PixelFormat from = PixelFormat::Null;
    const HRESULT hr = source->GetPixelFormat(from);
    if (Failed(hr))
        return hr;
    const bool indexed = imaging_detail::IndexBits(from) != 0;
    if (from != target && ((!indexed && !imaging_detail::CanReadRow(from)) || !imaging_detail::CanWriteRow(target)))
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    // A palette source converts through its colours, so it must have them.
    std::vector<std::uint32_t> palette;
    if (indexed && from != target) {
        if (const HRESULT read = source->CopyPalette(palette); Failed(read) || palette.empty())
            return Failed(read) ? read : WINCODEC_ERR_PALETTEUNAVAILABLE;
    }
    const HRESULT adopted = Adopt(source);
    if (Succeeded(adopted)) {
        target_ = target;
        palette_ = std::move(palette);
    }
    return adopted;
}

HRESULT FormatConverter::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    width = sourceWidth_;
    height = sourceHeight_;
    return S_OK;
}

HRESULT FormatConverter::GetPixelFormat(PixelFormat& format) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    format = target_;
    return S_OK;
}

HRESULT FormatConverter::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                                    std::uint8_t* buffer) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    if (target_ == sourceFormat_)
        return source_->CopyPixels(rect, stride, bufferSize, buffer);
    std::uint32_t targetBits = 0, channels = 0;
    HRESULT hr = GetPixelFormatInfo(target_, targetBits, channels);
    if (Failed(hr))
        return hr;
    PixelRect area;
    hr = CheckCopyRequest(sourceWidth_, sourceHeight_, targetBits, rect, stride, bufferSize, buffer, area);
    if (Failed(hr) || area.width == 0 || area.height == 0)
        return hr;
    try {
        const std::uint32_t rowStride = RuleStride(sourceBits_, static_cast<std::uint32_t>(area.width));
        std::vector<std::uint8_t> sourceRow(rowStride);
        std::vector<float> rgba(static_cast<std::size_t>(area.width) * 4);
        const bool premultiplied = imaging_detail::IsPremultiplied(sourceFormat_);
        for (std::int32_t j = 0; j < area.height; ++j) {
            const PixelRect row{area.x, area.y + j, area.width, 1};
            hr = source_->CopyPixels(&row, rowStride, rowStride, sourceRow.data());
            if (Failed(hr))
                return hr;
            if (palette_.empty())
                imaging_detail::ReadRow(sourceFormat_, sourceRow.data(), static_cast<std::uint32_t>(area.width),
                                        rgba.data());
            else
                imaging_detail::ReadIndexedRow(sourceFormat_, sourceRow.data(),
                                               static_cast<std::uint32_t>(area.width), palette_.data(),
                                               palette_.size(), rgba.data());
            imaging_detail::WriteRow(target_, rgba.data(), premultiplied, static_cast<std::uint32_t>(area.width),
                                     buffer + static_cast<std::size_t>(j) * stride);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace platform
