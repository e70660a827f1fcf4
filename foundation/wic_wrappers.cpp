#include "foundation/wic_wrappers.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "foundation/diagnostics.h"
#include "foundation/locks.h"
#include "platform/color/builtin_profiles.h"

namespace {

// The imaging layer's lock: guards the factory's creation, the pixel-format cache and the
// table of standard colour contexts, which the window thread and the work thread both reach.
win32_lock& ImagingLock()
{
    static win32_lock lock;
    return lock;
}

struct PixelFormatFacts {
    WICPixelFormatGUID format;
    std::uint32_t bitsPerPixel;
    std::uint32_t channelCount;
};

std::vector<PixelFormatFacts>& PixelFormatCache()
{
    static std::vector<PixelFormatFacts> cache;
    return cache;
}

} // namespace

HRESULT ReportWICFailure(const char* source, HRESULT hr, const char* innerName)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), innerName ? innerName : "");
    return hr;
}

void ThrowWICFailure(const char* source, HRESULT hr, const char* innerName)
{
    ReportWICFailure(source, hr, innerName);
    throw hr;
}

void ReportWICException(const char* source, HRESULT hr)
{
    ReportError(source, "Exception occured: %s", platform::ResultMessage(hr));
}

platform::ImagingFactory* WICGetFactory()
{
    static platform::ImagingFactory* factory = [] {
        life_lock hold(ImagingLock());
        return &platform::ImagingFactory::Instance();
    }();
    return factory;
}

HRESULT WICGetPixelFormatInfo(WICPixelFormatGUID format, std::uint32_t& bitsPerPixel, std::uint32_t& channelCount)
{
    if (format == GUID_WICPixelFormatNull)
        return E_INVALIDARG;
    bitsPerPixel = 0;
    channelCount = 0;
    life_lock hold(ImagingLock());
    for (const PixelFormatFacts& facts : PixelFormatCache()) {
        if (facts.format == format) {
            bitsPerPixel = facts.bitsPerPixel;
            channelCount = facts.channelCount;
            return S_OK;
        }
    }
    std::uint32_t bits = 0, channels = 0;
    const HRESULT hr = platform::GetPixelFormatInfo(format, bits, channels);
    if (Failed(hr))
        return ReportWICFailure("WICGetPixelFormatInfo", hr, "CreateComponentInfo");
    PixelFormatCache().push_back(PixelFormatFacts{format, bits, channels});
    bitsPerPixel = bits;
    channelCount = channels;
    return S_OK;
}

// ---- CWICLockedBitmapData ----

void CWICLockedBitmapData::UpdateInfo()
{
    CWICBitmapBasicInfo<platform::BitmapLock>::UpdateInfo();
    HRESULT hr = object->GetStride(stride);
    if (Failed(hr))
        ThrowWICFailure("CWICLockedBitmapData::UpdateInfo", hr, "GetStride");
    hr = object->GetDataPointer(bufferSize, data);
    if (Failed(hr))
        ThrowWICFailure("CWICLockedBitmapData::UpdateInfo", hr, "GetDataPointer");
}

void CWICLockedBitmapData::ResetInfo()
{
    CWICBitmapBasicInfo<platform::BitmapLock>::ResetInfo();
    bufferSize = 0;
    data = nullptr;
    stride = 0;
}

// ---- CWICBitmap ----

void CWICBitmap::UpdateInfo()
{
    CWICBitmapSource<platform::Bitmap>::UpdateInfo();
    CWICLockedBitmapData lock;
    const HRESULT hr = LockRect(lock);
    if (Failed(hr))
        ThrowWICFailure("CWICBitmap::UpdateInfo", hr, "LockRect");
    stride = lock.stride;
}

void CWICBitmap::ResetInfo()
{
    CWICBitmapSource<platform::Bitmap>::ResetInfo();
    stride = 0;
}

HRESULT CWICBitmap::Create(std::uint32_t width_, std::uint32_t height_, WICPixelFormatGUID format)
{
    constexpr const char* kSource = "CWICBitmap::Create";
    if (width_ == 0 || height_ == 0)
        return ReportWICFailure(kSource, E_INVALIDARG, kSource);
    std::uint32_t bits = 0, channels = 0;
    HRESULT hr = WICGetPixelFormatInfo(format, bits, channels);
    if (Failed(hr))
        return hr;
    Release();
    std::shared_ptr<platform::Bitmap> made;
    hr = factory->CreateBitmap(width_, height_, format, made);
    if (Failed(hr))
        return ReportWICFailure(kSource, hr, kSource);
    return Attach(std::move(made));
}

