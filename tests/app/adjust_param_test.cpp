// The make-over and reshape records: defaults, the three checks and the locked copy.
#include <cstring>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "app/adjust_param.h"

namespace {

struct CheckCase {
    const char* name;
    std::function<void(MAKEOVER_VALUES&, RESHAPE_VALUES&)> change;
    bool eyeDefault;
    bool skinDefault;
    bool hasAdjustments;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdjustChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(AdjustChecks, GiveTheExpectedAnswers)
{
    MAKEOVER_VALUES m;
    RESHAPE_VALUES r;
    GetParam().change(m, r);
    EXPECT_EQ(m.IsEyeDefault(), GetParam().eyeDefault);
    EXPECT_EQ(m.IsSkinDefault(), GetParam().skinDefault);
    EXPECT_EQ(HasAdjustments(m, r), GetParam().hasAdjustments);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AdjustChecks,
    testing::Values(
        CheckCase{"Defaults", [](auto&, auto&) {}, true, true, false},
        CheckCase{"RedEyeOnly", [](auto& m, auto&) { m.redeye_darken = 40; }, true, true, true},
        CheckCase{"ColorizeOnly", [](auto& m, auto&) { m.eye_colorize = true; }, false, true, true},
        CheckCase{"OneEyeSaturation", [](auto& m, auto&) { m.eye_color_sat_l = 0; }, false, true, true},
        CheckCase{"EyeColorRight", [](auto& m, auto&) { m.eye_color_r = -5; }, false, true, true},
        CheckCase{"FineDetails", [](auto& m, auto&) { m.fine_details = 0; }, true, false, false},
        CheckCase{"CoarseDetails", [](auto& m, auto&) { m.coarse_details = 10; }, true, false, false},
        CheckCase{"LipShadow", [](auto& m, auto&) { m.lip_shadow = -30; }, true, false, false},
        CheckCase{"TextureSize", [](auto& m, auto&) { m.texture_size = 60; }, true, false, false},
        CheckCase{"TextureAmount", [](auto& m, auto&) { m.texture_size = 60, m.texture_amount = 1; }, true, false,
                  true},
        CheckCase{"CheekColor", [](auto& m, auto&) { m.cheek_color = 3; }, true, false, true},
        CheckCase{"LipColor", [](auto& m, auto&) { m.lip_color = 360; }, true, true, true},
        CheckCase{"EyebrowRight", [](auto& m, auto&) { m.eyebrow_darken_r = 1; }, true, true, true},
        CheckCase{"SlimJaw", [](auto&, auto& r) { r.slim_jaw = -1; }, true, true, true},
        CheckCase{"Enlarge", [](auto&, auto& r) { r.enlarge = 100; }, true, true, true}),
    [](const auto& info) { return info.param.name; });

TEST(AdjustRecords, ResetRestoresEveryDefault)
{
    MAKEOVER_VALUES fresh;
    MAKEOVER_VALUES m;
    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);
    m.eye_colorize = true;
    m.Reset();
    EXPECT_EQ(std::memcmp(&m, &fresh, sizeof m), 0);
    EXPECT_EQ(fresh.fine_details, 50);
    EXPECT_EQ(fresh.medium_details, -50);
    EXPECT_EQ(fresh.eye_color_sat_r, 25);
    EXPECT_FALSE(fresh.eye_colorize);
}

TEST(AdjustRecords, CopyFromCopiesTheWholeBlockAndLeavesTheLockUsable)
{
    ADJUST_PARAM_MAKEOVER source, target;
    source.values.eye_colorize = true;
    source.values.redeye_darken = 7;
    source.values.lip_color = 200;
    target.values.smoothing = 90;
    target.CopyFrom(source);
    EXPECT_TRUE(target.values.eye_colorize);
    EXPECT_EQ(target.values.redeye_darken, 7);
    EXPECT_EQ(target.values.lip_color, 200);
    EXPECT_EQ(target.values.smoothing, 0);
    // The copy released the lock: a second copy (and a caller's own hold) still gets it.
    {
        life_lock hold(target.lock);
        target.CopyFrom(source);
    }

    ADJUST_PARAM_RESHAPE a, b;
    a.values.slim_jaw = 50;
    a.values.enlarge_l = -40;
    b.CopyFrom(a);
    EXPECT_EQ(b.values.slim_jaw, 50);
    EXPECT_EQ(b.values.enlarge_l, -40);
}

TEST(AdjustRecords, ARecordOfTheOtherKindIsNotCopied)
{
    ADJUST_PARAM_RESHAPE reshape;
    reshape.values.slim_jaw = 50;
    ADJUST_PARAM_MAKEOVER makeover;
    makeover.CopyFrom(reshape);
    MAKEOVER_VALUES defaults;
    EXPECT_EQ(std::memcmp(&makeover.values, &defaults, sizeof defaults), 0);
}

} // namespace
