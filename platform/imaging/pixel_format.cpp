#include "platform/imaging/pixel_format.h"

#include <atomic>
#include <iterator>

namespace platform {
namespace {

struct FormatFacts {
    PixelFormat format;
    std::uint32_t bitsPerPixel;
    std::uint32_t channels;
    const char* name;
};

constexpr FormatFacts kFormats[] = {
    {PixelFormat::Format1bppIndexed, 1, 1, "1bppIndexed"},
    {PixelFormat::Format2bppIndexed, 2, 1, "2bppIndexed"},
    {PixelFormat::Format4bppIndexed, 4, 1, "4bppIndexed"},
    {PixelFormat::Format8bppIndexed, 8, 1, "8bppIndexed"},
    {PixelFormat::FormatBlackWhite, 1, 1, "BlackWhite"},
    {PixelFormat::Format2bppGray, 2, 1, "2bppGray"},
    {PixelFormat::Format4bppGray, 4, 1, "4bppGray"},
    {PixelFormat::Format8bppGray, 8, 1, "8bppGray"},
    {PixelFormat::Format16bppGray, 16, 1, "16bppGray"},
    {PixelFormat::Format32bppGrayFloat, 32, 1, "32bppGrayFloat"},
    {PixelFormat::Format16bppBGR555, 16, 3, "16bppBGR555"},
    {PixelFormat::Format16bppBGR565, 16, 3, "16bppBGR565"},
    {PixelFormat::Format24bppBGR, 24, 3, "24bppBGR"},
    {PixelFormat::Format24bppRGB, 24, 3, "24bppRGB"},
    {PixelFormat::Format32bppBGR, 32, 3, "32bppBGR"},
    {PixelFormat::Format32bppBGRA, 32, 4, "32bppBGRA"},
    {PixelFormat::Format32bppPBGRA, 32, 4, "32bppPBGRA"},
    {PixelFormat::Format32bppRGBA, 32, 4, "32bppRGBA"},
    {PixelFormat::Format32bppPRGBA, 32, 4, "32bppPRGBA"},
    {PixelFormat::Format32bppCMYK, 32, 4, "32bppCMYK"},
    {PixelFormat::Format48bppRGB, 48, 3, "48bppRGB"},
    {PixelFormat::Format48bppBGR, 48, 3, "48bppBGR"},
    {PixelFormat::Format64bppRGBA, 64, 4, "64bppRGBA"},
    {PixelFormat::Format64bppPRGBA, 64, 4, "64bppPRGBA"},
    {PixelFormat::Format64bppBGRA, 64, 4, "64bppBGRA"},
    {PixelFormat::Format64bppPBGRA, 64, 4, "64bppPBGRA"},
    {PixelFormat::Format96bppRGBFloat, 96, 3, "96bppRGBFloat"},
    {PixelFormat::Format128bppRGBAFloat, 128, 4, "128bppRGBAFloat"},
    {PixelFormat::Format128bppPRGBAFloat, 128, 4, "128bppPRGBAFloat"},
};

std::atomic<std::uint64_t> g_lookups{0};

const FormatFacts* Find(PixelFormat format)
{
    for (const FormatFacts& facts : kFormats)
        if (facts.format == format)
            return &facts;
    return nullptr;
}

} // namespace

HRESULT GetPixelFormatInfo(PixelFormat format, std::uint32_t& bitsPerPixel, std::uint32_t& channelCount)
{
    if (format == PixelFormat::Null)
        return E_INVALIDARG;
    g_lookups.fetch_add(1, std::memory_order_relaxed);
    bitsPerPixel = 0;
    channelCount = 0;
    const FormatFacts* facts = Find(format);
    if (facts == nullptr)
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    bitsPerPixel = facts->bitsPerPixel;
    channelCount = facts->channels;
    return S_OK;
}

const char* PixelFormatName(PixelFormat format)
{
    const FormatFacts* facts = Find(format);
    return facts ? facts->name : "Null";
}

std::uint64_t PixelFormatInfoLookups() { return g_lookups.load(std::memory_order_relaxed); }

} // namespace platform
