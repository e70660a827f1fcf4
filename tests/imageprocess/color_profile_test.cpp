#include "imageprocess/color_profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/wic_wrappers.h"
#include "imageprocess/color_matrix.h"
#include "imageprocess/color_transforms.h"
#include "tests/imageprocess/color_test_profiles.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

using namespace ImageProcess::ColorProfile;

namespace {

void OpenNamed(Profile& profile, const char* description)
{
    const auto bytes = colortest::ProfileBytes(colortest::MakeRgbProfile(description));
    ASSERT_EQ(profile.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
}

std::vector<std::string> Descriptions(const ProfileList& list)
{
    std::vector<std::string> out;
    for (const auto& profile : list)
        out.push_back(profile.GetDescription());
    return out;
}

} // namespace

TEST(ColorProfile, BuiltInProfilesAreServedByIndex)
{
    const char* expected[kStandardProfileCount] = {"sRGB IEC61966-2.1", "Adobe RGB (1998)", "Display P3",
                                                   "ProPhoto RGB",      "Apple RGB",        "ColorMatch RGB",
                                                   "Wide Gamut RGB"};
    for (int i = 0; i < kStandardProfileCount; ++i) {
        EXPECT_TRUE(GetStandardProfile(i).IsValid()) << i;
        EXPECT_STREQ(GetStandardProfile(i).GetDescription(), expected[i]);
        EXPECT_EQ(&GetStandardProfile(i), &GetStandardProfile(i));
    }
    EXPECT_EQ(&GetStandardProfile(7), &GetStandardProfile(-1));
    EXPECT_EQ(GetStandardProfile(7).IsValid(), 0);
}

TEST(ColorProfile, BuiltInProfileOpensOnceWhenManyThreadsAskFirst)
{
    std::atomic<bool> go{false};
    std::vector<const Profile*> seen(16 * kStandardProfileCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kStandardProfileCount; ++i) {
                const Profile& profile = GetStandardProfile((i + t) % kStandardProfileCount);
                // Whoever gets the profile must find it whole.
                seen[t * kStandardProfileCount + (i + t) % kStandardProfileCount] =
                    profile.IsValid() && std::strlen(profile.GetDescription()) > 0 ? &profile : nullptr;
            }
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 16; ++t)
        for (int i = 0; i < kStandardProfileCount; ++i)
            EXPECT_EQ(seen[t * kStandardProfileCount + i], &GetStandardProfile(i));
}

TEST(ColorProfile, IsSameComparesDescriptionsIgnoringCase)
{
    Profile empty1, empty2, lower, upper, other;
    OpenNamed(lower, "my display");
    OpenNamed(upper, "MY Display");
    OpenNamed(other, "another display");
    EXPECT_TRUE(empty1.IsSame(empty2));
    EXPECT_TRUE(lower.IsSame(upper));
    EXPECT_FALSE(lower.IsSame(other));
    EXPECT_FALSE(empty1.IsSame(lower));
    EXPECT_FALSE(lower.IsSame(empty1));
}

TEST(ColorProfile, UnreadableInputLeavesNoProfile)
{
    Profile profile;
    OpenNamed(profile, "kept");
    EXPECT_EQ(profile.OpenFromMemory(nullptr, 10), 0);
    const std::uint8_t byte = 0;
    EXPECT_EQ(profile.OpenFromMemory(&byte, 0), 0);
    EXPECT_STREQ(profile.GetDescription(), "kept") << "no bytes leave the profile as it was";

    const std::vector<std::uint8_t> garbage(600, 0x5A);
    EXPECT_EQ(profile.OpenFromMemory(garbage.data(), static_cast<std::uint32_t>(garbage.size())), 0);
    EXPECT_EQ(profile.IsValid(), 0);

    const auto undescribed = colortest::ProfileBytes(colortest::MakeRgbProfile(nullptr));
    EXPECT_EQ(profile.OpenFromMemory(undescribed.data(), static_cast<std::uint32_t>(undescribed.size())), 0);
    EXPECT_EQ(profile.OpenFromFile(nullptr), 0);
    EXPECT_EQ(profile.OpenFromFile("/nonexistent/folder/profile.icc"), 0);
    EXPECT_EQ(profile.IsValid(), 0);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(profile.SaveToMemory(bytes), 0u);
    EXPECT_TRUE(bytes.empty());
}

