#include "face/face_detection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "foundation/diagnostics.h"
#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/resize.h"
#include "platform/shell/folders.h"
#include "platform/system/processor.h"
#include "platform/system/shared_library.h"

namespace {

constexpr const char* LIBRARY_AVX = "libnivra_avx.so";
constexpr const char* LIBRARY_PLAIN = "libnivra.so";
constexpr double DETECTION_SIDE_UNITS = 80.0; // the shorter side is this many units of baseFactor
constexpr double MAX_DETECTION_SIDE = 1 << 20;

// Written while the library is bound at start-up, before any thread detects; read afterwards.
FACE_DETECTOR_FUNCS g_functions;
std::filesystem::path g_libraryPath;

void ResetScale(FACE_DETECT_SCALE& scale)
{
    scale.baseFactor = 0.125;
    std::atomic_ref<double>(scale.lastScale).store(1.0);
}

// Halves to even, held inside the int32 range.
std::int32_t Round(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::rint(value), low, high));
}

// The box multiplied by the factor: its corner rounded, its sides rounded and at least 1.
void ScaleBox(FACE_DETECT_RESULT& face, double factor)
{
    const std::int32_t width = std::max(1, Round((static_cast<double>(face.right) - face.left) * factor));
    const std::int32_t height = std::max(1, Round((static_cast<double>(face.bottom) - face.top) * factor));
    face.left = Round(face.left * factor);
    face.top = Round(face.top * factor);
    face.right = face.left + width;
    face.bottom = face.top + height;
}

void UnscalePoints(std::vector<LandmarkPoint>& points, double scale)
{
    for (LandmarkPoint& p : points)
        p = {Round(p.x / scale), Round(p.y / scale)};
}

} // namespace

void LoadNivraLibraryFromForTesting(FACE_DETECT_SCALE& scale, const std::filesystem::path& folder)
{
    if (g_functions.Detect == nullptr) {
        platform::SharedLibrary library;
        // An empty folder (the program's own could not be found) gives relative names, which
        // the loader refuses: the library is never looked for anywhere else.
        const bool avx = IsCPUFeatureSupported(static_cast<std::int32_t>(platform::kFeatureAVX));
        if (avx && library.Load(folder / LIBRARY_AVX))
            g_libraryPath = folder / LIBRARY_AVX;
        else if (library.Load(folder / LIBRARY_PLAIN))
            g_libraryPath = folder / LIBRARY_PLAIN;
        const auto getFunctions = reinterpret_cast<NivraGetFunctions>(library.Export(NIVRA_EXPORT_NAME));
        FACE_DETECTOR_FUNCS table;
        if (getFunctions != nullptr)
            getFunctions(&table);
        g_functions = table;
        if (getFunctions == nullptr)
            g_libraryPath.clear();
        if (g_functions.Detect == nullptr)
            DebugPrint("Failed loading NIVRA library!\r\n");
    }
    ResetScale(scale);
}

void LoadNivraLibrary(FACE_DETECT_SCALE& scale) { LoadNivraLibraryFromForTesting(scale, platform::ProgramFolder()); }

void ForgetNivraLibraryForTesting()
{
    g_functions = {};
    g_libraryPath.clear();
}

std::filesystem::path BoundNivraLibraryForTesting() { return g_libraryPath; }

const FACE_DETECTOR_FUNCS& GetFaceDetectorFuncs() { return g_functions; }

bool PrepareDetectionImage(FACE_DETECT_SCALE& scale, CImageDataInfo& grey, const CImageDataInfo& photo,
                           const ImageProcess::ColorProfile::Profile& profile, double* usedScale)
{
    if (!photo.IsValid(true) || !profile.IsValid())
        return false;
    const double factor = DETECTION_SIDE_UNITS / (std::min(photo.width, photo.height) * scale.baseFactor);
    // A scale record that was never set, or a photo so narrow that its long side would not fit
    // an image, gives no grey image.
    if (!(factor > 0) || photo.width * factor > MAX_DETECTION_SIDE || photo.height * factor > MAX_DETECTION_SIDE)
        return false;
    const std::int32_t width = Round(photo.width * factor);
    const std::int32_t height = Round(photo.height * factor);

    // A photo already at the detection size is converted as it is.
    CImageDataInfo resized;
    const bool sameSize = width == photo.width && height == photo.height;
    if (!sameSize && !ImageProcess::ResizeImage(photo, resized, width, height, ImageProcess::RESAMPLE_AUTO, nullptr))
        return false;
    if (!grey.New(width, height, 1, 1))
        return false;
    if (!ImageProcess::ColorProfile::ConvertImageBetweenProfiles(grey, sameSize ? photo : resized, 0, 0, profile,
                                                                 ImageProcess::ColorProfile::GetStandardProfile(0),
                                                                 nullptr, nullptr))
        return false;
    std::atomic_ref<double>(scale.lastScale).store(factor);
    if (usedScale != nullptr)
        *usedScale = factor;
    return true;
}

std::int32_t DetectFaces(FACE_DETECT_SCALE& scale, const CImageDataInfo& photo,
                         const ImageProcess::ColorProfile::Profile& profile, std::vector<FACE_DETECT_RESULT>& results)
{
    if (g_functions.Detect == nullptr)
        return -1;
    CImageDataInfo grey;
    double factor = 1;
    if (!PrepareDetectionImage(scale, grey, photo, profile, &factor))
        return -1;
    const std::int32_t found = g_functions.Detect(&grey, &results, true);
    if (factor != 1) {
        const double back = 1 / factor;
        for (FACE_DETECT_RESULT& face : results) {
            ScaleBox(face, back);
            face.size /= factor;
            UnscalePoints(face.points, factor);
        }
    }
    return found;
}

bool FitFaceLandmarks(FACE_DETECT_SCALE& scale, const CImageDataInfo& image,
                      const ImageProcess::ColorProfile::Profile& profile, FACE_DETECT_RESULT& request)
{
    if (g_functions.FitLandmarks == nullptr)
        return false;
    CImageDataInfo grey;
    double factor = 1;
    if (!PrepareDetectionImage(scale, grey, image, profile, &factor))
        return false;
    // The library works on a copy, so that a fit it rejects cannot touch the caller's record.
    FACE_DETECT_RESULT copy = request;
    if (factor != 1) {
        ScaleBox(copy, factor);
        // The size goes in the units of the box.
        copy.size *= factor;
    }
    if (!g_functions.FitLandmarks(&grey, &copy))
        return false;
    if (factor != 1)
        UnscalePoints(copy.points, factor);
    request.points = std::move(copy.points);
    request.flag = copy.flag;
    return true;
}
