// The healing mesh's own vertex and triangle types: the constrained triangulation of an area's
// outlines is copied into these, refined in place and read by the healing passes.
//
// Triangles are counter-clockwise in the mathematical sense ((P1 - P0) x (P2 - P0) > 0 with x
// to the right and y downwards); edge i is the edge opposite point i, from P(i+1) to P(i+2),
// and neighbour i lies across it. Constrained edges are outline edges: the area lies on one
// side of them only, so they have no neighbour in a finished mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ImageProcess {

// The photo's value at a mesh vertex for one healing pass: blue, green and red as 32-bit
// floats (a scaled sample, or a source-to-patch ratio) and the sample's 16-bit luma.
struct HEAL_SAMPLE {
    float value[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t luma = 0;
};

// A vertex in image coordinates with the sample record of the current pass. A vertex frees
// its record only when it owns it.
struct MeshPoint {
    MeshPoint(double x, double y) : x(x), y(y) {}
    ~MeshPoint() { SetSample(nullptr, false); }
    MeshPoint(const MeshPoint&) = delete;
    MeshPoint& operator=(const MeshPoint&) = delete;
    MeshPoint(MeshPoint&& other) noexcept : x(other.x), y(other.y), sample(other.sample), ownsSample(other.ownsSample)
    {
        other.sample = nullptr;
        other.ownsSample = false;
    }

    // Points the vertex at `record`, freeing the record it owned before.
    void SetSample(HEAL_SAMPLE* record, bool owns)
    {
        if (ownsSample && sample != record)
            delete sample;
        sample = record;
        ownsSample = owns;
    }

    double x;
    double y;
    HEAL_SAMPLE* sample = nullptr;
    bool ownsSample = false;
};

struct MeshTriangle {
    MeshTriangle(MeshPoint* p0, MeshPoint* p1, MeshPoint* p2) : points{p0, p1, p2} {}

    // The index of the edge running between a and b (either way), or -1.
    int EdgeIndex(const MeshPoint* a, const MeshPoint* b) const;
    // The index of the neighbour slot that holds `triangle`, or -1.
    int NeighborIndex(const MeshTriangle* triangle) const;
    // Links the two triangles across the edge they share; nothing when they share none.
    void MarkNeighbor(MeshTriangle& other);
    // Detaches the triangle from all its neighbours (both directions).
    void Clear();

    MeshPoint* points[3];
    MeshTriangle* neighbors[3] = {nullptr, nullptr, nullptr};
    bool constrained[3] = {false, false, false};
    bool delaunay[3] = {false, false, false};
    bool interior = false;
    bool removed = false; // marked for freeing by the refinement
};

// A triangulation: every triangle it made, in creation order (it owns them), and the mesh
// itself, the triangles inside the area in the order of that list.
struct MeshTriangulation {
    std::vector<std::unique_ptr<MeshTriangle>> all;
    std::vector<MeshTriangle*> triangles;
};

} // namespace ImageProcess