TEST(ColorProfile, AttachRefusesAHandleWithoutDescriptionAndLeavesItToTheCaller)
{
    Profile profile;
    EXPECT_EQ(profile.Attach(nullptr), 0);
    cmsHPROFILE handle = colortest::MakeRgbProfile(nullptr);
    EXPECT_EQ(profile.Attach(handle), 0);
    EXPECT_EQ(profile.GetHandle(), nullptr);
    cmsCloseProfile(handle); // still ours: a double close would show under the sanitizers
}

TEST(ColorProfile, ProfileFileOpensByItsUtf8Path)
{
    testsupport::TempDir dir;
    const auto path = dir / "Farbprofile ü" / "プロファイル é.icc";
    colortest::WriteFile(path, colortest::ProfileBytes(colortest::MakeRgbProfile("Display née")));
    Profile profile;
    ASSERT_EQ(profile.OpenFromFile(path.c_str()), 1);
    EXPECT_STREQ(profile.GetDescription(), "Display née");
    EXPECT_EQ(profile.IsValid(), 1);
}

TEST(ColorProfile, AssignMakesAnIndependentCopy)
{
    Profile copy;
    {
        Profile source;
        source.Assign(GetStandardProfile(1));
        copy.Assign(source);
        EXPECT_NE(copy.GetHandle(), source.GetHandle());
        source.Close();
    }
    EXPECT_EQ(copy.IsValid(), 1);
    EXPECT_STREQ(copy.GetDescription(), "Adobe RGB (1998)");

    std::vector<std::uint8_t> bytes;
    EXPECT_GT(copy.SaveToMemory(bytes), 0u);
    EXPECT_EQ(bytes.size(), copy.SaveToMemory(bytes));

    Profile empty;
    copy.Assign(empty);
    EXPECT_EQ(copy.IsValid(), 0);
}

TEST(ColorProfile, ColourContextCarriesTheProfileBytes)
{
    CWICColorContext context;
    ASSERT_EQ(GetStandardProfile(3).ToWICColorContext(context), S_OK);
    std::vector<std::uint8_t> bytes;
    GetStandardProfile(3).SaveToMemory(bytes);
    EXPECT_EQ(context.contextType, 1u);
    EXPECT_EQ(context.profileSize, bytes.size());

    Profile empty;
    EXPECT_EQ(empty.ToWICColorContext(context), E_FAIL);
    EXPECT_FALSE(context) << "the context is emptied";
}

TEST(ColorProfile, SwapExchangesContents)
{
    Profile a, b;
    OpenNamed(a, "first");
    a.Swap(b);
    EXPECT_EQ(a.IsValid(), 0);
    EXPECT_STREQ(b.GetDescription(), "first");
}

TEST(ColorProfile, FindProfileByNameIgnoresCaseAndRefusesEmptyNames)
{
    ProfileList list;
    list.emplace_back(); // an empty profile has an empty description
    OpenNamed(list.emplace_back(), "Studio Monitor");
    EXPECT_EQ(FindProfileByName(list, ""), nullptr);
    EXPECT_EQ(FindProfileByName(list, nullptr), nullptr);
    EXPECT_EQ(FindProfileByName(list, "studio MONITOR"), &list.back());
    EXPECT_EQ(FindProfileByWideName(list, "STUDIO monitor"), &list.back());
    EXPECT_EQ(FindProfileByName(list, "Studio"), nullptr);
}

TEST(ColorProfile, LoadStandardProfilesTwiceKeepsSeven)
{
    EXPECT_EQ(LoadStandardProfiles(), kStandardProfileCount);
    EXPECT_EQ(LoadStandardProfiles(), kStandardProfileCount);
    EXPECT_EQ(StandardProfiles.size(), 7u);
    EXPECT_EQ(StandardProfiles.front().GetHandle() == GetStandardProfile(0).GetHandle(), false);
    EXPECT_STREQ(StandardProfiles.back().GetDescription(), "Wide Gamut RGB");
}

