#include "face/mesh_triangulation.h"

#include <cstddef>
#include <deque>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

namespace ImageProcess {
namespace {

struct FaceInfo {
    int nesting = -1;      // outlines crossed from the unbounded outside
    std::size_t index = 0; // the copy's place in the triangle list
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// The library leaves a plain pointer as info uninitialised; this one starts empty.
struct VertexInfo {
    MeshPoint* point = nullptr;
};

using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
using FaceBaseInfo = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceBaseInfo>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Outlines that cross throw; outlines that touch or overlap are split at the shared points.
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure,
                                                       CGAL::No_constraint_intersection_requiring_constructions_tag>;
using FaceHandle = CDT::Face_handle;
using VertexHandle = CDT::Vertex_handle;

VertexHandle InsertPoint(CDT& cdt, MeshPoint& point, FaceHandle hint)
{
    // A position met before keeps its first point.
    VertexHandle vertex = cdt.insert(CDT::Point(point.x, point.y), hint);
    if (vertex->info().point == nullptr)
        vertex->info().point = &point;
    return vertex;
}

void InsertPolygon(CDT& cdt, std::vector<MeshPoint>& polygon)
{
    std::vector<VertexHandle> vertices;
    vertices.reserve(polygon.size());
    FaceHandle hint;
    for (MeshPoint& point : polygon) {
        vertices.push_back(InsertPoint(cdt, point, hint));
        hint = vertices.back()->face();
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const VertexHandle a = vertices[i];
        const VertexHandle b = vertices[(i + 1) % vertices.size()];
        if (a != b)
            cdt.insert_constraint(a, b);
    }
}

// Floods the faces reachable from `start` without crossing a constrained edge with `level`,
// queueing the constrained edges met for the next level.
void FloodLevel(FaceHandle start, int level, std::deque<CDT::Edge>& border)
{
    std::deque<FaceHandle> queue{start};
    while (!queue.empty()) {
        const FaceHandle face = queue.front();
        queue.pop_front();
        if (face->info().nesting != -1)
            continue;
        face->info().nesting = level;
        for (int i = 0; i < 3; ++i) {
            const FaceHandle next = face->neighbor(i);
            if (next->info().nesting != -1)
                continue;
            if (face->is_constrained(i))
                border.emplace_back(face, i);
            else
                queue.push_back(next);
        }
    }
}

void MarkNesting(CDT& cdt)
{
    std::deque<CDT::Edge> border;
    FloodLevel(cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        const CDT::Edge edge = border.front();
        border.pop_front();
        const FaceHandle next = edge.first->neighbor(edge.second);
        if (next->info().nesting == -1)
            FloodLevel(next, edge.first->info().nesting + 1, border);
    }
}

} // namespace

std::unique_ptr<MeshTriangulation> TriangulateOutline(std::vector<MeshPoint>& outer,
                                                      std::vector<std::vector<MeshPoint>>& holes)
{
    try {
        CDT cdt;
        InsertPolygon(cdt, outer);
        for (std::vector<MeshPoint>& hole : holes) {
            if (hole.size() == 1)
                InsertPoint(cdt, hole.front(), FaceHandle());
            else
                InsertPolygon(cdt, hole);
        }
        if (cdt.dimension() < 2)
            return nullptr;
        MarkNesting(cdt);

        auto mesh = std::make_unique<MeshTriangulation>();
        mesh->all.reserve(cdt.number_of_faces());
        for (const FaceHandle face : cdt.finite_face_handles()) {
            MeshPoint* p0 = face->vertex(0)->info().point;
            MeshPoint* p1 = face->vertex(1)->info().point;
            MeshPoint* p2 = face->vertex(2)->info().point;
            if (p0 == nullptr || p1 == nullptr || p2 == nullptr)
                return nullptr;
            face->info().index = mesh->all.size();
            auto triangle = std::make_unique<MeshTriangle>(p0, p1, p2);
            triangle->interior = face->info().nesting % 2 == 1;
            for (int i = 0; i < 3; ++i)
                triangle->constrained[i] = face->is_constrained(i);
            mesh->all.push_back(std::move(triangle));
        }
        for (const FaceHandle face : cdt.finite_face_handles()) {
            MeshTriangle& triangle = *mesh->all[face->info().index];
            for (int i = 0; i < 3; ++i) {
                const FaceHandle next = face->neighbor(i);
                if (!cdt.is_infinite(next))
                    triangle.neighbors[i] = mesh->all[next->info().index].get();
            }
        }
        for (const auto& triangle : mesh->all)
            if (triangle->interior)
                mesh->triangles.push_back(triangle.get());
        if (mesh->triangles.empty())
            return nullptr;
        return mesh;
    } catch (...) {
        // Crossing outlines, a precondition the library found broken, or no memory.
        return nullptr;
    }
}

} // namespace ImageProcess
