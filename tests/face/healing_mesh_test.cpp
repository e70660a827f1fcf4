#include "face/healing_mesh.h"

#include <cmath>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>
#include <list>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "face/mesh_refinement.h"
#include "face/mesh_triangulation.h"
#include "foundation/region_contours.h"
#include "tests/face/healing_shapes.h"

namespace {

using namespace ImageProcess;

double Cross(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Length(const MeshPoint& a, const MeshPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double PolygonArea(const std::vector<MeshPoint>& polygon)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const MeshPoint& a = polygon[i];
        const MeshPoint& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

double Perimeter(const std::vector<MeshPoint>& polygon)
{
    double length = 0.0;
    for (std::size_t i = 0; polygon.size() > 1 && i < polygon.size(); ++i)
        length += Length(polygon[i], polygon[(i + 1) % polygon.size()]);
    return length;
}

struct MeshFacts {
    double area = 0.0;
    double constrainedLength = 0.0;
    std::size_t skinny = 0;
    std::string fault; // the first broken rule
};

// Counter-clockwise triangles, symmetric neighbour links across shared edges, and no open
// edge but an outline edge: a mesh without holes or folds.
MeshFacts Inspect(const MeshTriangulation& mesh)
{
    MeshFacts facts;
    std::ostringstream fault;
    for (const MeshTriangle* t : mesh.triangles) {
        const double cross = Cross(*t->points[0], *t->points[1], *t->points[2]);
        if (!(cross > 0.0) && facts.fault.empty())
            fault << "a triangle is not counter-clockwise (" << cross << "); ";
        facts.area += cross / 2.0;
        if (IsSkinny(*t))
            ++facts.skinny;
        for (int i = 0; i < 3; ++i) {
            const MeshPoint* a = t->points[(i + 1) % 3];
            const MeshPoint* b = t->points[(i + 2) % 3];
            const MeshTriangle* n = t->neighbors[i];
            if (n == nullptr) {
                if (!t->constrained[i])
                    fault << "an open edge is not an outline edge; ";
                facts.constrainedLength += Length(*a, *b);
            } else {
                if (t->constrained[i])
                    fault << "an outline edge has a neighbour; ";
                const int j = n->EdgeIndex(a, b);
                if (j < 0 || n->neighbors[j] != t)
                    fault << "a neighbour link is one-sided; ";
            }
        }
    }
    facts.fault = fault.str();
    return facts;
}

std::vector<MeshPoint> Polygon(std::initializer_list<std::pair<double, double>> points)
{
    std::vector<MeshPoint> polygon;
    for (const auto& [x, y] : points)
        polygon.emplace_back(x, y);
    return polygon;
}

struct Refined {
    std::unique_ptr<MeshTriangulation> mesh;
    std::deque<MeshPoint> inserted;
    CDT_Refiner::Stats stats;
    std::size_t Skipped() const { return stats.shortSkipped + stats.capSkipped + stats.unlocated + stats.rejected; }
};

// The polygons must outlive the result.
Refined TriangulateAndRefine(std::vector<MeshPoint>& outer, std::vector<std::vector<MeshPoint>>& holes,
                             std::size_t capVertices)
{
    Refined refined;
    refined.mesh = TriangulateOutline(outer, holes);
    if (refined.mesh != nullptr) {
        CDT_Refiner refiner(*refined.mesh, refined.inserted, capVertices);
        refiner.Refine();
        refined.stats = refiner.GetStats();
    }
    return refined;
}

TEST(HealingMesh, EveryShapeMeshesWholeAndRefinesToTheQualityBound)
{
    for (const healtest::Shape& shape : healtest::HealingShapes()) {
        SCOPED_TRACE(shape.name);
        const CSelectedRegion region = healtest::MakeRegion(shape.x, shape.y, shape.width, shape.height, shape.inside);
        std::list<REGION_CONTOUR> contours;
        ASSERT_TRUE(GetContours(region, contours));
        if (shape.areas != 0) {
            EXPECT_EQ(contours.size(), shape.areas);
        }
        for (const REGION_CONTOUR& contour : contours) {
            std::vector<MeshPoint> outer;
            for (const ContourPoint& p : contour.outline)
                outer.emplace_back(p.x, p.y);
            std::vector<std::vector<MeshPoint>> holes(contour.holes.size());
            double area = PolygonArea(outer);
            double perimeter = Perimeter(outer);
            std::size_t count = outer.size();
            for (std::size_t h = 0; h < holes.size(); ++h) {
                for (const ContourPoint& p : contour.holes[h])
                    holes[h].emplace_back(p.x, p.y);
                area -= PolygonArea(holes[h]);
                perimeter += Perimeter(holes[h]);
                count += holes[h].size();
            }
            const Refined refined = TriangulateAndRefine(outer, holes, count);
            ASSERT_NE(refined.mesh, nullptr);
            const MeshFacts facts = Inspect(*refined.mesh);
            EXPECT_EQ(facts.fault, "");
            EXPECT_NEAR(facts.area, area, 1e-6 * area);
            // Split outline edges stay outline edges, and nothing else becomes one.
            EXPECT_NEAR(facts.constrainedLength, perimeter, 1e-6 * perimeter);
            EXPECT_EQ(refined.stats.inserted, refined.inserted.size());
            EXPECT_LE(facts.skinny, refined.Skipped());
            EXPECT_LE(facts.skinny, refined.mesh->triangles.size() / 50 + 2) << "of " << refined.mesh->triangles.size();
        }
    }
}

TEST(HealingMesh, EveryAreaPixelHasATriangleAndWeightsSummingTo512)
{
    for (const healtest::Shape& shape : healtest::HealingShapes()) {
        SCOPED_TRACE(shape.name);
        const CSelectedRegion region = healtest::MakeRegion(shape.x, shape.y, shape.width, shape.height, shape.inside);
        const auto data = PrepareHealingData(&region);
        ASSERT_NE(data, nullptr);
        if (shape.areas != 0) {
            EXPECT_EQ(data->items.size(), shape.areas);
        }
        std::uint64_t vertices = 0;
        for (const HEALING_DATA_ITEM& item : data->items) {
            EXPECT_EQ(item.vertexCount, item.outerVertices.size() + item.insertedVertices.size() +
                                            [&] {
                                                std::size_t n = 0;
                                                for (const auto& hole : item.holeVertices)
                                                    n += hole.size();
                                                return n;
                                            }());
            EXPECT_EQ(item.vertexWeights.size(), item.insertedVertices.size());
            vertices += item.vertexCount;
        }
        EXPECT_EQ(data->samples.size(), vertices);
        int uncovered = 0, badSums = 0;
        for (int j = 0; j < shape.height; ++j)
            for (int i = 0; i < shape.width; ++i) {
                if (!shape.inside(shape.x + i, shape.y + j))
                    continue;
                const HEALING_PIXEL& pixel = data->pixelMap[static_cast<std::size_t>(j) * shape.width + i];
                if (pixel.triangle == nullptr) {
                    ++uncovered;
                    continue;
                }
                const std::uint32_t sum = (pixel.code & 1023) + ((pixel.code >> 10) & 1023) + ((pixel.code >> 20) & 1023);
                if (sum < 510 || sum > 514)
                    ++badSums;
            }
        EXPECT_EQ(uncovered, 0);
        EXPECT_EQ(badSums, 0);
    }
}

TEST(HealingMesh, TwoBlobsKeepTheirOwnTrianglesAndPixelsOutsideStayEmpty)
{
    const healtest::Shape shape = healtest::HealingShapes()[2];
    const CSelectedRegion region = healtest::MakeRegion(shape.x, shape.y, shape.width, shape.height, shape.inside);
    const auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->items.size(), 2u);
    const auto owner = [&](const MeshTriangle* t) {
        int index = 0;
        for (const HEALING_DATA_ITEM& item : data->items) {
            for (const MeshTriangle* own : item.triangulation->triangles)
                if (own == t)
                    return index;
            ++index;
        }
        return -1;
    };
    // The first blob (traced first, at the top left) covers its own pixels.
    EXPECT_EQ(owner(data->pixelMap[12 * 60 + 12].triangle), 0);
    EXPECT_EQ(owner(data->pixelMap[20 * 60 + 40].triangle), 1);
    for (int j = 0; j < shape.height; ++j)
        for (int i = 0; i < shape.width; ++i)
            if (!shape.inside(i, j)) {
                ASSERT_EQ(data->pixelMap[static_cast<std::size_t>(j) * 60 + i].triangle, nullptr) << i << ", " << j;
            }
}

TEST(HealingMesh, NoRegionOrNoAreaGivesNoData)
{
    CSelectedRegion invalid;
    EXPECT_EQ(PrepareHealingData(&invalid), nullptr);
    EXPECT_EQ(PrepareHealingData(nullptr), nullptr);
    const CSelectedRegion empty = healtest::MakeRegion(0, 0, 8, 8, [](int, int) { return false; });
    EXPECT_EQ(PrepareHealingData(&empty), nullptr);
}

TEST(HealingMesh, ASmallConvexAreaNeedsNoInsertedVertices)
{
    // A plus sign of five pixels: its outline triangulates into good triangles as it stands.
    const CSelectedRegion region = healtest::MakeRegion(0, 0, 3, 3, [](int x, int y) { return x == 1 || y == 1; });
    const auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->items.size(), 1u);
    EXPECT_TRUE(data->items.front().insertedVertices.empty());
    EXPECT_TRUE(data->items.front().vertexWeights.empty());
}

TEST(CDTRefiner, AWellShapedTriangleStaysAsItIs)
{
    std::vector<MeshPoint> outer = Polygon({{0.0, 0.0}, {10.0, 0.0}, {5.0, 8.66}});
    std::vector<std::vector<MeshPoint>> holes;
    const Refined refined = TriangulateAndRefine(outer, holes, outer.size());
    ASSERT_NE(refined.mesh, nullptr);
    EXPECT_TRUE(refined.inserted.empty());
    ASSERT_EQ(refined.mesh->triangles.size(), 1u);
    EXPECT_EQ(Inspect(*refined.mesh).fault, "");
}

TEST(CDTRefiner, AnEncroachedOutlineEdgeIsSplitIntoTwoOutlineEdges)
{
    // The apex lies within the base's diametral circle.
    std::vector<MeshPoint> outer = Polygon({{0.0, 0.0}, {10.0, 0.0}, {5.0, 2.0}});
    std::vector<std::vector<MeshPoint>> holes;
    const Refined refined = TriangulateAndRefine(outer, holes, outer.size());
    ASSERT_NE(refined.mesh, nullptr);
    EXPECT_GE(refined.stats.splits, 1u);
    ASSERT_FALSE(refined.inserted.empty());
    EXPECT_DOUBLE_EQ(refined.inserted.front().x, 5.0);
    EXPECT_DOUBLE_EQ(refined.inserted.front().y, 0.0);
    const MeshFacts facts = Inspect(*refined.mesh);
    EXPECT_EQ(facts.fault, "");
    EXPECT_NEAR(facts.area, 10.0, 1e-9);
    EXPECT_NEAR(facts.constrainedLength, 10.0 + 2.0 * std::hypot(5.0, 2.0), 1e-9);
}

TEST(CDTRefiner, TheGuardsStopTheRefinementAndCountWhatTheyLeave)
{
    std::vector<MeshPoint> circle, tiny;
    for (int i = 0; i < 120; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / 120.0;
        circle.emplace_back(40.0 * std::cos(angle), 40.0 * std::sin(angle));
        tiny.emplace_back(1.5 * std::cos(angle), 1.5 * std::sin(angle)); // edges of 0.08 px
    }
    const double half = 200.0 * std::tan(2.5 * std::numbers::pi / 180.0);
    std::vector<MeshPoint> wedge = Polygon({{0.0, 0.0}, {200.0, -half}, {200.0, half}});
    const struct {
        const char* name;
        std::vector<MeshPoint>& outline;
        std::size_t capVertices; // sizes the insertion cap
        std::size_t CDT_Refiner::Stats::*guard;
    } cases[] = {
        {"cap", circle, 0, &CDT_Refiner::Stats::capSkipped},
        {"shortest edge", tiny, 120, &CDT_Refiner::Stats::shortSkipped},
        {"circumcentres beyond the outline of a 5 degree wedge", wedge, 3, &CDT_Refiner::Stats::unlocated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<MeshPoint>> holes;
        const Refined refined = TriangulateAndRefine(c.outline, holes, c.capVertices);
        ASSERT_NE(refined.mesh, nullptr);
        EXPECT_GT(refined.stats.*c.guard, 0u);
        EXPECT_LE(refined.stats.inserted,
                  CDT_Refiner::kInsertionsPerOutlineVertex * c.capVertices + CDT_Refiner::kMinInsertionCap);
        const MeshFacts facts = Inspect(*refined.mesh);
        EXPECT_EQ(facts.fault, "");
        EXPECT_NEAR(facts.area, PolygonArea(c.outline), 1e-6 * PolygonArea(c.outline));
        EXPECT_LE(facts.skinny, refined.Skipped());
    }
}

TEST(CDTRefiner, ATriangulationWithCrossingOutlinesIsRefused)
{
    std::vector<MeshPoint> outer = Polygon({{0.0, 0.0}, {10.0, 10.0}, {10.0, 0.0}, {0.0, 10.0}});
    std::vector<std::vector<MeshPoint>> holes;
    EXPECT_EQ(TriangulateOutline(outer, holes), nullptr);
}

TEST(BarycentricCode, PacksRoundedSharesOfTheCorners)
{
    const auto pack = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) { return a | b << 10 | c << 20; };
    const struct {
        double x, y;
        std::uint32_t code;
    } cases[] = {
        {0, 0, pack(512, 0, 0)},      {8, 0, pack(0, 512, 0)},   {0, 8, pack(0, 0, 512)},
        {4, 0, pack(256, 256, 0)},    {2, 2, pack(256, 128, 128)}, {4, 4, pack(0, 256, 256)}, // on an edge
        {4, 4.0000001, pack(0, 256, 256)},                           // past the edge within the tolerance
        {4, 4.01, 0},                 {-1, 0, 0},                  {9, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(BarycentricCode(0, 0, 8, 0, 0, 8, c.x, c.y), c.code);
        // Either orientation.
        const std::uint32_t swapped = (c.code & 1023) | ((c.code >> 20) & 1023) << 10 | ((c.code >> 10) & 1023) << 20;
        EXPECT_EQ(BarycentricCode(0, 0, 0, 8, 8, 0, c.x, c.y), swapped);
    }
    EXPECT_EQ(BarycentricCode(0, 0, 4, 4, 8, 8, 2, 2), 0u); // no area
}

TEST(MeanValueWeights, ReproduceThePointFromTheOutlineAndAFreePointWeighsNothing)
{
    const struct {
        std::size_t n;
        double tolerance; // pixels, on a circle of radius 50
    } cases[] = {{16, 1e-3}, {64, 2.0}, {1024, 0.5}}; // from 64 points on, far stretches are sampled
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<MeshPoint> circle;
        for (std::size_t i = 0; i < c.n; ++i) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(c.n);
            circle.emplace_back(100.0 + 50.0 * std::cos(angle), 100.0 + 50.0 * std::sin(angle));
        }
        for (const auto& [x, y] : {std::pair{100.0, 100.0}, {120.0, 90.0}, {70.0, 130.0}, {140.0, 100.0}}) {
            std::vector<MEAN_VALUE_WEIGHT> weights;
            const float sum = MeanValueWeights(circle, x, y, weights);
            ASSERT_GT(sum, 0.0f);
            double mx = 0.0, my = 0.0, total = 0.0;
            for (const MEAN_VALUE_WEIGHT& w : weights) {
                mx += w.weight * w.vertex->x;
                my += w.weight * w.vertex->y;
                total += w.weight;
            }
            EXPECT_NEAR(total, sum, 1e-3 * sum);
            EXPECT_NEAR(mx / total, x, c.tolerance);
            EXPECT_NEAR(my / total, y, c.tolerance);
            if (c.n >= 1024) {
                EXPECT_LT(weights.size(), c.n / 2) << "far stretches are sampled sparsely";
            }
        }
    }
    std::vector<MeshPoint> single;
    single.emplace_back(3.0, 4.0);
    std::vector<MEAN_VALUE_WEIGHT> weights;
    EXPECT_EQ(MeanValueWeights(single, 0.0, 0.0, weights), 0.0f);
    ASSERT_EQ(weights.size(), 1u);
    EXPECT_EQ(weights[0].weight, 0.0f);
    EXPECT_EQ(MeanValueWeights({}, 0.0, 0.0, weights), 0.0f);
    EXPECT_EQ(weights.size(), 1u);
}

} // namespace
