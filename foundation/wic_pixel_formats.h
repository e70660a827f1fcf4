// The imaging component's pixel-format names as the program's code uses them, over the
// formats of the imaging stand-in. GUID_WICPixelFormatNull is the "no format" value.
#pragma once

#include "platform/imaging/pixel_format.h"

using WICPixelFormatGUID = platform::PixelFormat;

inline constexpr WICPixelFormatGUID GUID_WICPixelFormatNull = platform::PixelFormat::Null;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat1bppIndexed = platform::PixelFormat::Format1bppIndexed;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat2bppIndexed = platform::PixelFormat::Format2bppIndexed;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat4bppIndexed = platform::PixelFormat::Format4bppIndexed;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat8bppIndexed = platform::PixelFormat::Format8bppIndexed;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormatBlackWhite = platform::PixelFormat::FormatBlackWhite;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat2bppGray = platform::PixelFormat::Format2bppGray;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat4bppGray = platform::PixelFormat::Format4bppGray;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat8bppGray = platform::PixelFormat::Format8bppGray;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat16bppGray = platform::PixelFormat::Format16bppGray;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppGrayFloat = platform::PixelFormat::Format32bppGrayFloat;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat16bppBGR555 = platform::PixelFormat::Format16bppBGR555;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat16bppBGR565 = platform::PixelFormat::Format16bppBGR565;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat24bppBGR = platform::PixelFormat::Format24bppBGR;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat24bppRGB = platform::PixelFormat::Format24bppRGB;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppBGR = platform::PixelFormat::Format32bppBGR;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppBGRA = platform::PixelFormat::Format32bppBGRA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppPBGRA = platform::PixelFormat::Format32bppPBGRA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppRGBA = platform::PixelFormat::Format32bppRGBA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppPRGBA = platform::PixelFormat::Format32bppPRGBA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppCMYK = platform::PixelFormat::Format32bppCMYK;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat48bppRGB = platform::PixelFormat::Format48bppRGB;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat48bppBGR = platform::PixelFormat::Format48bppBGR;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat64bppRGBA = platform::PixelFormat::Format64bppRGBA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat64bppPRGBA = platform::PixelFormat::Format64bppPRGBA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat64bppBGRA = platform::PixelFormat::Format64bppBGRA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat64bppPBGRA = platform::PixelFormat::Format64bppPBGRA;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat96bppRGBFloat = platform::PixelFormat::Format96bppRGBFloat;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat128bppRGBAFloat = platform::PixelFormat::Format128bppRGBAFloat;
inline constexpr WICPixelFormatGUID GUID_WICPixelFormat128bppPRGBAFloat = platform::PixelFormat::Format128bppPRGBAFloat;

// The format of an image buffer with these channels and bytes per channel (the table of the
// image buffer); GUID_WICPixelFormatNull for any other combination.
WICPixelFormatGUID GetWICPixelFormat(int channels, int bytesPerChannel);
