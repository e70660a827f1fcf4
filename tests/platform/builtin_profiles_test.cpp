#include "platform/color/builtin_profiles.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

struct Opened {
    explicit Opened(int index)
    {
        const auto& bytes = platform::BuiltinProfileBytes(index);
        profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    }
    ~Opened()
    {
        if (profile)
            cmsCloseProfile(profile);
    }
    cmsHPROFILE profile = nullptr;
};

std::string Description(cmsHPROFILE profile)
{
    char text[260] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, text, sizeof(text));
    return text;
}

TEST(BuiltinProfiles, SevenDisplayProfilesKnownByTheirDescriptions)
{
    const char* names[] = {"sRGB IEC61966-2.1", "Adobe RGB (1998)", "Display P3",    "ProPhoto RGB",
                           "Apple RGB",         "ColorMatch RGB",   "Wide Gamut RGB"};
    for (int i = 0; i < platform::kBuiltinProfileCount; ++i) {
        Opened opened(i);
        ASSERT_NE(opened.profile, nullptr) << i;
        EXPECT_EQ(Description(opened.profile), names[i]);
        EXPECT_STREQ(platform::BuiltinProfileDescription(i), names[i]);
        EXPECT_EQ(cmsGetDeviceClass(opened.profile), cmsSigDisplayClass);
        EXPECT_EQ(cmsGetColorSpace(opened.profile), cmsSigRgbData);
        EXPECT_EQ(cmsGetPCS(opened.profile), cmsSigXYZData);
        EXPECT_EQ(static_cast<int>(cmsGetProfileVersion(opened.profile)), i == 2 ? 4 : 2);
    }
    EXPECT_TRUE(platform::BuiltinProfileBytes(7).empty());
    EXPECT_TRUE(platform::BuiltinProfileBytes(-1).empty());
    EXPECT_EQ(platform::BuiltinProfileDescription(7), nullptr);
    // Asking again gives the very same bytes.
    EXPECT_EQ(&platform::BuiltinProfileBytes(3), &platform::BuiltinProfileBytes(3));
}

TEST(BuiltinProfiles, ToneCurvesAndPrimariesAreThePublishedOnes)
{
    struct Case {
        int index;
        double halfLinear; // what the red curve makes of 0.5
        double redX, redY; // the red primary, adapted to D50, in XYZ
    } cases[] = {
        {0, 0.21404, 0.4361, 0.2225},
        {1, std::pow(0.5, 563.0 / 256.0), 0.6097, 0.3111},
        {3, std::pow(0.5, 1.8), 0.7977, 0.2880},
    };
    for (const Case& c : cases) {
        Opened opened(c.index);
        const auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(opened.profile, cmsSigRedTRCTag));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(cmsEvalToneCurveFloat(curve, 0.5f), c.halfLinear, 2e-3) << c.index;
        const auto* red = static_cast<cmsCIEXYZ*>(cmsReadTag(opened.profile, cmsSigRedColorantTag));
        ASSERT_NE(red, nullptr);
        EXPECT_NEAR(red->X, c.redX, 2e-3) << c.index;
        EXPECT_NEAR(red->Y, c.redY, 2e-3) << c.index;
    }
}

TEST(BuiltinProfiles, CarryAFixedCreationDateSoSavesAreReproducible)
{
    for (int index = 0; index < platform::kBuiltinProfileCount; ++index) {
        Opened opened(index);
        ASSERT_TRUE(opened.profile);
        std::tm created{};
        ASSERT_TRUE(cmsGetHeaderCreationDateTime(opened.profile, &created));
        EXPECT_EQ(created.tm_year + 1900, 2024) << index;
        EXPECT_EQ(created.tm_mon, 0) << index;
        EXPECT_EQ(created.tm_mday, 1) << index;
        EXPECT_EQ(created.tm_hour, 0) << index;
    }
}

} // namespace
