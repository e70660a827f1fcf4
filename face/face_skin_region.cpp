// The face's skin region: the skin-coloured pixels of the face area (and, when the photo holds
// one face, of the rest of the picture), feathered, with the eyebrows, the eyes and their
// surroundings, the nose sides and the mouth cut out.
#include "face/face_skin_region.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "face/face_curve_regions.h"
#include "face/face_drawing.h"
#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "face/face_rounding.h"
#include "face/skin_body_test.h"
#include "face/skin_color_stats_rows.h"
#include "foundation/diagnostics.h"
#include "foundation/region_in_place.h"
#include "foundation/tile_runner.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/region_cut_out.h"
#include "imageprocess/region_drawing.h"
#include "imageprocess/region_feather.h"

const double SKIN_TEST_SCALES[4] = {65534.0 / 400.0, std::nearbyint(0.09 * 65535.0), std::nearbyint(3 * 163.835),
                                    std::nearbyint(6 * 163.835)};

void MakeSkinTestBox(const double scales[4], SKIN_COLOR_RANGE& out, const double box[6])
{
    const double s = scales[0];
    const auto scaled = [](double value, double factor) {
        return static_cast<std::int32_t>(std::nearbyint(value * factor));
    };
    out.lLow = scaled(box[0], 65535.0 / 100.0);
    out.lHigh = scaled(box[1], 65535.0 / 100.0);
    out.uLow = scaled(box[2], s);
    out.uHigh = scaled(box[3], s);
    out.vLow = scaled(box[4], s);
    out.vHigh = scaled(box[5], s);
    out.lRise = out.lFall = static_cast<std::int32_t>(scales[1]);
    out.uRise = out.uFall = static_cast<std::int32_t>(scales[2]);
    out.vRise = out.vFall = static_cast<std::int32_t>(scales[3]);
    out.lOuterLow = out.lLow - out.lRise;
    out.lOuterHigh = out.lHigh + out.lFall;
    out.uOuterLow = out.uLow - out.uRise;
    out.uOuterHigh = out.uHigh + out.uFall;
    out.vOuterLow = out.vLow - out.vRise;
    out.vOuterHigh = out.vHigh + out.vFall;
    out.maskValue = 65535;
}

namespace {

constexpr const char* kSource = "CFace::GenerateFaceRegion";

// One build's two skin ranges and their test parameters.
struct SkinTests {
    SKIN_COLOR_RANGE face, body;
    SKIN_RANGE_SCREEN faceScreen, bodyScreen;
    SKIN_COLOR_RANGE_PARAMS faceParams, bodyParams;

    SkinTests(const double faceBox[6], const double bodyBox[6])
    {
        MakeSkinTestBox(SKIN_TEST_SCALES, face, faceBox);
        MakeSkinTestBox(SKIN_TEST_SCALES, body, bodyBox);
        const LAB_CONVERSION_CONTEXT& lab = GetLabConversion();
        const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
        const std::uint16_t* linearize = tables ? tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE) : nullptr;
        faceParams = {&face, lab, MakeSkinRangeScreen(face, lab, linearize, faceScreen) ? &faceScreen : nullptr};
        bodyParams = {&body, lab, MakeSkinRangeScreen(body, lab, linearize, bodyScreen) ? &bodyScreen : nullptr};
    }
};

void Report(void (*progress)())
{
    if (progress)
        progress();
}

// The skin-coloured pixels of the face area, feathered and kept inside the feathered area; a
// zero mask over the landmarks' box when the area misses the image or the test cannot run.
CSelectedRegion FaceSkin(const CFace& face, const CImageDataInfo& image, const CSelectedRegion& area,
                         const CSelectedRegion& areaSoft, SkinTests& tests, double radius)
{
    CSelectedRegion skin;
    IntRect box;
    if (area.IsValid() && IntersectIntRect(box, area.GetRect(), {0, 0, image.width, image.height}) &&
        skin.Create(box.left, box.top, box.Width(), box.Height(), 0) &&
        RunTiledInRegion(SkinColorRangeTest, skin, image, &tests.faceParams, &area)) {
        ImageProcess::FeatherRegion(skin, radius, true);
        MinimumInPlace(skin, areaSoft);
        return skin;
    }
    skin.Clear();
    const POINTS_RECT points = face.fitted ? CalcPointsBoundingRect(face.PointsInUse(), face.PointsInUseCount(), 0)
                                           : POINTS_RECT{};
    skin.Create(points.left, points.top, points.width, points.height, 0);
    return skin;
}

