#include "face/mesh_refinement.h"

#include <algorithm>
#include <cmath>

namespace ImageProcess {
namespace {

// Tolerances of the side, encroachment and circle tests, in squared pixels.
constexpr double kSideTolerance = 1e-12;
constexpr double kCircleTolerance = 1e-12;
// A new triangle must be counter-clockwise by more than this share of its two long sides.
constexpr double kFoldTolerance = 1e-12;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double SquaredDistance(const MeshPoint& a, const MeshPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return dx * dx + dy * dy;
}

double ShortestSquaredEdge(const MeshTriangle& t)
{
    return std::min({SquaredDistance(*t.points[0], *t.points[1]), SquaredDistance(*t.points[1], *t.points[2]),
                     SquaredDistance(*t.points[2], *t.points[0])});
}

bool OnInnerSide(const MeshTriangle& t, int i, double x, double y)
{
    const MeshPoint& a = *t.points[(i + 1) % 3];
    const MeshPoint& b = *t.points[(i + 2) % 3];
    return Cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) >= -kSideTolerance;
}

bool Inside(const MeshTriangle& t, double x, double y)
{
    return OnInnerSide(t, 0, x, y) && OnInnerSide(t, 1, x, y) && OnInnerSide(t, 2, x, y);
}

// Q lies within the diametral circle of the edge (a, b).
bool Encroaches(const MeshPoint& a, const MeshPoint& b, double qx, double qy)
{
    const double mx = (a.x + b.x) / 2.0 - qx;
    const double my = (a.y + b.y) / 2.0 - qy;
    return SquaredDistance(a, b) / 4.0 - kSideTolerance >= mx * mx + my * my;
}

// X lies inside the circumcircle of N: inside N itself, or beyond exactly one edge (a, b)
// where the angles at X and at the opposite corner c add up to more than half a turn (told
// from their cosines without square roots).
bool InCircumcircle(const MeshTriangle& n, double x, double y)
{
    int outsideEdge = -1;
    int outsideCount = 0;
    for (int i = 0; i < 3; ++i)
        if (!OnInnerSide(n, i, x, y)) {
            outsideEdge = i;
            ++outsideCount;
        }
    if (outsideCount == 0)
        return true;
    if (outsideCount > 1)
        return false;
    const MeshPoint& c = *n.points[outsideEdge];
    const MeshPoint& a = *n.points[(outsideEdge + 1) % 3];
    const MeshPoint& b = *n.points[(outsideEdge + 2) % 3];
    const double d = (a.x - c.x) * (b.x - c.x) + (a.y - c.y) * (b.y - c.y);
    const double e = (a.x - x) * (b.x - x) + (a.y - y) * (b.y - y);
    const double ax = (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    const double bx = (b.x - x) * (b.x - x) + (b.y - y) * (b.y - y);
    const double g = ax * bx * d * d;
    const double f = SquaredDistance(a, c) * SquaredDistance(b, c) * e * e;
    if (d >= 0.0 && e < 0.0)
        return g <= f - kCircleTolerance;
    if (d < 0.0 && e >= 0.0)
        return g >= f + kCircleTolerance;
    return d < 0.0 && e < 0.0;
}

} // namespace

bool Circumcentre(const MeshPoint& p0, const MeshPoint& p1, const MeshPoint& p2, double& x, double& y)
{
    // Relative to p0, which keeps the products small.
    const double bx = p1.x - p0.x;
    const double by = p1.y - p0.y;
    const double cx = p2.x - p0.x;
    const double cy = p2.y - p0.y;
    const double d = 2.0 * Cross(bx, by, cx, cy);
    if (d == 0.0)
        return false;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy))
        return false;
    x = p0.x + ux;
    y = p0.y + uy;
    return true;
}

bool IsSkinny(const MeshTriangle& triangle)
{
    double cx = 0.0, cy = 0.0;
    if (!Circumcentre(*triangle.points[0], *triangle.points[1], *triangle.points[2], cx, cy))
        return false;
    const double shortest = ShortestSquaredEdge(triangle);
    if (shortest <= 0.0)
        return false;
    const double dx = cx - triangle.points[0]->x;
    const double dy = cy - triangle.points[0]->y;
    return (dx * dx + dy * dy) / shortest >= 2.0;
}

