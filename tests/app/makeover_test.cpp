// The make-over drivers on a synthetic frontal face whose part regions are boxes: the work
// area and what is written back, the step counts, the eye crops, the pixel-operation list and
// the face's return to its origin.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "app/makeover.h"
#include "app/makeover_pixel_ops.h"
#include "face/skin_red_yellow.h"
#include "tests/face/face_builder_fixture.h"
#include "tests/face/healing_images.h"

namespace {

using healtest::Sample;
using ImageProcess::PIXEL_OP_TYPE;

int steps = 0;
int throwAtStep = 0;
void CountStep()
{
    if (++steps == throwAtStep)
        throw std::runtime_error("stage stopped");
}

constexpr IntRect kFace{340, 330, 660, 930};
constexpr std::uint16_t kSentinel = 4660;

std::int32_t CeilF(double v)
{
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(v)));
}

IntRect Grow(const IntRect& r, std::int32_t g)
{
    return {r.left - g, r.top - g, r.right + g, r.bottom + g};
}

class Makeover : public facetest::FaceBuilderTest {
protected:
    // A fitted frontal face (outer eye corners at (400, 400) and (600, 400)) with a box for
    // each part it is retouched through.
    void Dress(CFace& face)
    {
        Fit(face);
        const auto box = [&](int slot, int x, int y, int w, int h) {
            ASSERT_TRUE(face.partRegions[slot].Create(x, y, w, h, 65535));
        };
        box(PART_FACE, kFace.left, kFace.top, kFace.Width(), kFace.Height());
        box(PART_CHEEKS, 380, 560, 240, 80);
        for (int side = 0; side < 2; ++side) {
            const int x = side == 0 ? 398 : 558;
            box(side == 0 ? PART_LEFT_EYE : PART_RIGHT_EYE, x, 390, 44, 22);
            box(side == 0 ? PART_LEFT_IRIS : PART_RIGHT_IRIS, x + 14, 392, 16, 16);
            box(side == 0 ? PART_LEFT_EYE_WHITE : PART_RIGHT_EYE_WHITE, x + 2, 394, 40, 12);
            box(side == 0 ? PART_LEFT_EYEBROW : PART_RIGHT_EYEBROW, x - 10, 345, 64, 14);
        }
        box(PART_EYES, 398, 390, 204, 22);
        box(PART_IRISES, 412, 392, 176, 16);
        box(PART_LIPS, 440, 720, 120, 34);
        box(PART_TEETH, 460, 734, 80, 8);
        face.teethLevel = 60000;
    }

    // Textured 16-bit skin: something for sharpening and smoothing to act on.
    static const CImageDataInfo& Photo()
    {
        static const CImageDataInfo photo = healtest::MakeImage(1000, 1000, 3, 2, [](int x, int y, int c) {
            return static_cast<std::uint32_t>(36000 + 8000 * c + 5000 * std::sin(x * 0.37 + c) * std::cos(y * 0.29) +
                                              3000 * std::sin((x + 2 * y) * 0.05));
        });
        return photo;
    }

    static CImageDataInfo Sentinel(int width, int height, int bytesPerChannel)
    {
        const std::uint32_t value = bytesPerChannel == 2 ? kSentinel : kSentinel & 0xFF;
        return healtest::MakeImage(width, height, 3, bytesPerChannel, [&](int, int, int) { return value; });
    }
};