// The skin-coloured rest of a one-face picture outside the face area, trimmed and feathered;
// photo-sized scratch masks come from the kept images and go back there.
CSelectedRegion BodySkin(const CImageDataInfo& image, const CSelectedRegion& area, SkinTests& tests, double radius)
{
    CSelectedRegion body;
    SKIN_BODY_TEST test;
    if (!RunSkinBodyTest(test, image, tests.bodyParams, area))
        return body;
    if (!test.box.IsEmpty() && ImageProcess::FeatherMaskBox(body, test.mask, 0, 0, test.box, radius, true))
        return body;
    // No skin at all trims to one zero pixel at the corner; a feathering that cannot be made
    // leaves the trimmed test.
    const IntRect box = test.box.IsEmpty() ? IntRect{0, 0, 1, 1} : test.box;
    if (body.Create(box.left, box.top, box.Width(), box.Height(), 0) && !test.box.IsEmpty())
        test.mask.CopyRect(body.mask, 0, 0, box.left, box.top, box.Width(), box.Height());
    if (test.box.IsEmpty())
        ImageProcess::FeatherRegion(body, radius, true);
    return body;
}

// The face's skin plus, for a photo of one face, the skin-coloured rest of the picture outside
// the face area. `trim` tells whether the sum is still to be trimmed.
CSelectedRegion SkinUnion(CSelectedRegion skin, const CImageDataInfo& image, const CSelectedRegion& area,
                          SkinTests& tests, double radius, bool onlyOneFace, bool& trim)
{
    trim = false;
    CSelectedRegion body;
    if (onlyOneFace)
        body = BodySkin(image, area, tests, radius);
    if (body.IsValid() && skin.IsValid() && AddInsideInPlace(body, skin)) {
        // The body's box holds the face's skin, so the sum is made inside the body's mask.
        trim = true;
        return body;
    }
    if (body.IsValid()) {
        CSelectedRegion joined;
        const CSelectedRegion* both[2] = {&skin, &body};
        joined.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM);
        return joined;
    }
    return skin;
}

platform::gfx::PointF Centre(const CVector& p)
{
    return {static_cast<float>(p.x) + 0.5f, static_cast<float>(p.y) + 0.5f};
}

// A profile face's area: the forehead and nose line down to the mouth, on to the chin and jaw,
// closed by a half circle over the back of the head; every point is pushed by `shift` (0.2
// faceSize towards the back of the head).
void ProfileArea(const CFace& face, const CVector& shift, CSelectedRegion& area)
{
    const LandmarkPoint* Q = face.profilePoints;
    const auto at = [&](int k) { return ToVector(Q[k]); };
    const bool open = face.mouthOpen != 0;
    const CVector front[10] = {at(25) + 2.0 * (at(0) - at(1)), at(0), at(1), at(25), at(26), at(24), at(32), at(31),
                               at(36), at(open ? 37 : 38)};
    const CVector chin[7] = {at(open ? 44 : 38), at(open ? 45 : 41), at(2), at(3), at(4), at(5), at(6)};
    platform::gfx::PointF a[10], b[7];
    for (int k = 0; k < 10; ++k)
        a[k] = Centre(front[k] + shift);
    for (int k = 0; k < 7; ++k)
        b[k] = Centre(chin[k] + shift);
    const float radius = static_cast<float>(0.5 * std::hypot(double{a[0].x} - b[6].x, double{a[0].y} - b[6].y));
    // The outline runs down the face's front and back along the jaw, so the half circle turns
    // clockwise on the screen for a face looking right and the other way for one looking left.
    const auto sweep = face.side ? platform::gfx::SweepDirection::CounterClockwise
                                 : platform::gfx::SweepDirection::Clockwise;
    facedraw::FillPathIntoRegion(kSource, area, [&](platform::gfx::GeometrySink& sink) {
        CURVE_BUILDER builder;
        builder.sink = &sink;
        sink.BeginFigure(a[0], platform::gfx::FigureBegin::Filled);
        BuildSmoothCurveSegments(builder, a, 10, false, 0.7f);
        BuildSmoothCurveSegments(builder, b, 7, false, 0.7f);
        sink.AddArc({a[0], {radius, radius}, 0.0f, sweep, platform::gfx::ArcSize::Small});
        sink.EndFigure(platform::gfx::FigureEnd::Closed);
    });
}

} // namespace

