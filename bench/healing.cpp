// Preparing the healing mesh of an eye-bag-sized area (a 300 × 150 ellipse) against CGAL's
// own Delaunay mesher refining the same outline to the same quality bound (circumradius over
// shortest edge below √2, CGAL's shape bound 1/8). Ours also computes the mean-value weights
// and the pixel map; "MeshOnly" is the triangulation and refinement alone.
#include <deque>
#include <list>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include "face/healing_mesh.h"
#include "face/mesh_refinement.h"
#include "face/mesh_triangulation.h"
#include "foundation/region_contours.h"
#include "yardstick.h"

namespace {

constexpr int kWidth = 304, kHeight = 154;

const CSelectedRegion& EyeBagArea()
{
    static const CSelectedRegion region = [] {
        CSelectedRegion r;
        r.Create(100, 200, kWidth, kHeight, 0);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(r.mask.GetData() + static_cast<std::size_t>(y) * r.mask.stride);
            for (int x = 0; x < kWidth; ++x) {
                const double dx = (x - kWidth / 2.0) / 150.0, dy = (y - kHeight / 2.0) / 75.0;
                row[x] = dx * dx + dy * dy <= 1.0 ? 65535 : 0;
            }
        }
        return r;
    }();
    return region;
}

const REGION_CONTOUR& Outline()
{
    static const REGION_CONTOUR outline = [] {
        std::list<REGION_CONTOUR> contours;
        GetContours(EyeBagArea(), contours);
        return contours.front();
    }();
    return outline;
}

void PrepareHealingDataOurs(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = ImageProcess::PrepareHealingData(&EyeBagArea());
        if (data == nullptr || data->items.empty())
            state.SkipWithError("no mesh");
        benchmark::DoNotOptimize(data);
    }
}

void MeshOnlyOurs(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<ImageProcess::MeshPoint> outer;
        for (const ContourPoint& p : Outline().outline)
            outer.emplace_back(p.x, p.y);
        std::vector<std::vector<ImageProcess::MeshPoint>> holes;
        auto mesh = ImageProcess::TriangulateOutline(outer, holes);
        std::deque<ImageProcess::MeshPoint> inserted;
        ImageProcess::CDT_Refiner refiner(*mesh, inserted, outer.size());
        refiner.Refine();
        benchmark::DoNotOptimize(mesh->triangles.size());
    }
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using DataStructure = CGAL::Triangulation_data_structure_2<CGAL::Delaunay_mesh_vertex_base_2<Kernel>,
                                                           CGAL::Delaunay_mesh_face_base_2<Kernel>>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure>;

void MeshCGAL(benchmark::State& state)
{
    for (auto _ : state) {
        CDT cdt;
        const std::vector<ContourPoint>& outline = Outline().outline;
        std::vector<CDT::Vertex_handle> vertices;
        for (const ContourPoint& p : outline)
            vertices.push_back(cdt.insert(CDT::Point(p.x, p.y)));
        for (std::size_t i = 0; i < vertices.size(); ++i)
            cdt.insert_constraint(vertices[i], vertices[(i + 1) % vertices.size()]);
        CGAL::refine_Delaunay_mesh_2(cdt, CGAL::Delaunay_mesh_criteria_2<CDT>(0.125));
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
}
void PrepareHealingDataCGAL(benchmark::State& state) { MeshCGAL(state); }
void MeshOnlyCGAL(benchmark::State& state) { MeshCGAL(state); }

BENCHMARK(PrepareHealingDataOurs)->Apply(yardstick::Configure);
BENCHMARK(PrepareHealingDataCGAL)->Apply(yardstick::Configure);
BENCHMARK(MeshOnlyOurs)->Apply(yardstick::Configure);
BENCHMARK(MeshOnlyCGAL)->Apply(yardstick::Configure);

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv, "CGAL"); }