TEST_F(Makeover, TheWorkAreaGrowsByTheFaceSizeAndTheMarginsTheSettingsAsk)
{
    CFace face;
    Dress(face);
    const double S = face.measures.faceSize;
    ASSERT_GT(S, 20.0);
    const std::int32_t L = CeilF(S), H = CeilF(0.5 * S), B = CeilF(0.6 * S);
    const IntRect whole{0, 0, 1000, 1000};
    const IntRect nearBag{280, 400, 320, 420}, farBag{20, 20, 50, 50};
    struct Case {
        const char* name;
        int redness, yellow, eyeBag;
        IntRect bag, target, bounds, work, write;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, nearBag, whole, whole, Grow(kFace, L), kFace},
        {"redness", 10, 0, 0, nearBag, whole, whole, Grow(kFace, L + H), kFace},
        {"yellow", 0, 10, 0, nearBag, whole, whole, Grow(kFace, L + H), kFace},
        {"eye bag reaching the area", 0, 0, 30, nearBag, whole, whole,
         {nearBag.left - B, kFace.top - L, kFace.right + L, kFace.bottom + L}, kFace},
        {"eye bag apart from the area", 0, 0, 30, farBag, whole, whole, Grow(kFace, L), kFace},
        {"half of the face in the target", 0, 0, 0, nearBag, {0, 0, 500, 1000}, whole,
         Grow({kFace.left, kFace.top, 500, kFace.bottom}, L), {kFace.left, kFace.top, 500, kFace.bottom}},
        {"cut to the source", 0, 0, 0, nearBag, {0, 0, 670, 940}, {0, 0, 670, 940},
         {kFace.left - L, kFace.top - L, 670, 940}, kFace},
    };
    ASSERT_TRUE(face.partRegions[PART_LEFT_EYE_BAG].Create(0, 0, 1, 1, 65535));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectedRegion& bag = face.partRegions[PART_LEFT_EYE_BAG];
        ASSERT_TRUE(bag.Create(c.bag.left, c.bag.top, c.bag.Width(), c.bag.Height(), 65535));
        ADJUST_PARAM_MAKEOVER record;
        record.values.redness = c.redness;
        record.values.yellow = c.yellow;
        record.values.eye_bag = c.eyeBag;
        IntRect work, write;
        MakeoverAreas(c.target, c.bounds, {&face}, {&record}, work, write);
        EXPECT_EQ(work, c.work);
        EXPECT_EQ(write, c.write);
    }
}