CDT_Refiner::CDT_Refiner(MeshTriangulation& triangulation, std::deque<MeshPoint>& insertedVertices,
                         std::size_t outlineVertexCount)
    : triangulation_(triangulation), inserted_(insertedVertices),
      cap_(kInsertionsPerOutlineVertex * outlineVertexCount + kMinInsertionCap)
{
    for (const auto& triangle : triangulation_.all)
        if (!triangle->interior) {
            triangle->Clear();
            triangle->removed = true;
        }
    FreeRemoved();
}

CDT_Refiner::~CDT_Refiner() = default;

void CDT_Refiner::Refine()
{
    SplitEncroachedEdges();
    RefineSkinnyTriangles();
    triangulation_.triangles.clear();
    triangulation_.triangles.reserve(triangulation_.all.size());
    for (const auto& triangle : triangulation_.all)
        triangulation_.triangles.push_back(triangle.get());
}

void CDT_Refiner::SplitEncroachedEdges()
{
    constexpr double kMinSquared = kMinEdgeLength * kMinEdgeLength;
    // The list grows as edges are split; the new triangles are checked in their turn.
    for (std::size_t index = 0; index < triangulation_.all.size(); ++index) {
        MeshTriangle* triangle = triangulation_.all[index].get();
        if (triangle->removed)
            continue;
        for (int i = 0; i < 3; ++i) {
            MeshPoint* a = triangle->points[(i + 1) % 3];
            MeshPoint* b = triangle->points[(i + 2) % 3];
            if (!triangle->constrained[i] || !Encroaches(*a, *b, triangle->points[i]->x, triangle->points[i]->y) ||
                SquaredDistance(*a, *b) < kMinSquared)
                continue;
            if (CapReached()) {
                ++stats_.capSkipped;
                continue;
            }
            if (SplitEdge(triangle, a, b))
                break;
        }
    }
    FreeRemoved();
}

void CDT_Refiner::RefineSkinnyTriangles()
{
    constexpr double kMinSquared = kMinEdgeLength * kMinEdgeLength;
    for (std::size_t index = 0; index < triangulation_.all.size(); ++index) {
        MeshTriangle* triangle = triangulation_.all[index].get();
        if (triangle->removed || !IsSkinny(*triangle))
            continue;
        if (ShortestSquaredEdge(*triangle) < kMinSquared) {
            ++stats_.shortSkipped;
            continue;
        }
        double cx = 0.0, cy = 0.0;
        Circumcentre(*triangle->points[0], *triangle->points[1], *triangle->points[2], cx, cy);
        // Each round inserts one vertex, so the cap ends the loop.
        for (;;) {
            if (CapReached()) {
                ++stats_.capSkipped;
                break;
            }
            MeshTriangle* holder = Locate(cx, cy, triangle);
            if (holder == nullptr) {
                ++stats_.unlocated;
                break;
            }
            MeshPoint* centre = NewPoint(cx, cy);
            if (!Insert(centre, holder, nullptr, nullptr)) {
                inserted_.pop_back();
                ++stats_.rejected;
                break;
            }
            const auto encroached = std::find_if(boundary_.begin(), boundary_.end(), [cx, cy](const BoundaryEdge& e) {
                return e.constrained && Encroaches(*e.start, *e.end, cx, cy);
            });
            if (encroached == boundary_.end()) {
                Commit();
                ++stats_.inserted;
                break;
            }
            const BoundaryEdge edge = *encroached;
            Undo();
            inserted_.pop_back();
            if (SquaredDistance(*edge.start, *edge.end) < kMinSquared) {
                ++stats_.shortSkipped;
                break;
            }
            if (!SplitEdge(edge.cavityTriangle, edge.start, edge.end) || triangle->removed)
                break;
        }
    }
    FreeRemoved();
}

