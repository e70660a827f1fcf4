// Refinement of a healing mesh into well-shaped triangles, so the healing membrane is
// interpolated smoothly inside the area: outline edges that a triangle's own corner encroaches
// are split at their midpoints, then the circumcentres of skinny triangles (circumradius at
// least √2 times the shortest edge) are inserted by the Bowyer–Watson cavity method, an
// outline edge being split instead wherever a circumcentre would encroach it.
//
// The refinement always stops: the insertions per outline are capped, and triangles whose
// shortest edge is already below a fraction of a pixel are left as they are. Those guards, a
// circumcentre the walk cannot reach and an insertion that would fold a triangle over leave a
// triangle skinny; the statistics count them.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "face/mesh_types.h"

namespace ImageProcess {

class CDT_Refiner {
public:
    // At most this many insertions per outline vertex, plus kMinInsertionCap for small
    // outlines: the graded mesh of a traced area needs fewer than one inserted vertex per
    // outline vertex, so only corners sharper than the refinement can resolve reach the cap.
    static constexpr std::size_t kInsertionsPerOutlineVertex = 8;
    static constexpr std::size_t kMinInsertionCap = 64;
    // A triangle whose shortest edge is below this (pixels) is not refined further, and no edge
    // shorter than it is split: the pixel map ties each pixel to one triangle, so smaller
    // triangles only cost time.
    static constexpr double kMinEdgeLength = 0.25;

    struct Stats {
        std::size_t inserted = 0;       // vertices added, outline midpoints included
        std::size_t splits = 0;         // outline edges split
        std::size_t shortSkipped = 0;   // skinny triangles below the minimum edge length
        std::size_t capSkipped = 0;     // skinny triangles or encroached edges met after the cap
        std::size_t unlocated = 0;      // circumcentres the walk could not reach
        std::size_t rejected = 0;       // insertions that would have folded a triangle
    };

    // Frees every triangle of the triangulation not marked interior. New vertices are appended
    // to `insertedVertices`; `outlineVertexCount` sizes the insertion cap.
    CDT_Refiner(MeshTriangulation& triangulation, std::deque<MeshPoint>& insertedVertices,
                std::size_t outlineVertexCount);
    CDT_Refiner(const CDT_Refiner&) = delete;
    CDT_Refiner& operator=(const CDT_Refiner&) = delete;
    ~CDT_Refiner();

    // Both phases; afterwards the triangulation's mesh is its whole triangle list in order.
    void Refine();
    const Stats& GetStats() const { return stats_; }

private:
    struct BoundaryEdge {
        MeshPoint* start;
        MeshPoint* end;
        bool constrained;
        MeshTriangle* outside;       // across the edge; none for an outline edge
        MeshTriangle* cavityTriangle; // the removed triangle the edge belonged to
    };

    void SplitEncroachedEdges();
    void RefineSkinnyTriangles();
    // Inserts and commits the midpoint of the outline edge (a, b) of `triangle`.
    bool SplitEdge(MeshTriangle* triangle, MeshPoint* a, MeshPoint* b);
    // A tentative insertion of `point` from `start`, the triangle holding it; with a split
    // edge (a, b) the point is that edge's midpoint. False, with nothing changed, when a new
    // triangle would not be counter-clockwise.
    bool Insert(MeshPoint* point, MeshTriangle* start, const MeshPoint* splitA, const MeshPoint* splitB);
    void Commit();
    void Undo();
    void FindCavity(const MeshPoint& point, MeshTriangle* start);
    MeshTriangle* Locate(double x, double y, MeshTriangle* from) const;
    MeshPoint* NewPoint(double x, double y);
    bool CapReached() const { return stats_.inserted >= cap_; }
    void FreeRemoved();

    MeshTriangulation& triangulation_;
    std::deque<MeshPoint>& inserted_;
    std::size_t cap_;
    Stats stats_;

    // The insertion under way.
    std::vector<BoundaryEdge> boundary_;
    std::vector<MeshTriangle*> cavity_;
    std::vector<std::unique_ptr<MeshTriangle>> created_;
};

// Geometry the refinement and its tests share.
// The circumcentre of the triangle; false for collinear points.
bool Circumcentre(const MeshPoint& p0, const MeshPoint& p1, const MeshPoint& p2, double& x, double& y);
// Circumradius over shortest edge is at least √2.
bool IsSkinny(const MeshTriangle& triangle);

} // namespace ImageProcess
