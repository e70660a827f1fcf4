// The theme colours of the framework: 305 floating-point RGBA entries (0 to 48 defined, the
// rest opaque black) with 26 derived GDI colour words, the process-wide default scheme in
// sRGB, its copies converted into a monitor's colour profile, and the colour helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"
#include "platform/gfx/types.h"

namespace CVCTRL {

using ColorF = platform::gfx::ColorF;

constexpr std::size_t kColorEntryCount = 305;
constexpr std::int64_t kDefinedColorCount = 49;
constexpr std::size_t kGdiColorCount = 26;

// Stores each component clamped to 0..1 into the record and returns it.
ColorF& ClampColorF(ColorF& color, float red, float green, float blue, float alpha);
// Clamps the four components to 0..1 in place.
ColorF& ClampColor(ColorF& color);
// 0x00BBGGRR; each channel round(component × 255), half away from zero, cut to 8 bits.
std::uint32_t ToCOLORREF(const ColorF& color);
// 0xAARRGGBB by the same channel rule.
std::uint32_t ToARGB(const ColorF& color);

struct COLOR_SCHEME {
    std::uint32_t gdiColors[kGdiColorCount] = {};
    std::vector<ColorF> entries;
    ColorF* first = nullptr;
    std::int64_t definedCount = 0;
    const ImageProcess::ColorProfile::TRANSFORM_ENTRY* transform = nullptr;

    // All entries opaque black; the ARGB words opaque black, the COLORREF words 0.
    COLOR_SCHEME();
    COLOR_SCHEME(const COLOR_SCHEME& other);
    COLOR_SCHEME& operator=(const COLOR_SCHEME& other);

    // Becomes the default scheme converted into the profile (none, an invalid one or sRGB:
    // unconverted), and recomputes the GDI words.
    void ConvertTo(const ImageProcess::ColorProfile::Profile* profile);
    void UpdateGdiColors();
};

// The default scheme (sRGB), built on first use; lives until the process ends.
COLOR_SCHEME& GetDefaultColorScheme();

} // namespace CVCTRL