HRESULT CWICBitmap::Create(std::uint32_t width_, std::uint32_t height_, WICPixelFormatGUID format,
                           const std::uint8_t* buffer, std::uint32_t bufferSize, std::uint32_t stride_)
{
    constexpr const char* kInner = "CWICBitmap::Create::CreateBitmapFromMemory";
    if (width_ == 0 || height_ == 0 || buffer == nullptr || bufferSize == 0 || stride_ == 0 ||
        format == GUID_WICPixelFormatNull)
        return ReportWICFailure("CWICBitmap::Create", E_INVALIDARG, kInner);
    Release();
    std::shared_ptr<platform::Bitmap> made;
    const HRESULT hr = factory->CreateBitmapFromMemory(width_, height_, format, stride_, bufferSize, buffer, made);
    if (Failed(hr))
        return ReportWICFailure("CWICBitmap::Create", hr, kInner);
    return Attach(std::move(made));
}

HRESULT CWICBitmap::Create(const std::shared_ptr<platform::BitmapSource>& source)
{
    Release();
    std::shared_ptr<platform::Bitmap> made;
    const HRESULT hr = source ? factory->CreateBitmapFromSource(source, made) : E_INVALIDARG;
    if (Failed(hr))
        return ReportWICFailure("CWICBitmap::Create", hr, "CreateBitmapFromSource");
    return Attach(std::move(made));
}

HRESULT CWICBitmap::CreateConverted(const std::shared_ptr<platform::BitmapSource>& source)
{
    constexpr const char* kSource = "CWICBitmap::CreateConverted";
    if (!source)
        return ReportWICFailure(kSource, E_INVALIDARG, "GetPixelFormat");
    WICPixelFormatGUID format = GUID_WICPixelFormatNull;
    const HRESULT hr = source->GetPixelFormat(format);
    if (Failed(hr))
        return ReportWICFailure(kSource, hr, "GetPixelFormat");
    if (format == GUID_WICPixelFormat32bppPBGRA)
        return Create(source);
    CWICFormatConverter converter;
    const HRESULT converted = converter.Create(source);
    if (Failed(converted))
        return ReportWICFailure(kSource, converted, "create converter");
    return Create(AsBitmapSource(converter));
}

bool CWICBitmap::LoadFromResource(platform::appkit::HINSTANCE module, int id)
{
    namespace gdiplus = platform::gdiplus;
    Release();
    const std::unique_ptr<gdiplus::Bitmap> resource = platform::appkit::LoadBitmapResource(module, id);
    if (!resource)
        return false;
    gdiplus::BitmapData data;
    if (resource->LockBits(nullptr, gdiplus::ImageLockModeRead, resource->GetPixelFormat(), &data) !=
        gdiplus::Status::Ok)
        return false;
    // The locked rows run bottom-up (negative stride): taken in memory order from the lowest
    // address they come upside down, and a vertical flip sets them right.
    const auto width = static_cast<std::uint32_t>(data.Width), height = static_cast<std::uint32_t>(data.Height);
    const auto rowBytes = static_cast<std::uint32_t>(std::abs(data.Stride));
    const std::uint8_t* lowest =
        data.Stride < 0 ? data.Scan0 + static_cast<std::ptrdiff_t>(height - 1) * data.Stride : data.Scan0;
    const WICPixelFormatGUID format =
        data.PixelFormat == gdiplus::PixelFormat24bppRGB ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA;
    CWICBitmap rows;
    HRESULT hr = rows.Create(width, height, format, lowest, rowBytes * height, rowBytes);
    resource->UnlockBits(&data);
    if (Failed(hr))
        return false;
    if (data.Stride < 0) {
        CWICBitmapFlipRotator flip;
        hr = flip.Create(AsBitmapSource(rows), platform::kTransformFlipVertical);
        if (Failed(hr))
            return false;
        hr = CreateConverted(AsBitmapSource(flip));
    } else {
        hr = CreateConverted(AsBitmapSource(rows));
    }
    return Succeeded(hr) && object != nullptr;
}

