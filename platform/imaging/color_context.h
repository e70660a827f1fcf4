// Colour contexts of the imaging stand-in: what colour space pixels are in, either as an ICC
// profile (its bytes) or as an EXIF colour-space number (1 sRGB, 2 Adobe RGB). A context is
// made empty by the imaging factory and initialised once; a second initialisation fails with
// WINCODEC_ERR_WRONGSTATE. Profile bytes are checked to be a readable ICC profile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/result.h"

namespace platform {

enum class ColorContextType : std::uint32_t {
    Uninitialized = 0,
    Profile = 1,
    ExifColorSpace = 2,
};

class ColorContext {
public:
    HRESULT InitializeFromMemory(const std::uint8_t* bytes, std::uint32_t size);
    // Missing file: the "file not found" code; unreadable or not a profile: an error code.
    HRESULT InitializeFromFilename(const std::filesystem::path& path);
    // 1 (sRGB) or 2 (Adobe RGB); anything else is E_INVALIDARG.
    HRESULT InitializeFromExifColorSpace(std::uint32_t value);

    HRESULT GetType(ColorContextType& type) const;
    // The profile's bytes (for an EXIF context: the built-in profile of that colour space).
    // With no buffer, `actual` is the size; a buffer too small gives
    // WINCODEC_ERR_INSUFFICIENTBUFFER with `actual` set.
    HRESULT GetProfileBytes(std::uint32_t bufferSize, std::uint8_t* buffer, std::uint32_t& actual) const;
    // WINCODEC_ERR_NOTINITIALIZED unless the context is an EXIF colour space.
    HRESULT GetExifColorSpace(std::uint32_t& value) const;

private:
    ColorContextType type_ = ColorContextType::Uninitialized;
    std::uint32_t exifColorSpace_ = 0;
    std::vector<std::uint8_t> profile_;
};

} // namespace platform