TEST(ColorProfile, SystemProfilesLeaveOutCopiesOfBuiltInsAndSortIgnoringCase)
{
    testsupport::TempDir root;
    ScopedEnv dirs("XDG_DATA_DIRS", (root / "share").string());
    ScopedEnv home("XDG_DATA_HOME", (root / "home").string());
    const auto folder = root.path() / "share" / "color" / "icc";

    std::vector<std::uint8_t> adobe;
    GetStandardProfile(1).SaveToMemory(adobe);
    colortest::WriteFile(folder / "AdobeRGB1998.icc", adobe);
    colortest::WriteFile(folder / "a.icc", colortest::ProfileBytes(colortest::MakeRgbProfile("ADOBE RGB (1998)")));
    colortest::WriteFile(folder / "b.icc", colortest::ProfileBytes(colortest::MakeRgbProfile("zebra panel")));
    colortest::WriteFile(root.path() / "home" / "icc" / "c.icc",
                         colortest::ProfileBytes(colortest::MakeRgbProfile("Laptop")));
    colortest::WriteFile(folder / "printer.icc",
                         colortest::ProfileBytes(colortest::MakeRgbProfile("Printer", cmsSigOutputClass)));

    platform::ColorProfileFilter monitors{true, platform::kProfileClassMonitor};
    EXPECT_EQ(EnumSystemProfiles(&monitors), 3);
    EXPECT_EQ(Descriptions(SystemProfiles), (std::vector<std::string>{"ADOBE RGB (1998)", "Laptop", "zebra panel"}));

    EXPECT_EQ(EnumSystemProfiles(nullptr), 0);
    EXPECT_TRUE(SystemProfiles.empty());
}

TEST(ColorProfile, CameraRGBHasTheWorkingSpacePrimariesAndTheSRGBToneCurve)
{
    std::vector<std::uint8_t> bytes;
    CreateCameraRGBProfile(false, bytes);
    Profile camera;
    ASSERT_EQ(camera.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    EXPECT_STREQ(camera.GetDescription(), "CameraRGB");
    char copyright[64] = {};
    EXPECT_GT(cmsGetProfileInfoASCII(camera.GetHandle(), cmsInfoCopyright, "en", "us", copyright, sizeof copyright),
              1u);

    // The colorants are the columns of the ProPhoto-to-XYZ matrix the kernels use (to within
    // the profile's adaptation of the white point to the connection space's D50).
    ImageProcess::COLOR_MATRIX toXyz{};
    ImageProcess::GetColorMatrix(toXyz, ImageProcess::CM_PROPHOTO_TO_XYZ_D50);
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(camera.GetHandle(), colorants[c]));
        ASSERT_NE(xyz, nullptr);
        EXPECT_NEAR(xyz->X, toXyz.columns[c][0], 5e-4);
        EXPECT_NEAR(xyz->Y, toXyz.columns[c][1], 5e-4);
        EXPECT_NEAR(xyz->Z, toXyz.columns[c][2], 5e-4);
    }

    const auto* cameraCurve = static_cast<const cmsToneCurve*>(cmsReadTag(camera.GetHandle(), cmsSigGreenTRCTag));
    const auto* srgbCurve =
        static_cast<const cmsToneCurve*>(cmsReadTag(GetStandardProfile(0).GetHandle(), cmsSigRedTRCTag));
    ASSERT_NE(cameraCurve, nullptr);
    ASSERT_NE(srgbCurve, nullptr);
    for (float v = 0.0f; v <= 1.0f; v += 1.0f / 64)
        EXPECT_NEAR(cmsEvalToneCurveFloat(cameraCurve, v), cmsEvalToneCurveFloat(srgbCurve, v), 1e-4) << v;
}

TEST(ColorProfile, LinearCameraRGBHasAnIdentityToneCurve)
{
    std::vector<std::uint8_t> bytes;
    CreateCameraRGBProfile(true, bytes);
    Profile linear;
    ASSERT_EQ(linear.OpenFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    EXPECT_STREQ(linear.GetDescription(), "Linear CameraRGB");
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(linear.GetHandle(), cmsSigBlueTRCTag));
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(cmsIsToneCurveLinear(curve));
}

TEST(ColorProfile, InitializeBuildsTheWorkingSpacesAndTheirTransforms)
{
    Initialize();
    EXPECT_STREQ(CameraRGBProfile.GetDescription(), "CameraRGB");
    EXPECT_STREQ(LinearCameraRGBProfile.GetDescription(), "Linear CameraRGB");
    ASSERT_NE(SRGBToCameraRGB, nullptr);
    EXPECT_EQ(SRGBToCameraRGB, Transforms::Get(GetStandardProfile(0), CameraRGBProfile, nullptr));
    EXPECT_NE(Transforms::Get(CameraRGBProfile, GetStandardProfile(0), nullptr), nullptr);

    // Errors of Little CMS reach the debugger output.
    testsupport::DebugCapture capture;
    const std::vector<std::uint8_t> garbage(200, 0xEE);
    Profile broken;
    EXPECT_EQ(broken.OpenFromMemory(garbage.data(), static_cast<std::uint32_t>(garbage.size())), 0);
    EXPECT_TRUE(capture.contains("[LCMS Error] Code: ")) << capture.text();
}