TEST_F(Makeover, StepsAreOnePerFaceFivePerFaceStageAndOneAtTheEnd)
{
    CFace first, second;
    Dress(first);
    Dress(second);
    const ADJUST_PARAM_MAKEOVER record;
    struct Case {
        const char* name;
        IntRect target; // x, y, x + width, y + height
        bool twoFaces;
        int steps;
    };
    const Case cases[] = {
        {"target outside the source", {1200, 0, 1250, 50}, false, 0},
        {"no face region in the target", {0, 0, 100, 100}, false, 1},
        {"one face", {0, 0, 1000, 1000}, false, 7},
        {"two faces", {0, 0, 1000, 1000}, true, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CFace*> faces{&first};
        std::vector<const ADJUST_PARAM_MAKEOVER*> records{&record};
        if (c.twoFaces)
            faces.push_back(&second), records.push_back(&record);
        CImageDataInfo target = Sentinel(c.target.Width(), c.target.Height(), 2);
        steps = 0;
        throwAtStep = 0;
        MVQProcessMakeover(target, Photo(), c.target.left, c.target.top, faces, records, CountStep, nullptr);
        EXPECT_EQ(steps, c.steps);
        if (c.steps <= 1) {
            EXPECT_EQ(Sample(target, 10, 10, 1), kSentinel);
        }
    }
}

TEST_F(Makeover, TheDefaultRecordLeavesThePhotoAsItWas)
{
    CFace face;
    Dress(face);
    const ADJUST_PARAM_MAKEOVER record;
    MAKEOVER_EYE_CROP crops[2];
    MakeMakeoverEyeCrops(crops, Photo(), face, record.values);
    EXPECT_FALSE(crops[0].image.IsValid());
    EXPECT_FALSE(crops[1].image.IsValid());

    CImageDataInfo target = healtest::Copy(Photo());
    MVQProcessMakeover(target, Photo(), 0, 0, {&face}, {&record}, nullptr, nullptr);
    EXPECT_EQ(0, std::memcmp(target.GetData(), Photo().GetData(), std::size_t(target.stride) * target.height));
}

// The driver reduces red and yellow in place: the reduction must give what it gives from a
// separate copy.
TEST_F(Makeover, RedAndYellowReductionInPlaceMatchesItFromACopy)
{
    CSelectedRegion skin;
    ASSERT_TRUE(skin.Create(300, 250, 400, 500, 65535));
    const double reference[3] = {62, 8, 10};
    CImageDataInfo fromCopy = healtest::Copy(Photo()), inPlace = healtest::Copy(Photo());
    ASSERT_TRUE(ImageProcess::SkinReduceRedYellow(fromCopy, Photo(), 60, 60, 40, reference, 90.0, &skin, nullptr));
    ASSERT_TRUE(ImageProcess::SkinReduceRedYellow(inPlace, inPlace, 60, 60, 40, reference, 90.0, &skin, nullptr));
    const std::size_t bytes = std::size_t(inPlace.stride) * inPlace.height;
    EXPECT_NE(0, std::memcmp(fromCopy.GetData(), Photo().GetData(), bytes));
    EXPECT_EQ(0, std::memcmp(inPlace.GetData(), fromCopy.GetData(), bytes));
}

// A target that is exactly the work area and holds the photo's pixels is made in place: the
// write rectangle as from a copy of the work area, the rest the photo's pixels.
TEST_F(Makeover, ATargetThatIsTheWorkAreaIsMadeInPlaceAsFromACopy)
{
    CFace face;
    Dress(face);
    ADJUST_PARAM_MAKEOVER record;
    record.values.smoothing = 60;
    record.values.redness = 40;
    record.values.eye_bag = 50;
    record.values.texture_amount = 30;
    record.values.eye_sharpen_l = 60;
    record.values.lip_saturation = 40;
    const IntRect bounds{0, 0, Photo().width, Photo().height};
    IntRect c, u;
    MakeoverAreas(bounds, bounds, {&face}, {&record}, c, u);
    ASSERT_FALSE(u.IsEmpty());
    CImageDataInfo inPlace = Sentinel(c.Width(), c.Height(), 2), fromCopy = Sentinel(c.Width(), c.Height(), 2);
    ASSERT_TRUE(Photo().CopyRect(inPlace, 0, 0, c.left, c.top, c.Width(), c.Height()));
    MVQProcessMakeover(inPlace, Photo(), c.left, c.top, {&face}, {&record}, nullptr, nullptr);
    MVQProcessMakeover(fromCopy, Photo(), c.left, c.top, {&face}, {&record}, nullptr, nullptr);
    int changed = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const int sx = x + c.left, sy = y + c.top;
            const bool inU = sx >= u.left && sx < u.right && sy >= u.top && sy < u.bottom;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t made = Sample(inPlace, x, y, k);
                ASSERT_EQ(made, inU ? Sample(fromCopy, x, y, k) : Sample(Photo(), sx, sy, k)) << x << "," << y;
                changed += made != Sample(Photo(), sx, sy, k) ? 1 : 0;
            }
        }
    EXPECT_GT(changed, 1000);
}

