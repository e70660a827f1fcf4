#include "platform/color/builtin_profiles.h"

#include <array>

#include <lcms2.h>

namespace platform {
namespace {

enum class Curve { SRGB, Gamma };

struct ProfileRecipe {
    const char* description;
    cmsCIExyY white;
    cmsCIExyYTRIPLE primaries;
    Curve curve;
    double gamma; // for Curve::Gamma
    double version;
};

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};
constexpr cmsCIExyY kD50{0.3457, 0.3585, 1.0};
constexpr double kGamma22 = 563.0 / 256.0; // the 2.2 of the published profiles, as they store it

const ProfileRecipe kRecipes[kBuiltinProfileCount] = {
    {"sRGB IEC61966-2.1", kD65, {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, Curve::SRGB, 0.0, 2.1},
    {"Adobe RGB (1998)", kD65, {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, Curve::Gamma, kGamma22, 2.1},
    {"Display P3", kD65, {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, Curve::SRGB, 0.0, 4.0},
    {"ProPhoto RGB", kD50, {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}}, Curve::Gamma, 1.8,
     2.1},
    {"Apple RGB", kD65, {{0.625, 0.340, 1.0}, {0.280, 0.595, 1.0}, {0.155, 0.070, 1.0}}, Curve::Gamma, 1.8, 2.1},
    {"ColorMatch RGB", kD50, {{0.630, 0.340, 1.0}, {0.295, 0.605, 1.0}, {0.150, 0.075, 1.0}}, Curve::Gamma, 1.8, 2.1},
    {"Wide Gamut RGB", kD50, {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}}, Curve::Gamma,
     kGamma22, 2.1},
};

// Every copy of the program makes the same bytes: the header's creation date (a big-endian
// year, month, day, hour, minute, second at offset 24) is fixed, not the moment of making, so
// a photo saved twice embeds the same profile.
void StampCreationDate(std::vector<std::uint8_t>& bytes)
{
    static constexpr std::uint16_t kCreated[6] = {2024, 1, 1, 0, 0, 0};
    constexpr std::size_t kDateOffset = 24;
    if (bytes.size() < kDateOffset + sizeof(kCreated))
        return;
    for (std::size_t i = 0; i < 6; ++i) {
        bytes[kDateOffset + 2 * i] = static_cast<std::uint8_t>(kCreated[i] >> 8);
        bytes[kDateOffset + 2 * i + 1] = static_cast<std::uint8_t>(kCreated[i] & 0xFF);
    }
}

std::vector<std::uint8_t> MakeProfile(const ProfileRecipe& recipe)
{
    std::vector<std::uint8_t> bytes;
    cmsToneCurve* curve = nullptr;
    if (recipe.curve == Curve::SRGB) {
        // IEC 61966-2-1: a linear toe below 0.04045, then a 2.4 power.
        const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    } else {
        curve = cmsBuildGamma(nullptr, recipe.gamma);
    }
    if (curve == nullptr)
        return bytes;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&recipe.white, &recipe.primaries, curves);
    cmsFreeToneCurve(curve);
    if (profile == nullptr)
        return bytes;
    cmsSetProfileVersion(profile, recipe.version);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsUInt32Number size = 0;
    if (WriteProfileText(profile, cmsSigProfileDescriptionTag, recipe.description) &&
        WriteProfileText(profile, cmsSigCopyrightTag, "No copyright, use freely") &&
        cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
        else
            bytes.resize(size);
        StampCreationDate(bytes);
    }
    cmsCloseProfile(profile);
    return bytes;
}

using ProfileSet = std::array<std::vector<std::uint8_t>, kBuiltinProfileCount>;

const ProfileSet& Profiles()
{
    // Built once, by the first thread that asks; the others wait for it.
    static const ProfileSet profiles = [] {
        ProfileSet made;
        for (int i = 0; i < kBuiltinProfileCount; ++i)
            made[static_cast<std::size_t>(i)] = MakeProfile(kRecipes[i]);
        return made;
    }();
    return profiles;
}

} // namespace

const std::vector<std::uint8_t>& BuiltinProfileBytes(int index)
{
    static const std::vector<std::uint8_t> none;
    if (index < 0 || index >= kBuiltinProfileCount)
        return none;
    return Profiles()[static_cast<std::size_t>(index)];
}

const char* BuiltinProfileDescription(int index)
{
    if (index < 0 || index >= kBuiltinProfileCount)
        return nullptr;
    return kRecipes[index].description;
}

bool WriteProfileText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    if (mlu == nullptr)
        return false;
    const bool ok = cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

} // namespace platform
