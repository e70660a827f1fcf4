// The imaging wrappers: the program reaches the imaging layer (platform/imaging) only through
// these classes. Each wrapper holds one imaging object and caches the facts callers need about
// it (size, pixel format, bits per pixel, channels, resolution, stride, lock pointer, colour
// context type), so pixel loops never call into the imaging layer. Facts belong to the object
// held: every operation that replaces or drops it resets them first and reads them again after.
//
// Failures come back as HRESULTs after one error line "[method] Error: 0x%.8X. Source: inner"
// (foundation/diagnostics.h); the wrapper is then empty. UpdateInfo throws the HRESULT of a
// failed read; _UpdateInfo turns that into a returned code. A wrapper is used by one thread at
// a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/wic_pixel_formats.h"
#include "platform/appkit/resources.h"
#include "platform/imaging/imaging_factory.h"
#include "platform/result.h"

using WICRect = platform::PixelRect;
using WICBitmapTransformOptions = std::uint32_t;

// The names the imaging objects are reported under.
template <class T>
struct WICInterfaceName;
template <>
struct WICInterfaceName<platform::BitmapSource> { static constexpr const char* value = "IWICBitmapSource"; };
template <>
struct WICInterfaceName<platform::Bitmap> { static constexpr const char* value = "IWICBitmap"; };
template <>
struct WICInterfaceName<platform::BitmapLock> { static constexpr const char* value = "IWICBitmapLock"; };
template <>
struct WICInterfaceName<platform::FormatConverter> { static constexpr const char* value = "IWICFormatConverter"; };
template <>
struct WICInterfaceName<platform::BitmapScaler> { static constexpr const char* value = "IWICBitmapScaler"; };
template <>
struct WICInterfaceName<platform::BitmapClipper> { static constexpr const char* value = "IWICBitmapClipper"; };
template <>
struct WICInterfaceName<platform::BitmapFlipRotator> { static constexpr const char* value = "IWICBitmapFlipRotator"; };
template <>
struct WICInterfaceName<platform::ColorContext> { static constexpr const char* value = "IWICColorContext"; };

// The process-wide imaging factory (no reference is added for the caller).
platform::ImagingFactory* WICGetFactory();

// Bits per pixel and channel count of a pixel format, from a process-wide cache that is
// filled under the imaging layer's lock. E_INVALIDARG for GUID_WICPixelFormatNull (outputs
// untouched); otherwise the outputs are 0 until known.
HRESULT WICGetPixelFormatInfo(WICPixelFormatGUID format, std::uint32_t& bitsPerPixel, std::uint32_t& channelCount);

// The error line of a failed call, returning the code.
HRESULT ReportWICFailure(const char* source, HRESULT hr, const char* innerName);
// Reports and throws the code (the failing call is made once).
[[noreturn]] void ThrowWICFailure(const char* source, HRESULT hr, const char* innerName);
// The line for a thrown code that was caught: "[source] Exception occured: <message>".
void ReportWICException(const char* source, HRESULT hr);

template <class T>
class CWICWrapper {
public:
    CWICWrapper() : factory(WICGetFactory()) {}
    virtual ~CWICWrapper() = default;
    CWICWrapper(const CWICWrapper&) = delete;
    CWICWrapper& operator=(const CWICWrapper&) = delete;

    // Reads the facts from the object; throws the HRESULT of a failed read.
    virtual void UpdateInfo() = 0;
    virtual void ResetInfo() = 0;

    // Reads the facts; a failed read is reported, empties the wrapper and is returned. Without
    // an object, reports and throws E_UNEXPECTED.
    HRESULT _UpdateInfo()
    {
        const std::string source = std::string("CWICWrapper<struct ") + WICInterfaceName<T>::value + ">::_UpdateInfo";
        if (!object)
            ThrowWICFailure(source.c_str(), E_UNEXPECTED, "");
        try {
            UpdateInfo();
        } catch (HRESULT hr) {
            ReportWICException(source.c_str(), hr);
            Release();
            return hr;
        }
        return S_OK;
    }

    // Holds `held` instead of the current object and reads its facts.
    HRESULT Attach(std::shared_ptr<T> held)
    {
        if (!held)
            return E_INVALIDARG;
        Release();
        object = std::move(held);
        const HRESULT hr = _UpdateInfo();
        if (Failed(hr))
            Release();
        return hr;
    }

    // Exchanges the objects; each side then reads the facts of what it holds.
    HRESULT Swap(CWICWrapper& other)
    {
        if (this == &other)
            return S_OK;
        std::shared_ptr<T> mine = object;
        std::shared_ptr<T> theirs = other.object;
        Release();
        other.Release();
        HRESULT hr = theirs ? Attach(std::move(theirs)) : S_OK;
        const HRESULT otherHr = mine ? other.Attach(std::move(mine)) : S_OK;
        return Failed(hr) ? hr : otherHr;
    }

    // Empties the wrapper: facts reset, object released.
    void Release()
    {
        ResetInfo();
        object.reset();
    }

    T* Get() const { return object.get(); }
    explicit operator bool() const { return object != nullptr; }

    std::shared_ptr<T> object;
    platform::ImagingFactory* factory;
};

