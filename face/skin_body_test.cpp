#include "face/skin_body_test.h"

#include <algorithm>
#include <cstring>

#include "face/skin_color_stats_rows.h"
#include "foundation/tile_runner.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/precalc_data.h"

namespace {

constexpr int kMaxStrips = 16;
// Rows taken at a time: the cost of a row depends on how much of it is skin-coloured, so the
// strip threads share the rows in small runs instead of each testing a fixed band.
constexpr std::int32_t kRowsPerRun = 8;

struct BodyJob {
    const SKIN_COLOR_RANGE_PARAMS* params = nullptr;
    const CSelectedRegion* area = nullptr;
    const std::uint16_t* linearize = nullptr;
    const std::uint16_t* weight = nullptr;
    std::int32_t height = 0;
    CSharedRuns* rows = nullptr;
    IntRect found[kMaxStrips]; // per strip: the box of the values above 0
};

// The first and one past the last non-zero value of a row, or first == end when none.
void RowExtent(const std::uint16_t* row, std::int32_t n, std::int32_t& first, std::int32_t& end)
{
    first = 0;
    while (first < n && row[first] == 0)
        ++first;
    end = n;
    while (end > first && row[end - 1] == 0)
        --end;
}

// One row of the test: rated, less the face area, and its run of values above 0 added to `found`.
void TestRow(const BodyJob& body, std::int32_t y, const IntRect& strip, std::uint16_t* out, SKIN_RANGE_ROW& row,
             IntRect& found)
{
    std::memset(out, 0, static_cast<std::size_t>(row.n) * 2);
    row.out = out;
    SkinRangeRow(*body.params->range, body.params->lab, body.linearize, body.weight, row);
    const CSelectedRegion& area = *body.area;
    if (area.IsValid() && y >= area.y && y < area.y + area.mask.height) {
        const std::int32_t from = std::max(strip.left, area.x), to = std::min(strip.right, area.x + area.mask.width);
        const auto* cut = reinterpret_cast<const std::uint16_t*>(area.mask.GetData() +
                                                                 static_cast<std::ptrdiff_t>(y - area.y) * area.mask.stride);
        for (std::int32_t x = from; x < to; ++x) {
            std::uint16_t& v = out[x - strip.left];
            const std::uint16_t c = cut[x - area.x];
            v = static_cast<std::uint16_t>(v > c ? v - c : 0);
        }
    }
    std::int32_t first, end;
    RowExtent(out, row.n, first, end);
    if (first == end)
        return;
    found.left = std::min(found.left, strip.left + first);
    found.right = std::max(found.right, strip.left + end);
    found.top = std::min(found.top, y);
    found.bottom = std::max(found.bottom, y + 1);
}

// Each strip thread takes runs of rows of the whole width until none are left.
bool BodyStrip(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t channelsB,
               std::int32_t bytesPerPixelB, std::int32_t strideB, unsigned char* pixelsB, std::int32_t, std::int32_t,
               void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    auto& body = *static_cast<BodyJob*>(userData);
    if (stripNumber < 1 || stripNumber > kMaxStrips || channelsB <= 0)
        return false;
    const IntRect& strip = job->strip;
    IntRect found{width, body.height, 0, 0};
    SKIN_RANGE_ROW row;
    row.channels = channelsB;
    row.bytesPerChannel = bytesPerPixelB / channelsB;
    row.n = strip.right - strip.left;
    row.screen = body.params->screen;
    for (std::int32_t top = 0, bottom = 0; body.rows->Take(top, bottom);)
        for (std::int32_t y = top; y < bottom; ++y) {
            row.pixels = pixelsB + static_cast<std::ptrdiff_t>(y) * strideB +
                         static_cast<std::ptrdiff_t>(strip.left) * bytesPerPixelB;
            TestRow(body, y, strip,
                    reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) + strip.left, row,
                    found);
        }
    body.found[stripNumber - 1] = found;
    return true;
}

} // namespace

bool RunSkinBodyTest(SKIN_BODY_TEST& result, const CImageDataInfo& image, const SKIN_COLOR_RANGE_PARAMS& params,
                     const CSelectedRegion& area)
{
    const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
    if (!image.IsValid() || !params.range || !params.lab.fTable || !tables)
        return false;
    BodyJob job;
    job.params = &params;
    job.area = &area;
    job.height = image.height;
    job.linearize = tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    job.weight = tables->Curve16(ImageProcess::PCD_CURVE_RANGE_WEIGHT);
    if (!job.linearize || !job.weight)
        return false;
    for (IntRect& r : job.found)
        r = {};
    CSharedRuns rows(0, image.height, kRowsPerRun);
    job.rows = &rows;
    if (!result.storage.New(0, image.width, image.height, 1, 2) ||
        !RunTiled2(BodyStrip, true, result.mask, image, 0, 0, &job, nullptr, 0, 0, nullptr))
        return false;
    IntRect box{image.width, image.height, 0, 0};
    for (const IntRect& r : job.found) {
        if (r.IsEmpty())
            continue;
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    result.box = box.IsEmpty() ? IntRect{} : box;
    return true;
}
