// Healing fills an area of the photo with a smooth membrane that takes its colours from the
// area's border. This unit prepares the geometry once per area: the outlines of the area's
// mask are triangulated and refined, every inserted (interior) vertex gets mean-value weights
// over the outline vertices, and every pixel of the area is tied to the triangle covering it
// with its barycentric weights, so each healing pass is a table look-up per pixel.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "face/mesh_types.h"

class CSelectedRegion;

namespace ImageProcess {

// One outline vertex and its weight in an inserted vertex's average.
struct MEAN_VALUE_WEIGHT {
    const MeshPoint* vertex;
    float weight;
};

// The mesh of one outline of the area.
struct HEALING_DATA_ITEM {
    HEALING_DATA_ITEM() = default;
    HEALING_DATA_ITEM(const HEALING_DATA_ITEM&) = delete;
    HEALING_DATA_ITEM& operator=(const HEALING_DATA_ITEM&) = delete;

    // Frees the triangulation and every vertex and weight of a former build.
    void Clear();

    std::vector<MeshPoint> outerVertices;             // the outer polygon, in outline order
    std::vector<std::vector<MeshPoint>> holeVertices; // one polygon per hole; one point: a free vertex
    std::deque<MeshPoint> insertedVertices;           // added by the refinement, in order
    std::uint64_t vertexCount = 0;                    // all of the above
    std::unique_ptr<MeshTriangulation> triangulation;
    // Per inserted vertex: weights over the outer polygon, then over each hole, and their sum.
    std::vector<std::vector<MEAN_VALUE_WEIGHT>> vertexWeights;
    std::vector<float> weightSums;
};

// One pixel of the area's mask: the triangle covering it (none outside the mesh) and its
// packed barycentric weights.
struct HEALING_PIXEL {
    const MeshTriangle* triangle = nullptr;
    std::uint32_t code = 0;
};

struct LUMA_RANGE {
    std::int32_t lowest = 65535;
    std::int32_t highest = 0;
};

// A region's healing mesh. Read-only once prepared, except the samples and luma ranges that
// every healing pass rewrites. The region must outlive it and stay unchanged.
class HEALING_DATA {
public:
    HEALING_DATA() = default;
    HEALING_DATA(const HEALING_DATA&) = delete;
    HEALING_DATA& operator=(const HEALING_DATA&) = delete;
    virtual ~HEALING_DATA() = default;

    std::list<HEALING_DATA_ITEM> items; // one per outline that triangulated, in tracing order
    const CSelectedRegion* region = nullptr;
    std::uint64_t reserved[2] = {0, 0};
    std::vector<HEAL_SAMPLE> samples;       // one per mesh vertex of all items
    std::vector<HEALING_PIXEL> pixelMap;    // one per mask pixel, row by row
    std::vector<LUMA_RANGE> lumaRanges;     // one per item, filled by HealImage
};

// The healing mesh of the region's area; null for an invalid region or one without any
// non-zero pixel. An outline that cannot be triangulated is left out (the data may then hold
// no item, which the healing pass refuses). `unused` is not read.
std::unique_ptr<HEALING_DATA> PrepareHealingData(const CSelectedRegion* region, const void* unused = nullptr);

// The packed barycentric weights of (x, y) in the triangle p0, p1, p2 (either orientation):
// bits 0-9, 10-19 and 20-29 hold 512 × the share of p0, p1 and p2, rounded to nearest (ties
// to even). 0 when the point lies outside (beyond an edge by more than 1e-6 in area) or the
// triangle has no area.
std::uint32_t BarycentricCode(double x0, double y0, double x1, double y1, double x2, double y2, double x, double y);

// Appends the mean-value weights of (x, y) over the polygon, sampled hierarchically (far
// stretches of the outline are represented by every 2^k-th point), and returns their sum.
float MeanValueWeights(const std::vector<MeshPoint>& polygon, double x, double y,
                       std::vector<MEAN_VALUE_WEIGHT>& weights);

} // namespace ImageProcess
