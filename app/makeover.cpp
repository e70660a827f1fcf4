// The make-over drivers: the work area and the copy back for a photo, and the stages of one
// face in their order.
#include "app/makeover.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/makeover_pixel_ops.h"
#include "face/eyebag_reduction.h"
#include "face/makeover_stages.h"
#include "face/skin_red_yellow.h"
#include "face/skin_retouch.h"
#include "face/skin_texture.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/lab_conversion.h"
#include "platform/parallel/parallel_for.h"

namespace {

// ceil of a length computed in single precision; 0 for a length that is not positive.
std::int32_t CeilSingle(double length)
{
    const float value = static_cast<float>(length);
    if (!(value > 0.0f))
        return 0;
    return static_cast<std::int32_t>(std::min(std::ceil(value), 1.0e9f));
}

std::int32_t Clamped(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

IntRect Grown(const IntRect& r, std::int32_t by)
{
    return {Clamped(std::int64_t{r.left} - by), Clamped(std::int64_t{r.top} - by),
            Clamped(std::int64_t{r.right} + by), Clamped(std::int64_t{r.bottom} + by)};
}

// An empty rectangle adds nothing.
void Unite(IntRect& into, const IntRect& r)
{
    if (r.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = r;
        return;
    }
    into = {std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
            std::max(into.bottom, r.bottom)};
}

bool Meet(const IntRect& a, const IntRect& b)
{
    IntRect common;
    return IntersectIntRect(common, a, b);
}

// The face sits in the work image's coordinates while it lives and back at its origin after,
// however its turn ends.
class FaceInWorkArea {
public:
    FaceInWorkArea(CFace& face, std::int32_t left, std::int32_t top) : face(face), origin(face.origin)
    {
        face.SetOrigin(origin.x - left, origin.y - top);
    }
    ~FaceInWorkArea() { face.SetOrigin(origin.x, origin.y); }
    FaceInWorkArea(const FaceInWorkArea&) = delete;
    FaceInWorkArea& operator=(const FaceInWorkArea&) = delete;

private:
    CFace& face;
    TPoint<std::int32_t> origin;
};

// The skin stages report (stage, count); the caller's callback takes (position, range). The
// stages call it on the calling thread, so the callback rides along in a thread-local.
thread_local TileProgressCallback skinProgressTarget = nullptr;

void ForwardSkinProgress(std::int32_t stage, std::int32_t total)
{
    if (skinProgressTarget != nullptr)
        skinProgressTarget(static_cast<std::uint32_t>(stage), static_cast<std::uint32_t>(total));
}

class SkinProgress {
public:
    explicit SkinProgress(TileProgressCallback progress) : saved(skinProgressTarget) { skinProgressTarget = progress; }
    ~SkinProgress() { skinProgressTarget = saved; }
    SkinProgress(const SkinProgress&) = delete;
    SkinProgress& operator=(const SkinProgress&) = delete;
    ImageProcess::SkinProgressCallback Callback() const
    {
        return skinProgressTarget != nullptr ? ForwardSkinProgress : nullptr;
    }

private:
    TileProgressCallback saved;
};

std::int32_t EyebrowAmount(std::int32_t sharpen)
{
    return static_cast<std::int32_t>(std::nearbyint(1.5 * sharpen));
}

// The skin retouch works in the image itself: its blurs are made from the image before any
// pixel is written, and each pixel's result reads only that pixel, so no unchanged copy is
// needed.
void Smooth(CImageDataInfo& image, const MAKEOVER_VALUES& v, double S, const double (&skinTones)[2],
            const CSelectedRegion& skin, ImageProcess::SkinProgressCallback progress)
{
    ImageProcess::SkinRetouch(image, image, v.smoothing, -v.fine_details, -v.medium_details, -v.coarse_details,
                              static_cast<float>(S), v.contrast, v.color_shadow, v.highlight, skinTones, &skin, &skin,
                              progress);
}

// Whether the target, at (x, y) of the source, is exactly the work area `c` in the source's
// format and holds the source's pixels there: then it can be the work image itself. A large face
// takes the whole photo for its work area, and a copy of it would cost the memory of one more
// full-resolution image; the pixels are compared, as a copy costs as much to read.
bool IsWholeWorkArea(const CImageDataInfo& target, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                     const IntRect& c)
{
    if (target.storageMode == 1 || x != c.left || y != c.top || target.width != c.Width() ||
        target.height != c.Height() || target.channels != source.channels ||
        target.bytesPerChannel != source.bytesPerChannel)
        return false;
    const auto row = static_cast<std::size_t>(target.width) * target.channels * target.bytesPerChannel;
    for (std::int32_t r = 0; r < target.height; ++r)
        if (std::memcmp(target.GetPixelPtr(0, r), source.GetPixelPtr(x, y + r), row) != 0)
            return false;
    return true;
}

} // namespace

void MakeoverAreas(const IntRect& target, const IntRect& bounds, const std::vector<CFace*>& faces,
                   const std::vector<const ADJUST_PARAM_MAKEOVER*>& records, IntRect& work, IntRect& write)
{
    work = {};
    write = {};
    for (std::size_t i = 0; i < faces.size() && i < records.size(); ++i) {
        const CFace& face = *faces[i];
        const MAKEOVER_VALUES& v = records[i]->values;
        const CSelectedRegion& region = face.partRegions[PART_FACE];
        IntRect r0;
        if (!region.IsValid() || !IntersectIntRect(r0, region.GetRect(), target))
            continue;
        const double S = face.measures.faceSize;
        IntRect r1 = Grown(r0, CeilSingle(S));
        if (v.redness > 0 || v.yellow > 0)
            r1 = Grown(r1, CeilSingle(0.5 * S));
        if (v.eye_bag > 0) {
            const CSelectedRegion* bags[2] = {&face.partRegions[PART_LEFT_EYE_BAG],
                                              &face.partRegions[PART_RIGHT_EYE_BAG]};
            if (face.profile != 0)
                bags[0] = &face.partRegions[PART_EYE_BAGS], bags[1] = nullptr;
            // Both bags are judged against the rectangle before either widens it.
            bool reaches[2] = {};
            for (int k = 0; k < 2; ++k)
                reaches[k] = bags[k] != nullptr && bags[k]->IsValid() && Meet(bags[k]->GetRect(), r1);
            for (int k = 0; k < 2; ++k)
                if (reaches[k])
                    Unite(r1, Grown(bags[k]->GetRect(), CeilSingle(0.6 * S)));
        }
        Unite(work, r1);
        Unite(write, r0);
    }
    IntersectIntRect(work, work, bounds);
}

void MVQProcessMakeover(CImageDataInfo& target, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                        const std::vector<CFace*>& faces, const std::vector<const ADJUST_PARAM_MAKEOVER*>& records,
                        StepCallback step, TileProgressCallback progress)
{
    if (!target.IsValid(true) || !source.IsValid(true) || faces.size() != records.size() ||
        std::count(faces.begin(), faces.end(), nullptr) != 0 ||
        std::count(records.begin(), records.end(), nullptr) != 0)
        return;
    const IntRect bounds{0, 0, source.width, source.height};
    IntRect t{x, y, Clamped(std::int64_t{x} + target.width), Clamped(std::int64_t{y} + target.height)};
    if (!IntersectIntRect(t, t, bounds))
        return;
    IntRect c, u;
    MakeoverAreas(t, bounds, faces, records, c, u);
    if (u.IsEmpty()) {
        ReportStep(step);
        return;
    }

    if (IsWholeWorkArea(target, source, x, y, c)) {
        // The target is the work area already: the faces are made in it, and what they changed
        // outside the write rectangle goes back to the source's pixels, as a copy of the write
        // rectangle alone would have left it.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            ReportStep(step);
            FaceInWorkArea moved(*faces[i], c.left, c.top);
            MVQProcessFace_Makeover(target, *faces[i], *records[i], step, progress);
        }
        const IntRect bands[4] = {{c.left, c.top, c.right, u.top},
                                  {c.left, u.bottom, c.right, c.bottom},
                                  {c.left, u.top, u.left, u.bottom},
                                  {u.right, u.top, c.right, u.bottom}};
        for (const IntRect& band : bands)
            if (!band.IsEmpty())
                source.CopyRect(target, band.left - x, band.top - y, band.left, band.top, band.Width(), band.Height());
        ReportStep(step);
        return;
    }