HRESULT CWICBitmap::LockRect(CWICLockedBitmapData& lock)
{
    if (!object)
        ThrowWICFailure("CWICBitmap::LockRect", E_UNEXPECTED, "");
    std::shared_ptr<platform::BitmapLock> locked;
    const HRESULT hr = object->Lock(nullptr, platform::kBitmapLockRead, locked);
    if (Failed(hr))
        return ReportWICFailure("CWICBitmap::LockRect", hr, "Lock");
    return lock.Attach(std::move(locked));
}

// ---- transforms ----

namespace {

// Makes the empty transform through the factory, initialises it on the source and attaches
// it; each failed step is reported under `source` with the step's name.
HRESULT MakeEmpty(platform::ImagingFactory& factory, std::shared_ptr<platform::FormatConverter>& made)
{
    return factory.CreateFormatConverter(made);
}
HRESULT MakeEmpty(platform::ImagingFactory& factory, std::shared_ptr<platform::BitmapScaler>& made)
{
    return factory.CreateBitmapScaler(made);
}
HRESULT MakeEmpty(platform::ImagingFactory& factory, std::shared_ptr<platform::BitmapClipper>& made)
{
    return factory.CreateBitmapClipper(made);
}
HRESULT MakeEmpty(platform::ImagingFactory& factory, std::shared_ptr<platform::BitmapFlipRotator>& made)
{
    return factory.CreateBitmapFlipRotator(made);
}

template <class Object, class Wrapper, class Initialise>
HRESULT CreateTransform(Wrapper& wrapper, const char* source, const char* factoryStep, Initialise initialise)
{
    wrapper.Release();
    std::shared_ptr<Object> made;
    HRESULT hr = MakeEmpty(*wrapper.factory, made);
    if (Failed(hr))
        return ReportWICFailure(source, hr, factoryStep);
    hr = initialise(*made);
    if (Failed(hr))
        return ReportWICFailure(source, hr, "Initialize");
    hr = wrapper.Attach(std::move(made));
    if (Failed(hr))
        return ReportWICFailure(source, hr, "Attach");
    return S_OK;
}

} // namespace

HRESULT CWICFormatConverter::Create(const std::shared_ptr<platform::BitmapSource>& source)
{
    return CreateTransform<platform::FormatConverter>(*this, "CWICFormatConverter::Create", "CreateFormatConverter",
                           [&](platform::FormatConverter& converter) {
                               return converter.Initialize(source, GUID_WICPixelFormat32bppPBGRA);
                           });
}

HRESULT CWICBitmapScaler::Create(const std::shared_ptr<platform::BitmapSource>& source, std::uint32_t width_,
                                 std::uint32_t height_)
{
    return CreateTransform<platform::BitmapScaler>(*this, "CWICBitmapScaler::Create", "CreateBitmapScaler",
                           [&](platform::BitmapScaler& scaler) { return scaler.Initialize(source, width_, height_); });
}

HRESULT CWICBitmapScaler::Create(const std::shared_ptr<platform::BitmapSource>& source, double factor)
{
    constexpr const char* kSource = "CWICBitmapScaler::Create";
    if (!source || !(factor >= 0.0001) || !(factor <= 10000.0))
        return ReportWICFailure(kSource, E_INVALIDARG, "Attach");
    CWICBitmapSource<platform::BitmapSource> size;
    const HRESULT hr = size.Attach(source);
    if (Failed(hr))
        return ReportWICFailure(kSource, hr, "Attach");
    const double targetWidth = std::ceil(size.width * factor);
    const double targetHeight = std::ceil(size.height * factor);
    if (targetWidth > 4294967295.0 || targetHeight > 4294967295.0)
        return ReportWICFailure(kSource, E_INVALIDARG, "Attach");
    return Create(source, static_cast<std::uint32_t>(targetWidth), static_cast<std::uint32_t>(targetHeight));
}

void CWICBitmapClipper::ResetInfo()
{
    CWICBitmapSource<platform::BitmapClipper>::ResetInfo();
    rect = WICRect{};
}