bool CDT_Refiner::SplitEdge(MeshTriangle* triangle, MeshPoint* a, MeshPoint* b)
{
    MeshPoint* midpoint = NewPoint((a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
    if (!Insert(midpoint, triangle, a, b)) {
        inserted_.pop_back();
        ++stats_.rejected;
        return false;
    }
    Commit();
    ++stats_.inserted;
    ++stats_.splits;
    return true;
}

bool CDT_Refiner::Insert(MeshPoint* point, MeshTriangle* start, const MeshPoint* splitA, const MeshPoint* splitB)
{
    FindCavity(*point, start);
    bool folded = false;
    created_.reserve(boundary_.size());
    for (const BoundaryEdge& edge : boundary_) {
        auto triangle = std::make_unique<MeshTriangle>(point, edge.start, edge.end);
        triangle->constrained[0] = edge.constrained;
        const bool onSplitEdge = splitA != nullptr && ((edge.start == splitA && edge.end == splitB) ||
                                                       (edge.start == splitB && edge.end == splitA));
        if (onSplitEdge) {
            // (midpoint, a, b) has no area.
            triangle->removed = true;
        } else {
            // The two halves of a split outline edge stay outline edges.
            if (splitA != nullptr && (edge.end == splitA || edge.end == splitB))
                triangle->constrained[1] = true;
            if (splitA != nullptr && (edge.start == splitA || edge.start == splitB))
                triangle->constrained[2] = true;
            const double sx = edge.start->x - point->x, sy = edge.start->y - point->y;
            const double ex = edge.end->x - point->x, ey = edge.end->y - point->y;
            if (!(Cross(sx, sy, ex, ey) > kFoldTolerance * (sx * sx + sy * sy + ex * ex + ey * ey)))
                folded = true;
        }
        created_.push_back(std::move(triangle));
    }
    if (folded || boundary_.size() < 3) {
        Undo();
        return false;
    }
    return true;
}

void CDT_Refiner::FindCavity(const MeshPoint& point, MeshTriangle* start)
{
    boundary_.clear();
    cavity_.clear();
    created_.clear();
    start->removed = true;
    cavity_.push_back(start);

    // Depth first, each triangle's edges counter-clockwise from the one after the edge it was
    // entered by, so the boundary comes out as one counter-clockwise walk around the cavity.
    struct Frame {
        MeshTriangle* triangle;
        int edges[3];
        int count;
        int next;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{start, {0, 1, 2}, 3, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.count) {
            stack.pop_back();
            continue;
        }
        const int i = frame.edges[frame.next++];
        MeshTriangle* triangle = frame.triangle;
        MeshTriangle* neighbor = triangle->neighbors[i];
        MeshPoint* a = triangle->points[(i + 1) % 3];
        MeshPoint* b = triangle->points[(i + 2) % 3];
        if (triangle->constrained[i] || neighbor == nullptr) {
            boundary_.push_back(BoundaryEdge{a, b, triangle->constrained[i], nullptr, triangle});
            continue;
        }
        if (neighbor->removed)
            continue;
        const int shared = neighbor->EdgeIndex(a, b);
        if (shared >= 0 && InCircumcircle(*neighbor, point.x, point.y)) {
            neighbor->removed = true;
            cavity_.push_back(neighbor);
            stack.push_back(Frame{neighbor, {(shared + 1) % 3, (shared + 2) % 3, 0}, 2, 0});
        } else {
            boundary_.push_back(BoundaryEdge{a, b, false, neighbor, triangle});
        }
    }
}

void CDT_Refiner::Commit()
{
    for (MeshTriangle* triangle : cavity_)
        triangle->Clear();
    const std::size_t n = created_.size();
    for (std::size_t k = 0; k < n; ++k) {
        MeshTriangle& triangle = *created_[k];
        if (triangle.removed)
            continue;
        MeshTriangle& before = *created_[(k + n - 1) % n];
        if (!before.removed)
            triangle.MarkNeighbor(before);
        if (boundary_[k].outside != nullptr)
            triangle.MarkNeighbor(*boundary_[k].outside);
    }
    for (auto& triangle : created_)
        triangulation_.all.push_back(std::move(triangle));
    created_.clear();
    boundary_.clear();
    cavity_.clear();
}

void CDT_Refiner::Undo()
{
    for (MeshTriangle* triangle : cavity_)
        triangle->removed = false;
    created_.clear();
    boundary_.clear();
    cavity_.clear();
}

MeshTriangle* CDT_Refiner::Locate(double x, double y, MeshTriangle* from) const
{
    // A walk that meets a cycle (possible where the mesh is not Delaunay) gives up.
    const std::size_t maxSteps = triangulation_.all.size() + 1;
    MeshTriangle* triangle = from;
    for (std::size_t step = 0; step < maxSteps && triangle != nullptr; ++step) {
        if (Inside(*triangle, x, y))
            return triangle;
        MeshTriangle* next = nullptr;
        for (int i = 0; i < 3 && next == nullptr; ++i)
            if (!OnInnerSide(*triangle, i, x, y))
                next = triangle->neighbors[i];
        triangle = next;
    }
    return nullptr;
}

MeshPoint* CDT_Refiner::NewPoint(double x, double y) { return &inserted_.emplace_back(x, y); }

void CDT_Refiner::FreeRemoved()
{
    auto& all = triangulation_.all;
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& triangle) { return triangle->removed; }),
              all.end());
}

} // namespace ImageProcess