TEST_F(Makeover, OnlyTheFaceRegionsPartOfTheTargetIsWritten)
{
    CFace face;
    Dress(face);
    ADJUST_PARAM_MAKEOVER record;
    record.values.smoothing = 60;
    record.values.lip_saturation = 40;
    record.values.lip_color = 10;
    record.values.teeth_whiten = 50;
    record.values.eye_sharpen_l = 60;
    record.values.eye_sharpen_r = 60;
    const IntRect t{400, 300, 800, 700};
    const IntRect u{400, kFace.top, kFace.right, 700};
    for (int depth : {2, 1}) {
        SCOPED_TRACE(depth);
        CImageDataInfo target = Sentinel(t.Width(), t.Height(), depth);
        MVQProcessMakeover(target, Photo(), t.left, t.top, {&face}, {&record}, nullptr, nullptr);
        const std::uint32_t sentinel = depth == 2 ? kSentinel : kSentinel & 0xFF;
        int outsideWritten = 0, insideKept = 0, changed = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const int sx = x + t.left, sy = y + t.top;
                const bool inU = sx >= u.left && sx < u.right && sy >= u.top && sy < u.bottom;
                const std::uint32_t value = Sample(target, x, y, 1);
                if (!inU)
                    outsideWritten += value != sentinel ? 1 : 0;
                else if (value == sentinel)
                    ++insideKept;
                else if (depth == 2 && value != Sample(Photo(), sx, sy, 1))
                    ++changed;
            }
        EXPECT_EQ(outsideWritten, 0);
        EXPECT_EQ(insideKept, 0);
        if (depth == 2) {
            EXPECT_GT(changed, 1000);
        }
    }
}

