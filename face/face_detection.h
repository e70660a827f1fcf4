// The binding of the face library `nivra`: loading it from the program's own folder, the small
// grey image it works on (shorter side 640 pixels, whatever the photo), its two calls, and the
// mapping of their results back into the coordinates of the image the caller gave.
//
// Without the library every photo has no face: DetectFaces answers -1 and FitFaceLandmarks
// false. Nothing here shows a message; a library that cannot be bound leaves one debug line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "face/face_detect_types.h"

class CImageDataInfo;
namespace ImageProcess::ColorProfile {
class Profile;
}

// The detection scale of the process, owned by the application. baseFactor makes the grey
// image's shorter side 80 / baseFactor pixels; lastScale is the factor from photo to grey image
// of the last grey image made. Calls on different threads each map their results with the
// factor they computed themselves; lastScale only records the latest.
struct FACE_DETECT_SCALE {
    double baseFactor = 0.125;
    double lastScale = 1.0;
};

// Binds the library once per process from the program's folder: libnivra_avx.so when the
// processor has AVX, else (or when that does not load) libnivra.so. Later calls load nothing.
// Every call resets the scale record to 0.125 and 1. Binding returns at once; the library reads
// its detector and landmark model meanwhile, and a detection that comes first waits for them.
void LoadNivraLibrary(FACE_DETECT_SCALE& scale);

// The library's table; both members are null while it is not bound.
const FACE_DETECTOR_FUNCS& GetFaceDetectorFuncs();

// Makes the one-channel 8-bit grey image of the photo (converted to sRGB, luma) at the
// detection size and records its factor in lastScale (and in *usedScale when given). False
// for an invalid photo or profile, or a failed resize or conversion.
bool PrepareDetectionImage(FACE_DETECT_SCALE& scale, CImageDataInfo& grey, const CImageDataInfo& photo,
                           const ImageProcess::ColorProfile::Profile& profile, double* usedScale = nullptr);

// The library's face count (its result list replaces `results`, mapped into photo
// coordinates), or -1 when the library is not bound or the grey image cannot be made.
std::int32_t DetectFaces(FACE_DETECT_SCALE& scale, const CImageDataInfo& photo,
                         const ImageProcess::ColorProfile::Profile& profile, std::vector<FACE_DETECT_RESULT>& results);

// Fits the landmarks of the face whose box, angle and size the caller filled, in the image's
// coordinates. On success the request's point list and flag byte are replaced; on failure the
// request is left exactly as it was.
bool FitFaceLandmarks(FACE_DETECT_SCALE& scale, const CImageDataInfo& image,
                      const ImageProcess::ColorProfile::Profile& profile, FACE_DETECT_RESULT& request);

// Test hooks: bind from another folder (the same rules as LoadNivraLibrary otherwise), forget
// the binding so that the next load binds again, and the path of the library bound.
void LoadNivraLibraryFromForTesting(FACE_DETECT_SCALE& scale, const std::filesystem::path& folder);
void ForgetNivraLibraryForTesting();
std::filesystem::path BoundNivraLibraryForTesting();