HRESULT CWICBitmapClipper::Create(const std::shared_ptr<platform::BitmapSource>& source, const WICRect* clip)
{
    constexpr const char* kSource = "CWICBitmapClipper::Create";
    WICRect area{};
    if (clip != nullptr) {
        area = *clip;
    } else {
        CWICBitmapSource<platform::BitmapSource> size;
        const HRESULT hr = source ? size.Attach(source) : E_INVALIDARG;
        if (Failed(hr))
            return ReportWICFailure(kSource, hr, "Attach");
        area = WICRect{0, 0, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
    }
    const HRESULT hr = CreateTransform<platform::BitmapClipper>(*this, kSource, "CreateBitmapClipper",
                                       [&](platform::BitmapClipper& clipper) { return clipper.Initialize(source, area); });
    if (Succeeded(hr))
        rect = area;
    return hr;
}

void CWICBitmapFlipRotator::ResetInfo()
{
    CWICBitmapSource<platform::BitmapFlipRotator>::ResetInfo();
    options = 0;
}

HRESULT CWICBitmapFlipRotator::Create(const std::shared_ptr<platform::BitmapSource>& source,
                                      WICBitmapTransformOptions options_)
{
    const HRESULT hr = CreateTransform<platform::BitmapFlipRotator>(
        *this, "CWICBitmapFlipRotator::Create", "CreateBitmapFlipRotator",
        [&](platform::BitmapFlipRotator& rotator) { return rotator.Initialize(source, options_); });
    if (Succeeded(hr))
        options = options_;
    return hr;
}

// ---- CWICColorContext ----

void CWICColorContext::UpdateInfo()
{
    constexpr const char* kSource = "CWICColorContext::UpdateInfo";
    platform::ColorContextType type = platform::ColorContextType::Uninitialized;
    HRESULT hr = object->GetType(type);
    if (Failed(hr))
        ThrowWICFailure(kSource, hr, "GetType");
    contextType = static_cast<std::uint32_t>(type);
    if (type == platform::ColorContextType::ExifColorSpace) {
        hr = object->GetExifColorSpace(exifColorSpace);
        if (Failed(hr))
            ThrowWICFailure(kSource, hr, "GetExifColorSpace");
    } else if (type == platform::ColorContextType::Profile) {
        hr = object->GetProfileBytes(0, nullptr, profileSize);
        if (Failed(hr))
            ThrowWICFailure(kSource, hr, "GetProfileBytes");
    } else {
        ThrowWICFailure(kSource, E_UNEXPECTED, "GetType");
    }
}

void CWICColorContext::ResetInfo()
{
    contextType = 0;
    exifColorSpace = 0;
    profileSize = 0;
}

HRESULT CWICColorContext::CreateUninitialized()
{
    Release();
    std::shared_ptr<platform::ColorContext> made;
    const HRESULT hr = factory->CreateColorContext(made);
    if (Failed(hr))
        return ReportWICFailure("CWICColorContext::CreateUninitialized", hr, "CreateColorContext");
    object = std::move(made);
    return S_OK;
}

namespace {

template <class Initialise>
HRESULT CreateContext(CWICColorContext& context, const char* source, const char* step, Initialise initialise)
{
    HRESULT hr = context.CreateUninitialized();
    if (Failed(hr))
        return hr;
    hr = initialise(*context.object);
    if (Failed(hr)) {
        ReportWICFailure(source, hr, step);
        context.Release();
        return hr;
    }
    return context._UpdateInfo();
}

} // namespace

HRESULT CWICColorContext::CreateFromMemory(const std::uint8_t* bytes, std::uint32_t size)
{
    if (bytes == nullptr || size == 0)
        return E_INVALIDARG;
    return CreateContext(*this, "CWICColorContext::CreateFromMemory", "InitializeFromMemory",
                         [&](platform::ColorContext& c) { return c.InitializeFromMemory(bytes, size); });
}

HRESULT CWICColorContext::CreateFromFile(const std::filesystem::path& path)
{
    return CreateContext(*this, "CWICColorContext::CreateFromFile", "InitializeFromFilename",
                         [&](platform::ColorContext& c) { return c.InitializeFromFilename(path); });
}

HRESULT CWICColorContext::CreateFromExifColorSpace(std::uint32_t value)
{
    return CreateContext(*this, "CWICColorContext::CreateFromExifColorSpace", "InitializeFromExifColorSpace",
                         [&](platform::ColorContext& c) { return c.InitializeFromExifColorSpace(value); });
}

CWICColorContext& GetStandardColorContext(int index)
{
    static std::map<int, CWICColorContext> contexts;
    life_lock hold(ImagingLock());
    auto found = contexts.find(index);
    if (found != contexts.end())
        return found->second;
    CWICColorContext& context = contexts[index];
    const std::vector<std::uint8_t>& bytes = platform::BuiltinProfileBytes(index);
    context.CreateFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return context;
}
