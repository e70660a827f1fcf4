// The reshape drivers: one face in place, and every face of a photo through a work image that
// holds the target rectangle and the margin the items reach into.
#include "face/reshape.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/diagnostics.h"
#include "foundation/selected_region.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/unsharp_mask.h"

namespace {

template <typename Item, std::size_t N>
bool Append(Item (&items)[N], std::int32_t& count, const Item& item)
{
    if (count < 0 || count >= static_cast<std::int32_t>(N))
        return false;
    items[count++] = item;
    return true;
}

std::int32_t CeilOf(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return static_cast<std::int32_t>(std::min(std::ceil(value), 1e9));
}

class StageTimer {
public:
    StageTimer() : started(std::chrono::steady_clock::now()) {}
    void Report(const wchar_t* format) const
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        ReportErrorW("MVQProcessFace_Reshape", format, static_cast<int>(ms.count()));
    }

private:
    std::chrono::steady_clock::time_point started;
};

} // namespace

bool FACE_RESHAPE_ITEMS::Add(const CIRCLE_SIZE_ITEM& item)
{
    return Append(circleSize, circleSizeCount, item);
}

bool FACE_RESHAPE_ITEMS::Add(const CIRCLE_MOVE_ITEM& item)
{
    return Append(circleMove, circleMoveCount, item);
}

bool FACE_RESHAPE_ITEMS::Add(const RECT_CIRCLE_MOVE_ITEM& item)
{
    return Append(rectCircleMove, rectCircleMoveCount, item);
}

void FACE_RESHAPE_ITEMS::Offset(std::int32_t dx, std::int32_t dy)
{
    for (CIRCLE_SIZE_ITEM& item : circleSize)
        item.x += dx, item.y += dy;
    for (CIRCLE_MOVE_ITEM& item : circleMove)
        item.x += dx, item.y += dy;
    for (RECT_CIRCLE_MOVE_ITEM& item : rectCircleMove) {
        item.x0 += dx, item.y0 += dy;
        item.x1 += dx, item.y1 += dy;
    }
}

std::int32_t ReshapeMargin(const std::vector<FACE_RESHAPE_ITEMS>& faces)
{
    std::int32_t margin = 0;
    for (const FACE_RESHAPE_ITEMS& f : faces) {
        for (std::int32_t i = 0; i < std::clamp(f.circleSizeCount, 0, 3); ++i)
            margin = std::max(margin, CeilOf(f.circleSize[i].radius));
        for (std::int32_t i = 0; i < std::clamp(f.circleMoveCount, 0, 12); ++i)
            margin = std::max(margin, CeilOf(f.circleMove[i].maxShift));
        for (std::int32_t i = 0; i < std::clamp(f.rectCircleMoveCount, 0, 2); ++i)
            margin = std::max(margin, CeilOf(f.rectCircleMove[i].maxShift));
    }
    return margin;
}

void MVQProcessFace_Reshape(CImageDataInfo& image, const FACE_RESHAPE_ITEMS& items, StepCallback step,
                            TileProgressCallback progress)
{
    using namespace ImageProcess;
    CSelectedRegion changed;
    const bool valid = image.IsValid(true);
    const bool wide = image.bytesPerChannel == 2;
    const std::int32_t w = image.width, h = image.height, n = image.channels, stride = image.stride;
    unsigned char* pixels = valid ? image.GetData() : nullptr;

    StageTimer sizeTimer;
    const std::int32_t sizes = std::clamp(items.circleSizeCount, 0, 3);
    if (valid && sizes != 0)
        (wide ? CircleSize16 : CircleSize8)(w, h, n, stride, pixels, items.circleSize, sizes, &changed);
    sizeTimer.Report(L"CircleSize: %dms\n");
    ReportStep(step);

    StageTimer moveTimer;
    const std::int32_t moves = std::clamp(items.circleMoveCount, 0, 12);
    if (valid && moves != 0)
        (wide ? CircleMove16 : CircleMove8)(w, h, n, stride, pixels, items.circleMove, moves, &changed);
    moveTimer.Report(L"CircleMove: %dms\n");
    ReportStep(step);

    StageTimer capsuleTimer;
    const std::int32_t capsules = std::clamp(items.rectCircleMoveCount, 0, 2);
    if (valid && capsules != 0)
        (wide ? RectCircleMove16 : RectCircleMove8)(w, h, n, stride, pixels, items.rectCircleMove, capsules,
                                                    &changed);
    capsuleTimer.Report(L"RectCircleMove: %dms\n");
    ReportStep(step);

    StageTimer sharpenTimer;
    if (valid && changed.IsValid())
        USMSharpen(image, image, 100, 2.0, 0, &changed, progress);
    sharpenTimer.Report(L"USMSharpen: %dms\n");
}

bool MVQProcessReshape(CImageDataInfo& target, const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                       const std::vector<FACE_RESHAPE_ITEMS>& faces, StepCallback step, TileProgressCallback progress)
{
    if (!source.IsValid(true) || !target.IsValid(true) || target.channels != source.channels ||
        target.bytesPerChannel != source.bytesPerChannel)
        return false;
    const IntRect bounds{0, 0, source.width, source.height};
    const auto edge = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    IntRect t{x, y, edge(std::int64_t{x} + target.width), edge(std::int64_t{y} + target.height)};
    if (!IntersectIntRect(t, t, bounds))
        return false;
    const std::int32_t g = ReshapeMargin(faces);
    IntRect c{edge(std::int64_t{t.left} - g), edge(std::int64_t{t.top} - g), edge(std::int64_t{t.right} + g),
              edge(std::int64_t{t.bottom} + g)};
    if (!IntersectIntRect(c, c, bounds))
        return false;

    ImageProcess::CKeptImages kept;
    CImageDataInfo& work = kept[0];
    if (!kept.New(0, c.Width(), c.Height(), target.channels, target.bytesPerChannel) ||
        !source.CopyRect(work, 0, 0, c.left, c.top, c.Width(), c.Height()))
        return false;
    for (const FACE_RESHAPE_ITEMS& face : faces) {
        ReportStep(step);
        FACE_RESHAPE_ITEMS moved = face;
        moved.Offset(-c.left, -c.top);
        MVQProcessFace_Reshape(work, moved, step, progress);
    }
    return work.CopyRect(target, 0, 0, t.left - c.left, t.top - c.top, t.Width(), t.Height());
}
