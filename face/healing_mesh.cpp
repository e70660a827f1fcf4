#include "face/healing_mesh.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "face/mesh_refinement.h"
#include "face/mesh_triangulation.h"
#include "foundation/diagnostics.h"
#include "foundation/region_contours.h"
#include "foundation/selected_region.h"
#include "foundation/tile_runner.h"
#include "platform/parallel/parallel_for.h"

namespace ImageProcess {
namespace {

constexpr double kAreaTolerance = 1e-6;
constexpr std::size_t kMaxWeightTasks = 16;

// Half the cross product of (b - a) and (c - a).
double SignedArea(double ax, double ay, double bx, double by, double cx, double cy)
{
    return 0.5 * ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
}

std::vector<MeshPoint> ToVertices(const std::vector<ContourPoint>& polygon)
{
    std::vector<MeshPoint> vertices;
    vertices.reserve(polygon.size());
    for (const ContourPoint& point : polygon)
        vertices.emplace_back(point.x, point.y);
    return vertices;
}

// Triangulates and refines one outline into the (cleared) item; false when the outline
// cannot be triangulated.
bool BuildMesh(HEALING_DATA_ITEM& item, const REGION_CONTOUR& contour)
{
    item.Clear();
    item.outerVertices = ToVertices(contour.outline);
    item.vertexCount = item.outerVertices.size();
    for (const std::vector<ContourPoint>& hole : contour.holes) {
        item.holeVertices.push_back(ToVertices(hole));
        item.vertexCount += hole.size();
    }
    item.triangulation = TriangulateOutline(item.outerVertices, item.holeVertices);
    if (item.triangulation == nullptr)
        return false;
    CDT_Refiner refiner(*item.triangulation, item.insertedVertices, static_cast<std::size_t>(item.vertexCount));
    refiner.Refine();
    item.vertexCount += item.insertedVertices.size();
    return !item.triangulation->triangles.empty();
}

void ComputeWeights(HEALING_DATA_ITEM& item, std::size_t begin, std::size_t end)
{
    for (std::size_t v = begin; v < end; ++v) {
        const MeshPoint& vertex = item.insertedVertices[v];
        std::vector<MEAN_VALUE_WEIGHT>& weights = item.vertexWeights[v];
        float sum = MeanValueWeights(item.outerVertices, vertex.x, vertex.y, weights);
        for (const std::vector<MeshPoint>& hole : item.holeVertices)
            sum += MeanValueWeights(hole, vertex.x, vertex.y, weights);
        item.weightSums[v] = sum;
    }
}

// Spread over at most 16 consecutive chunks, one task each, when the machine has processors
// to spare besides the caller's.
void ComputeAllWeights(HEALING_DATA_ITEM& item)
{
    const std::size_t n = item.insertedVertices.size();
    item.vertexWeights.assign(n, {});
    item.weightSums.assign(n, 0.0f);
    if (n == 0)
        return;
    const std::size_t tasks =
        std::min(static_cast<std::size_t>(std::max(GetProcessorCount() - 1, 0)), kMaxWeightTasks);
    if (tasks <= 1) {
        ComputeWeights(item, 0, n);
        return;
    }
    const std::size_t chunk = (n + tasks - 1) / tasks;
    const std::size_t chunks = (n + chunk - 1) / chunk;
    platform::ParallelFor(0, chunks, [&item, chunk, n](std::size_t c) {
        ComputeWeights(item, c * chunk, std::min(n, (c + 1) * chunk));
    });
}

// Ties the area's pixels inside the triangle to it, unless an earlier triangle has them.
void MapTriangle(HEALING_DATA& data, const MeshTriangle& triangle)
{
    const CSelectedRegion& region = *data.region;
    const IntRect rect = region.GetRect();
    const MeshPoint& p0 = *triangle.points[0];
    const MeshPoint& p1 = *triangle.points[1];
    const MeshPoint& p2 = *triangle.points[2];
    const double left = std::max(std::floor(std::min({p0.x, p1.x, p2.x})), double(rect.left));
    const double right = std::min(std::ceil(std::max({p0.x, p1.x, p2.x})) + 1.0, double(rect.right));
    const double top = std::max(std::floor(std::min({p0.y, p1.y, p2.y})), double(rect.top));
    const double bottom = std::min(std::ceil(std::max({p0.y, p1.y, p2.y})) + 1.0, double(rect.bottom));
    if (!(left < right && top < bottom))
        return;
    const int x0 = static_cast<int>(left), x1 = static_cast<int>(right);
    const int y0 = static_cast<int>(top), y1 = static_cast<int>(bottom);
    const std::size_t width = static_cast<std::size_t>(region.mask.width);
    for (int y = y0; y < y1; ++y) {
        const auto* mask = reinterpret_cast<const std::uint16_t*>(region.mask.GetData() +
                                                                  static_cast<std::size_t>(y - rect.top) * region.mask.stride);
        HEALING_PIXEL* row = data.pixelMap.data() + static_cast<std::size_t>(y - rect.top) * width;
        for (int x = x0; x < x1; ++x) {
            const int mx = x - rect.left;
            HEALING_PIXEL& pixel = row[mx];
            if (mask[mx] == 0 || pixel.triangle != nullptr)
                continue;
            pixel.code = BarycentricCode(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, x, y);
            if (pixel.code != 0)
                pixel.triangle = &triangle;
        }
    }
}

} // namespace

void HEALING_DATA_ITEM::Clear()
{
    triangulation.reset();
    outerVertices.clear();
    holeVertices.clear();
    insertedVertices.clear();
    vertexWeights.clear();
    weightSums.clear();
    vertexCount = 0;
}

std::uint32_t BarycentricCode(double x0, double y0, double x1, double y1, double x2, double y2, double x, double y)
{
    const double area = SignedArea(x2, y2, x1, y1, x0, y0);
    if (area == 0.0)
        return 0;
    const double parts[3] = {SignedArea(x2, y2, x1, y1, x, y), SignedArea(x2, y2, x, y, x0, y0),
                             SignedArea(x, y, x1, y1, x0, y0)};
    std::uint32_t code = 0;
    for (int k = 0; k < 3; ++k) {
        if ((parts[k] < 0.0) != (area < 0.0) && parts[k] != 0.0 && std::abs(parts[k]) > kAreaTolerance)
            return 0;
        // A part within the tolerance on the wrong side counts as none.
        const double share = std::clamp(std::nearbyint(512.0 * parts[k] / area), 0.0, 512.0);
        code |= static_cast<std::uint32_t>(share) << (10 * k);
    }
    return code;
}

float MeanValueWeights(const std::vector<MeshPoint>& polygon, double x, double y,
                       std::vector<MEAN_VALUE_WEIGHT>& weights)
{
    const std::size_t n = polygon.size();
    if (n == 0)
        return 0.0f;
    // Level k looks at every (S >> k)-th point; the last level at every point.
    std::size_t coarsest = 1;
    while (coarsest * 2 <= n / 16)
        coarsest *= 2;
    int levels = 0;
    while ((coarsest >> levels) > 1)
        ++levels;
    // A coarse level takes a point only when it lies far enough away (squared distance) and its
    // two neighbours at that step are seen under narrow enough angles (squared cosines).
    double farEnough[64];
    double narrowEnough[64];
    for (int k = 0; k <= levels; ++k) {
        const double d = static_cast<double>(n) / (1.6 * std::pow(2.5, k));
        farEnough[k] = d * d;
        const double c = std::cos(0.75 * std::pow(0.8, k));
        narrowEnough[k] = c * c;
    }
    // Squared cosine of the angle between d and e; a zero vector counts as a right angle.
    auto squaredCosine = [](double dot, double dd, double ee) {
        const double denominator = dd * ee;
        return denominator > 0.0 ? std::min(1.0, dot * dot / denominator) : 0.0;
    };

    float sum = 0.0f;
    std::size_t i = 0;
    for (;;) {
        const MeshPoint& p = polygon[i];
        const double dx = p.x - x, dy = p.y - y;
        const double q = dx * dx + dy * dy;
        std::size_t next = n;
        for (int k = 0; k <= levels; ++k) {
            const std::size_t step = coarsest >> k;
            const MeshPoint& before = polygon[(i + n - step % n) % n];
            const MeshPoint& after = polygon[(i + step) % n];
            const double ax = before.x - x, ay = before.y - y;
            const double bx = after.x - x, by = after.y - y;
            const double da = dx * ax + dy * ay;
            const double db = dx * bx + dy * by;
            const double ca = squaredCosine(da, ax * ax + ay * ay, q);
            const double cb = squaredCosine(db, bx * bx + by * by, q);
            if (k < levels &&
                !(q > farEnough[k] && da > 0.0 && db > 0.0 && ca > narrowEnough[k] && cb > narrowEnough[k]))
                continue;
            // A vertex the point sits on takes nearly all the weight.
            const double distance = std::sqrt(std::max(q, 1e-12));
            const double weight =
                (std::sqrt(1.0 - ca) / (std::sqrt(ca) + 1.0) + std::sqrt(1.0 - cb) / (std::sqrt(cb) + 1.0)) / distance;
            weights.push_back(MEAN_VALUE_WEIGHT{&p, static_cast<float>(weight)});
            sum += static_cast<float>(weight);
            next = (i + step) % n;
            break;
        }
        if (next <= i)
            break;
        i = next;
    }
    return sum;
}

std::unique_ptr<HEALING_DATA> PrepareHealingData(const CSelectedRegion* region, const void* /*unused*/)
{
    CFunctionTimeCost timer("ImageProcess::PrepareHealingData");
    if (region == nullptr || !region->IsValid())
        return nullptr;
    try {
        std::list<REGION_CONTOUR> contours;
        if (!GetContours(*region, contours) || contours.empty())
            return nullptr;
        auto data = std::make_unique<HEALING_DATA>();
        data->region = region;
        data->pixelMap.assign(static_cast<std::size_t>(region->mask.width) * static_cast<std::size_t>(region->mask.height),
                              HEALING_PIXEL{});
        for (const REGION_CONTOUR& contour : contours) {
            data->items.emplace_back();
            if (!BuildMesh(data->items.back(), contour))
                data->items.pop_back();
        }
        std::uint64_t vertexCount = 0;
        for (HEALING_DATA_ITEM& item : data->items) {
            ComputeAllWeights(item);
            vertexCount += item.vertexCount;
        }
        for (const HEALING_DATA_ITEM& item : data->items)
            for (const MeshTriangle* triangle : item.triangulation->triangles)
                MapTriangle(*data, *triangle);
        data->samples.assign(static_cast<std::size_t>(vertexCount), HEAL_SAMPLE{});
        data->lumaRanges.assign(data->items.size(), LUMA_RANGE{});
        return data;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace ImageProcess
