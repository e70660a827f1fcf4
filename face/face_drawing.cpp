#include "face/face_drawing.h"

#include <memory>
#include <utility>

#include "foundation/diagnostics.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/region_drawing.h"

namespace facedraw {

namespace {

void Report(const char* source, HRESULT hr, const char* step)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
}

} // namespace

bool FillPathIntoRegion(const char* source, CSelectedRegion& region, const PathBuilder& build,
                        const char* createStep, const char* openStep)
{
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    HRESULT hr = factory ? factory->CreatePathGeometry(geometry) : E_FAIL;
    if (Failed(hr)) {
        Report(source, hr, createStep);
        return false;
    }
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    hr = geometry->Open(sink);
    if (Failed(hr)) {
        Report(source, hr, openStep);
        return false;
    }
    build(*sink);
    if (Failed(sink->Close()))
        return false;
    CSelectedRegion drawn;
    if (!ImageProcess::CreateRegionFromPath(drawn, *geometry))
        return false;
    region = std::move(drawn);
    return true;
}

void SumHalves(CSelectedRegion& target, CSelectedRegion& left, CSelectedRegion& right)
{
    if (left.IsValid() && right.IsValid()) {
        const CSelectedRegion* both[2] = {&left, &right};
        target.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM);
    } else if (left.IsValid()) {
        target = std::move(left);
    } else if (right.IsValid()) {
        target = std::move(right);
    } else {
        target.Clear();
    }
    left.Clear();
    right.Clear();
}

std::vector<platform::gfx::PointF> PixelCentres(const LandmarkPoint* points, int count)
{
    std::vector<platform::gfx::PointF> centres(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        centres[i] = {static_cast<float>(points[i].x) + 0.5f, static_cast<float>(points[i].y) + 0.5f};
    return centres;
}

std::vector<POINT> ToPoints(const LandmarkPoint* points, int count)
{
    std::vector<POINT> out(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        out[i] = {points[i].x, points[i].y};
    return out;
}

} // namespace facedraw
