#include "uiframework/color_scheme.h"

#include <algorithm>
#include <cmath>

#include "platform/window/gdi.h"

namespace CVCTRL {

namespace {

// One unit below 1/255 (bit pattern 0x3B808080): 255 becomes 0.99999994.
constexpr float kByteToUnit = 0.0039215684f;

std::uint32_t Channel(float component)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::round(component * 255.0f))) & 0xFFu;
}

struct ByteEntry {
    int index;
    std::uint8_t r, g, b, a;
};

// Entries 18 to 48 as 8-bit values.
constexpr ByteEntry kByteEntries[] = {
    {18, 20, 20, 20, 255},    {19, 40, 40, 40, 255},    {20, 60, 60, 60, 255},    {21, 60, 60, 60, 255},
    {22, 127, 127, 127, 255}, {23, 240, 240, 240, 255}, {24, 180, 180, 180, 255}, {25, 70, 70, 70, 255},
    {26, 87, 15, 15, 255},    {27, 50, 50, 50, 255},    {28, 20, 20, 20, 255},    {29, 255, 255, 255, 20},
    {30, 255, 255, 255, 10},  {31, 0, 0, 0, 50},        {32, 0, 0, 0, 100},       {33, 0, 0, 0, 20},
    {34, 255, 255, 255, 20},  {35, 255, 255, 255, 36},  {36, 0, 0, 0, 36},        {37, 0, 0, 0, 128},
    {38, 70, 70, 70, 255},    {39, 60, 60, 60, 255},    {40, 205, 205, 205, 255}, {41, 160, 160, 160, 255},
    {42, 255, 255, 255, 255}, {43, 40, 40, 40, 255},    {44, 15, 15, 15, 255},    {45, 255, 255, 0, 255},
    {46, 230, 230, 230, 255}, {47, 20, 20, 20, 255},    {48, 200, 200, 200, 255},
};

// Entries 11 to 17: the system colours.
constexpr int kSystemColors[] = {COLOR_WINDOW,     COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_BTNSHADOW,
                                 COLOR_WINDOWTEXT, COLOR_BTNTEXT, COLOR_GRAYTEXT};

void SetBytes(ColorF& entry, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    ClampColorF(entry, static_cast<float>(r) * kByteToUnit, static_cast<float>(g) * kByteToUnit,
                static_cast<float>(b) * kByteToUnit, static_cast<float>(a) * kByteToUnit);
}

void BuildDefault(COLOR_SCHEME& scheme)
{
    scheme.definedCount = kDefinedColorCount;
    ColorF* e = scheme.first;
    const float exact[11][3] = {{0, 0, 0},    {1, 1, 1},   {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0},
                                {0, 1, 0},    {0, 0.5f, 0}, {0, 0.5f, 1},      {0, 0, 1}, {1, 0, 1}};
    for (int i = 0; i < 11; ++i)
        ClampColorF(e[i], exact[i][0], exact[i][1], exact[i][2], 1.0f);
    for (int i = 0; i < 7; ++i) {
        const std::uint32_t c = platform::GetSysColor(kSystemColors[i]);
        SetBytes(e[11 + i], c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
    }
    for (const ByteEntry& b : kByteEntries)
        SetBytes(e[b.index], b.r, b.g, b.b, b.a);
    scheme.UpdateGdiColors();
}

} // namespace

ColorF& ClampColorF(ColorF& color, float red, float green, float blue, float alpha)
{
    color.r = std::clamp(red, 0.0f, 1.0f);
    color.g = std::clamp(green, 0.0f, 1.0f);
    color.b = std::clamp(blue, 0.0f, 1.0f);
    color.a = std::clamp(alpha, 0.0f, 1.0f);
    return color;
}

ColorF& ClampColor(ColorF& color) { return ClampColorF(color, color.r, color.g, color.b, color.a); }

std::uint32_t ToCOLORREF(const ColorF& color)
{
    return Channel(color.r) | Channel(color.g) << 8 | Channel(color.b) << 16;
}

std::uint32_t ToARGB(const ColorF& color)
{
    return Channel(color.a) << 24 | Channel(color.r) << 16 | Channel(color.g) << 8 | Channel(color.b);
}

COLOR_SCHEME::COLOR_SCHEME() : entries(kColorEntryCount, ColorF{0.0f, 0.0f, 0.0f, 1.0f}), first(entries.data())
{
    // Words 6 to 16 and 19 are ARGB; the rest COLORREF.
    for (std::size_t i = 6; i <= 16; ++i)
        gdiColors[i] = 0xFF000000u;
    gdiColors[19] = 0xFF000000u;
}

COLOR_SCHEME::COLOR_SCHEME(const COLOR_SCHEME& other)
    : entries(other.entries), first(entries.data()), definedCount(other.definedCount), transform(other.transform)
{
    std::copy(std::begin(other.gdiColors), std::end(other.gdiColors), gdiColors);
}

COLOR_SCHEME& COLOR_SCHEME::operator=(const COLOR_SCHEME& other)
{
    if (this != &other) {
        entries = other.entries;
        first = entries.data();
        definedCount = other.definedCount;
        transform = other.transform;
        std::copy(std::begin(other.gdiColors), std::end(other.gdiColors), gdiColors);
    }
    return *this;
}

void COLOR_SCHEME::UpdateGdiColors()
{
    const ColorF* e = first;
    for (int i = 0; i <= 4; ++i)
        gdiColors[i] = ToCOLORREF(e[18 + i]);
    gdiColors[5] = ToCOLORREF(e[24]);
    for (int i = 6; i <= 16; ++i)
        gdiColors[i] = ToARGB(e[27 + (i - 6)]);
    gdiColors[17] = ToCOLORREF(e[38]);
    gdiColors[18] = ToCOLORREF(e[39]);
    gdiColors[19] = ToARGB(e[40]);
    for (int i = 20; i <= 22; ++i)
        gdiColors[i] = ToCOLORREF(e[41 + (i - 20)]);
    for (int i = 23; i <= 25; ++i)
        gdiColors[i] = ToCOLORREF(e[45 + (i - 23)]);
}

void COLOR_SCHEME::ConvertTo(const ImageProcess::ColorProfile::Profile* profile)
{
    using namespace ImageProcess::ColorProfile;
    const COLOR_SCHEME& standard = GetDefaultColorScheme();
    if (this != &standard)
        entries = standard.entries;
    first = entries.data();
    definedCount = standard.definedCount;
    transform = nullptr;
    const Profile& srgb = GetStandardProfile(0);
    if (profile && profile->IsValid() && !profile->IsSame(srgb)) {
        transform = Transforms::Get(srgb, *profile, nullptr);
        if (transform) {
            const auto count = static_cast<std::uint32_t>(definedCount);
            Transforms::TransformRows(transform, SLOT_RGBA_FLOAT, standard.entries.data(), entries.data(), count, 1,
                                      count * static_cast<std::uint32_t>(sizeof(ColorF)));
            for (ColorF& c : entries)
                ClampColor(c);
        }
    }
    UpdateGdiColors();
}

COLOR_SCHEME& GetDefaultColorScheme()
{
    static COLOR_SCHEME* scheme = [] {
        auto* s = new COLOR_SCHEME; // lives until the process ends
        BuildDefault(*s);
        return s;
    }();
    return *scheme;
}

} // namespace CVCTRL
