#include "tests/nivra_fixture/nivra_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "face/face_detect_types.h"
#include "foundation/image_data_info.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
NIVRA_FIXTURE_CALLS FreshCalls()
{
    NIVRA_FIXTURE_CALLS calls{};
    std::strncpy(calls.variant, NIVRA_FIXTURE_VARIANT, sizeof calls.variant - 1);
    return calls;
}

NIVRA_FIXTURE_CALLS g_calls = FreshCalls();

void NoteImage(const CImageDataInfo* image)
{
    if (image == nullptr)
        return;
    g_calls.width = image->width;
    g_calls.height = image->height;
    g_calls.channels = image->channels;
    g_calls.bytesPerChannel = image->bytesPerChannel;
    g_calls.stride = image->stride;
    g_calls.firstPixel = image->buffer.size() > 0 ? image->buffer.data()[0] : 0;
}

std::vector<FACE_DETECT_RESULT> ReadFaces()
{
    std::vector<FACE_DETECT_RESULT> faces;
    const char* path = std::getenv("NIVRA_FIXTURE_FACES");
    if (path == nullptr)
        return faces;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind;
        FACE_DETECT_RESULT face;
        if (!(words >> kind >> face.left >> face.top >> face.right >> face.bottom >> face.angle >> face.size) ||
            kind != "face")
            continue;
        LandmarkPoint p;
        while (words >> p.x >> p.y)
            face.points.push_back(p);
        faces.push_back(face);
    }
    return faces;
}

[[maybe_unused]] std::int32_t Detect(const CImageDataInfo* grey, std::vector<FACE_DETECT_RESULT>* results, bool withLandmarks)
{
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_calls.detectCalls;
    NoteImage(grey);
    *results = ReadFaces();
    if (!withLandmarks)
        for (FACE_DETECT_RESULT& face : *results)
            face.points.clear();
    return static_cast<std::int32_t>(results->size());
}

[[maybe_unused]] bool FitLandmarks(const CImageDataInfo* grey, FACE_DETECT_RESULT* request)
{
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_calls.fitCalls;
    NoteImage(grey);
    g_calls.left = request->left;
    g_calls.top = request->top;
    g_calls.right = request->right;
    g_calls.bottom = request->bottom;
    g_calls.angle = request->angle;
    g_calls.size = request->size;
    g_calls.flag = request->flag;
    const char* fit = std::getenv("NIVRA_FIXTURE_FIT");
    if (fit != nullptr && std::strcmp(fit, "fail") == 0) {
        request->points.assign(5, LandmarkPoint{-1, -1});
        request->flag = 9;
        return false;
    }
    const std::vector<FACE_DETECT_RESULT> faces = ReadFaces();
    if (faces.empty())
        return false;
    const FACE_DETECT_RESULT& model = faces.front();
    const double kx = double(request->right - request->left) / double(model.right - model.left);
    const double ky = double(request->bottom - request->top) / double(model.bottom - model.top);
    request->points.clear();
    for (const LandmarkPoint& p : model.points)
        request->points.push_back({static_cast<std::int32_t>(request->left + (p.x - model.left) * kx),
                                   static_cast<std::int32_t>(request->top + (p.y - model.top) * ky)});
    request->flag = 7;
    return true;
}

} // namespace

EXPORT void NivraFixtureCalls(NIVRA_FIXTURE_CALLS* out)
{
    std::lock_guard<std::mutex> hold(g_lock);
    *out = g_calls;
}

EXPORT void NivraFixtureReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls = FreshCalls();
}

#ifndef NIVRA_FIXTURE_NO_EXPORT
EXPORT void GetFunctions(FACE_DETECTOR_FUNCS* table)
{
#ifdef NIVRA_FIXTURE_FIT_ONLY
    table->Detect = nullptr;
#else
    table->Detect = &Detect;
#endif
    table->FitLandmarks = &FitLandmarks;
}
#endif
