#include "platform/imaging/color_context.h"

#include <cstring>
#include <fstream>
#include <new>

#include <lcms2.h>

#include "platform/color/builtin_profiles.h"

namespace platform {
namespace {

// Profiles beyond this are not what a photo or a display carries.
constexpr std::uintmax_t kLargestProfile = 64u << 20;

bool IsReadableProfile(const std::uint8_t* bytes, std::uint32_t size)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes, size);
    if (profile == nullptr)
        return false;
    cmsCloseProfile(profile);
    return true;
}

} // namespace

HRESULT ColorContext::InitializeFromMemory(const std::uint8_t* bytes, std::uint32_t size)
{
    if (type_ != ColorContextType::Uninitialized)
        return WINCODEC_ERR_WRONGSTATE;
    if (bytes == nullptr || size == 0)
        return E_INVALIDARG;
    if (!IsReadableProfile(bytes, size))
        return WINCODEC_ERR_BADHEADER;
    try {
        profile_.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    type_ = ColorContextType::Profile;
    return S_OK;
}

HRESULT ColorContext::InitializeFromFilename(const std::filesystem::path& path)
{
    if (type_ != ColorContextType::Uninitialized)
        return WINCODEC_ERR_WRONGSTATE;
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return HResultFromWin32(ERROR_FILE_NOT_FOUND);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kLargestProfile)
        return WINCODEC_ERR_BADHEADER;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return WINCODEC_ERR_STREAMREAD;
    return InitializeFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

HRESULT ColorContext::InitializeFromExifColorSpace(std::uint32_t value)
{
    if (type_ != ColorContextType::Uninitialized)
        return WINCODEC_ERR_WRONGSTATE;
    if (value != 1 && value != 2)
        return E_INVALIDARG;
    exifColorSpace_ = value;
    type_ = ColorContextType::ExifColorSpace;
    return S_OK;
}

HRESULT ColorContext::GetType(ColorContextType& type) const
{
    type = type_;
    return S_OK;
}

HRESULT ColorContext::GetProfileBytes(std::uint32_t bufferSize, std::uint8_t* buffer, std::uint32_t& actual) const
{
    const std::vector<std::uint8_t>* bytes = nullptr;
    if (type_ == ColorContextType::Profile)
        bytes = &profile_;
    else if (type_ == ColorContextType::ExifColorSpace)
        bytes = &BuiltinProfileBytes(exifColorSpace_ == 1 ? 0 : 1);
    else
        return WINCODEC_ERR_NOTINITIALIZED;
    actual = static_cast<std::uint32_t>(bytes->size());
    if (buffer == nullptr)
        return S_OK;
    if (bufferSize < actual)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    std::memcpy(buffer, bytes->data(), bytes->size());
    return S_OK;
}

HRESULT ColorContext::GetExifColorSpace(std::uint32_t& value) const
{
    if (type_ != ColorContextType::ExifColorSpace)
        return WINCODEC_ERR_NOTINITIALIZED;
    value = exifColorSpace_;
    return S_OK;
}

} // namespace platform