void CFace::GenerateFaceRegion(CSelectedRegion* target, const CImageDataInfo& image, std::int32_t onlyOne,
                               void (*progress)())
{
    CFunctionTimeCost timer(kSource);
    CSelectedRegion& destination = target ? *target : partRegions[PART_FACE];
    // A build on the same photo makes a mask of the same size again.
    ImageProcess::GiveToKeptImages(destination.mask);
    destination.Clear();
    const double S = measures.faceSize;
    const double radius = 0.5 * S;

    CSelectedRegion area, areaSoft, skin;
    CSelectedRegion eyes[2], mouth;
    std::vector<const CSelectedRegion*> cutOut;
    bool trim = false;
    if (!profile) {
        // The colour boxes, the face area and the cut-outs each draw or read on their own, mostly
        // on one thread: they are made side by side.
        const std::function<void()> parts[5] = {
            [&] { CalcSkinColorBoxes(skinBox1, skinBox2, image); },
            [&] { GenerateSkinRestrictRegion(area, image); },
            [&] { GenerateEyeSurroundRegion(eyes[0], frontalPoints + FRONTAL_LEFT_EYE, true, measures.leftEyeWidth); },
            [&] { GenerateEyeSurroundRegion(eyes[1], frontalPoints + FRONTAL_RIGHT_EYE, false, measures.rightEyeWidth); },
            [&] { GenerateMouthMaskRegion(mouth); }};
        RunSideBySide(static_cast<std::int32_t>(std::size(parts)), [&](std::int32_t i) { parts[i](); });
        SkinTests tests(skinBox1, skinBox2);
        if (area.IsValid())
            facesteps::FeatherInto(area, areaSoft, radius);
        Report(progress);
        skin = SkinUnion(FaceSkin(*this, image, area, areaSoft, tests, radius), image, area, tests, radius, onlyOne,
                         trim);
        Report(progress);
        Report(progress); // the cut-outs, made above
        cutOut = {&skin, &partRegions[PART_EYEBROWS], &partRegions[PART_EYES], &eyes[0], &eyes[1],
                  &partRegions[PART_NOSE_SIDES], &mouth};
    } else {
        CalcSkinColorBoxes(skinBox1, skinBox2, image);
        SkinTests tests(skinBox1, skinBox2);
        // Towards the back of the head: the up axis turned a quarter towards the face's side.
        CVector back;
        back.SetPolar(measures.upAxis.Length(),
                      measures.upAxis.GetAngle() + (side ? std::numbers::pi / 2 : -std::numbers::pi / 2));
        Report(progress);
        ProfileArea(*this, back * (0.2 * S), area);
        if (area.IsValid())
            facesteps::FeatherInto(area, areaSoft, radius);
        Report(progress);
        skin = SkinUnion(FaceSkin(*this, image, area, areaSoft, tests, radius), image, area, tests, radius, onlyOne,
                         trim);
        Report(progress);
        GenerateEyeSurroundRegion(eyes[0], profilePoints + 15, side == 0, S);
        GenerateMouthMaskRegion(mouth);
        Report(progress);
        // The eye, iris and nose stay skin on a profile face.
        cutOut = {&skin, &partRegions[PART_EYEBROWS], &eyes[0], &mouth};
    }
    // The union cut to the image, minus the cut-outs.
    if (ImageProcess::ClipAndCutOut(skin, trim, image.width, image.height, cutOut.data() + 1,
                                    static_cast<std::int32_t>(cutOut.size()) - 1))
        destination = std::move(skin);

    const CSelectedRegion& face = partRegions[PART_FACE];
    faceRegionRect = {face.x, face.y, face.mask.width, face.mask.height};
    // The skin-restrict area of a frontal face is the face area drawn above.
    CalcFaceSkinToneStats(*this, image, profile || !area.IsValid() ? nullptr : &area);
    onlyOneFace = onlyOne;
}