TEST_F(Makeover, AnEyeCropIsMadeWhenItsEyeIsSharpenedOrItsIrisOrWhitesChange)
{
    CFace face;
    Dress(face);
    struct Case {
        const char* name;
        int MAKEOVER_VALUES::*field;
        int value;
        bool left, right;
    };
    const Case cases[] = {
        {"left whites darker", &MAKEOVER_VALUES::whites_l, -20, true, false},
        {"left sharpened", &MAKEOVER_VALUES::eye_sharpen_l, 10, true, false},
        {"left sharpening below 0", &MAKEOVER_VALUES::eye_sharpen_l, -10, false, false},
        {"left iris", &MAKEOVER_VALUES::iris_l, 5, true, false},
        {"left iris below 0", &MAKEOVER_VALUES::iris_l, -5, false, false},
        {"right sharpened", &MAKEOVER_VALUES::eye_sharpen_r, 10, false, true},
        {"both sides' value", &MAKEOVER_VALUES::eye_sharpen, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MAKEOVER_VALUES values;
        values.*c.field = c.value;
        MAKEOVER_EYE_CROP crops[2];
        MakeMakeoverEyeCrops(crops, Photo(), face, values);
        EXPECT_EQ(crops[0].image.IsValid(), c.left);
        EXPECT_EQ(crops[1].image.IsValid(), c.right);
        if (c.left) {
            EXPECT_EQ(crops[0].left, 398);
            EXPECT_EQ(crops[0].top, 390);
            EXPECT_EQ(crops[0].image.width, 44);
        }
    }
}

TEST_F(Makeover, FrontalFacesFillFifteenEntriesAndProfileFacesEleven)
{
    using namespace ImageProcess;
    struct Case {
        bool profile;
        std::vector<PIXEL_OP_TYPE> types;
        std::vector<int> regions;
    };
    const std::vector<PIXEL_OP_TYPE> common = {PIXEL_OP_REDEYE, PIXEL_OP_SKIN,  PIXEL_OP_SATURATION,
                                               PIXEL_OP_WHITE_BALANCE, PIXEL_OP_CHEEK, PIXEL_OP_LIPS,
                                               PIXEL_OP_TEETH};
    const std::vector<int> commonRegions = {PART_IRISES, PART_FACE, PART_FACE, PART_FACE,
                                            PART_CHEEKS, PART_LIPS, PART_TEETH};
    const auto join = [](auto a, const auto& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {false,
         join(common, std::vector<PIXEL_OP_TYPE>{PIXEL_OP_DETAIL, PIXEL_OP_DETAIL, PIXEL_OP_IRIS, PIXEL_OP_IRIS,
                                                 PIXEL_OP_EYE_WHITES, PIXEL_OP_EYE_WHITES, PIXEL_OP_DARKEN,
                                                 PIXEL_OP_DARKEN}),
         join(commonRegions, std::vector<int>{PART_LEFT_EYE, PART_RIGHT_EYE, PART_LEFT_IRIS, PART_RIGHT_IRIS,
                                              PART_LEFT_EYE_WHITE, PART_RIGHT_EYE_WHITE, PART_LEFT_EYEBROW,
                                              PART_RIGHT_EYEBROW})},
        {true,
         join(common,
              std::vector<PIXEL_OP_TYPE>{PIXEL_OP_DETAIL, PIXEL_OP_IRIS, PIXEL_OP_EYE_WHITES, PIXEL_OP_DARKEN}),
         join(commonRegions, std::vector<int>{PART_EYES, PART_IRISES, PART_EYE_WHITES, PART_EYEBROWS})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile ? "profile" : "frontal");
        CFace face;
        face.profile = c.profile ? 1 : 0;
        for (int eye = 0; eye < 2; ++eye)
            for (int k = 0; k < 3; ++k)
                face.eyeBagStats[eye][k] = 40.0 + 10 * eye + k;
        MAKEOVER_VALUES values;
        values.eyebrow_darken = values.eyebrow_darken_l = values.eyebrow_darken_r = 20;
        values.temp = 50;
        const MAKEOVER_EYE_CROP crops[2];
        MAKEOVER_PIXEL_OPS ops;
        ASSERT_EQ(FillMakeoverPixelOps(ops, face, values, crops), static_cast<int>(c.types.size()));
        for (int i = 0; i < kMakeoverPixelOpCount; ++i) {
            SCOPED_TRACE(i);
            if (i >= static_cast<int>(c.types.size())) {
                EXPECT_EQ(ops.list[i].type, -1);
                EXPECT_EQ(ops.list[i].param, nullptr);
                continue;
            }
            EXPECT_EQ(ops.list[i].type, c.types[i]);
            EXPECT_EQ(ops.list[i].region, &face.partRegions[c.regions[i]]);
        }
        EXPECT_EQ(ops.eyebrowDarken[0].amount, -200);
        EXPECT_FLOAT_EQ(ops.whiteBalance.temperature, 0.15f);
        EXPECT_EQ(ops.skin.profile, c.profile ? 1 : 0);
        EXPECT_EQ(ops.skin.darkCircleLab[0][2], 42.0);
        EXPECT_EQ(ops.skin.darkCircleLab[1][0], c.profile ? 0.0 : 50.0);
    }
}

TEST_F(Makeover, EveryFaceIsBackAtItsOriginAfterItsTurnAlsoWhenAStageThrows)
{
    CFace face;
    Dress(face);
    const CImageDataInfo& photo = Photo();
    const TPoint<std::int32_t> origin = face.origin;
    const LandmarkPoint chin = face.frontalPoints[9];
    ADJUST_PARAM_MAKEOVER record;
    record.values.eye_sharpen_l = 30;
    // 0: no throw; 1: before the face moves; 3: within its stages; 7: after it is back.
    for (int throwAt : {0, 1, 3, 7}) {
        SCOPED_TRACE(throwAt);
        CImageDataInfo target = Sentinel(1000, 1000, 2);
        steps = 0;
        throwAtStep = throwAt;
        if (throwAt == 0)
            MVQProcessMakeover(target, photo, 0, 0, {&face}, {&record}, CountStep, nullptr);
        else
            EXPECT_THROW(MVQProcessMakeover(target, photo, 0, 0, {&face}, {&record}, CountStep, nullptr),
                         std::runtime_error);
        EXPECT_EQ(face.origin.x, origin.x);
        EXPECT_EQ(face.origin.y, origin.y);
        EXPECT_EQ(face.frontalPoints[9].x, chin.x);
        EXPECT_EQ(face.frontalPoints[9].y, chin.y);
        EXPECT_EQ(face.partRegions[PART_FACE].GetRect(), kFace);
    }
    throwAtStep = 0;
}

} // namespace