    // The conversion writes every sample of the work area.
    ImageProcess::CKeptImages kept;
    CImageDataInfo& work = kept[0];
    if (!kept.New(0, c.Width(), c.Height(), target.channels, target.bytesPerChannel) ||
        !work.ConvertColors(source, c.left, c.top, nullptr, progress))
        return;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ReportStep(step);
        FaceInWorkArea moved(*faces[i], c.left, c.top);
        MVQProcessFace_Makeover(work, *faces[i], *records[i], step, progress);
    }
    work.CopyRect(target, u.left - x, u.top - y, u.left - c.left, u.top - c.top, u.Width(), u.Height());
    ReportStep(step);
}

void MVQProcessFace_Makeover(CImageDataInfo& image, CFace& face, const ADJUST_PARAM_MAKEOVER& record,
                             StepCallback step, TileProgressCallback progress)
{
    using namespace ImageProcess;
    const MAKEOVER_VALUES& v = record.values;
    const double S = face.measures.faceSize;
    const bool profile = face.profile != 0;
    CSelectedRegion* parts = face.partRegions;
    CSelectedRegion& skin = parts[PART_FACE];
    const SkinProgress skinProgress(progress);

    MAKEOVER_EYE_CROP crops[2];
    MakeMakeoverEyeCrops(crops, image, face, v);

    if (profile) {
        SharpenEyebrow(image, EyebrowAmount(v.eyebrow_sharpen), S, parts[PART_EYEBROWS], progress);
    } else {
        SharpenEyebrow(image, EyebrowAmount(v.eyebrow_sharpen_l), S, parts[PART_LEFT_EYEBROW], progress);
        SharpenEyebrow(image, EyebrowAmount(v.eyebrow_sharpen_r), S, parts[PART_RIGHT_EYEBROW], progress);
    }
    ReportStep(step);

    {
        MAKEOVER_PIXEL_OPS ops;
        FillMakeoverPixelOps(ops, face, v, crops);
        image.ApplyPixelOps(ops.list, kMakeoverPixelOpCount, progress);
    }
    for (MAKEOVER_EYE_CROP& crop : crops)
        crop.image.Empty();
    ReportStep(step);

    double skinTones[2] = {};
    CalcSkinToneLuma(face.skinBox1, GetLabConversion(), skinTones);
    if (v.eye_bag > 0) {
        const double amount = v.eye_bag * 0.01;
        if (profile) {
            ReduceEyebag(image, amount, S, face.healAreas[0], parts[PART_EYE_BAGS]);
        } else {
            // Each eye's healing data depends on its regions alone: both are made at once.
            const CSelectedRegion* bags[2] = {&parts[PART_LEFT_EYE_BAG], &parts[PART_RIGHT_EYE_BAG]};
            std::unique_ptr<HEALING_DATA> healing[2];
            platform::ParallelFor(0, 2, [&](std::size_t k) {
                healing[k] = PrepareEyebagHealing(face.healAreas[k], *bags[k]);
            });
            for (int k = 0; k < 2; ++k)
                ReduceEyebag(image, amount, S, face.healAreas[k], *bags[k], healing[k].get());
        }
    }
    ReportStep(step);

    // Without a face region the skin stages would take the whole image for skin.
    const bool hasSkin = skin.IsValid();
    if (hasSkin && (v.redness > 0 || v.yellow > 0)) {
        // The reduction writes its destination only once every pixel is worked out, so the
        // image is its own source.
        SkinReduceRedYellow(image, image, v.redness, v.redness, v.yellow, &face.skinToneStats[3], S, &skin,
                            skinProgress.Callback());
    }
    ReportStep(step);

    if (hasSkin && (v.smoothing > 0 || v.contrast != 0 || v.color_shadow != 0 || v.highlight != 0))
        Smooth(image, v, S, skinTones, skin, skinProgress.Callback());
    ReportStep(step);

    AddSkinTexture(image, skin, S, v.texture_amount, v.texture_size, progress);
}