template <class T>
class CWICBitmapBasicInfo : public CWICWrapper<T> {
public:
    void UpdateInfo() override
    {
        const std::string source =
            std::string("CWICBitmapBasicInfo<struct ") + WICInterfaceName<T>::value + ">::UpdateInfo";
        HRESULT hr = this->object->GetSize(width, height);
        if (Failed(hr))
            ThrowWICFailure(source.c_str(), hr, "GetSize");
        hr = this->object->GetPixelFormat(pixelFormat);
        if (Failed(hr))
            ThrowWICFailure(source.c_str(), hr, "GetPixelFormat");
        hr = WICGetPixelFormatInfo(pixelFormat, bitsPerPixel, channelCount);
        if (Failed(hr))
            ThrowWICFailure(source.c_str(), hr, "WICGetPixelFormatInfo");
    }
    void ResetInfo() override
    {
        width = 0;
        height = 0;
        pixelFormat = GUID_WICPixelFormatNull;
        bitsPerPixel = 0;
        channelCount = 0;
    }

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormatNull;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t channelCount = 0;
};

template <class T>
class CWICBitmapSource : public CWICBitmapBasicInfo<T> {
public:
    void UpdateInfo() override
    {
        CWICBitmapBasicInfo<T>::UpdateInfo();
        const HRESULT hr = this->object->GetResolution(dpiX, dpiY);
        if (Failed(hr)) {
            const std::string source =
                std::string("CWICBitmapSource<struct ") + WICInterfaceName<T>::value + ">::UpdateInfo";
            ThrowWICFailure(source.c_str(), hr, "GetResolution");
        }
    }
    void ResetInfo() override
    {
        CWICBitmapBasicInfo<T>::ResetInfo();
        dpiX = 0.0;
        dpiY = 0.0;
    }

    double dpiX = 0.0;
    double dpiY = 0.0;
};

// Any pixel source the wrappers can read from.
template <class T>
std::shared_ptr<platform::BitmapSource> AsBitmapSource(const CWICWrapper<T>& wrapper)
{
    return wrapper.object;
}

class CWICLockedBitmapData : public CWICBitmapBasicInfo<platform::BitmapLock> {
public:
    void UpdateInfo() override;
    void ResetInfo() override;

    std::uint32_t bufferSize = 0;
    std::uint8_t* data = nullptr;
    std::uint32_t stride = 0;
};

class CWICFormatConverter;

class CWICBitmap : public CWICBitmapSource<platform::Bitmap> {
public:
    void UpdateInfo() override;
    void ResetInfo() override;

    // An uninitialised bitmap with the stride rule of image buffers.
    HRESULT Create(std::uint32_t width, std::uint32_t height, WICPixelFormatGUID format);
    // A copy of the caller's rows.
    HRESULT Create(std::uint32_t width, std::uint32_t height, WICPixelFormatGUID format, const std::uint8_t* buffer,
                   std::uint32_t bufferSize, std::uint32_t stride);
    // A copy of the source's pixels, read now.
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source);
    template <class T>
    HRESULT Create(const CWICWrapper<T>& source)
    {
        return Create(AsBitmapSource(source));
    }
    // A 32bppPBGRA copy of the source, converted when it has another format.
    HRESULT CreateConverted(const std::shared_ptr<platform::BitmapSource>& source);
    // Locks the whole bitmap into `lock` (reading and writing). Without a bitmap, reports
    // and throws E_UNEXPECTED.
    HRESULT LockRect(CWICLockedBitmapData& lock);
    // Bitmap resource `id` of the module, as 32bppPBGRA with its rows top-down; false (and
    // empty) when the resource is missing or unreadable.
    bool LoadFromResource(platform::appkit::HINSTANCE module, int id);

    std::uint32_t stride = 0;
};

class CWICFormatConverter : public CWICBitmapSource<platform::FormatConverter> {
public:
    // Converts the source to 32bppPBGRA.
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source);
};

class CWICBitmapScaler : public CWICBitmapSource<platform::BitmapScaler> {
public:
    // Area-averaging scale to width × height.
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source, std::uint32_t width, std::uint32_t height);
    // Scale by a factor in [0.0001, 10000] to ceil(width × factor) × ceil(height × factor).
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source, double factor);
};

class CWICBitmapClipper : public CWICBitmapSource<platform::BitmapClipper> {
public:
    void ResetInfo() override;
    // A null rectangle means the whole source.
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source, const WICRect* rect);

    WICRect rect;
};

class CWICBitmapFlipRotator : public CWICBitmapSource<platform::BitmapFlipRotator> {
public:
    void ResetInfo() override;
    // Options as platform::kTransform…: a clockwise turn, then mirrors.
    HRESULT Create(const std::shared_ptr<platform::BitmapSource>& source, WICBitmapTransformOptions options);

    WICBitmapTransformOptions options = 0;
};

class CWICColorContext : public CWICWrapper<platform::ColorContext> {
public:
    void UpdateInfo() override;
    void ResetInfo() override;

    HRESULT CreateUninitialized();
    HRESULT CreateFromMemory(const std::uint8_t* bytes, std::uint32_t size);
    HRESULT CreateFromFile(const std::filesystem::path& path);
    // Callers pass 1 (sRGB).
    HRESULT CreateFromExifColorSpace(std::uint32_t value);

    std::uint32_t contextType = 0; // 1 profile, 2 EXIF colour space
    std::uint32_t exifColorSpace = 0;
    std::uint32_t profileSize = 0;
};

// The process-wide colour context of built-in profile `index` (0 sRGB IEC61966-2.1 … 6 Wide
// Gamut RGB), made on first use under the imaging layer's lock; the same object at every
// call. For an index outside 0..6 the context stays empty.
CWICColorContext& GetStandardColorContext(int index);
