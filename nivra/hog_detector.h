// dlib's HOG frontal face detector behind a unit of its own. The AVX build of the library
// compiles this unit for the SSE4.1 baseline all the same: with AVX but without AVX2, dlib's HOG
// features take a 256-bit integer path that the processor can only emulate, and detection runs
// at half speed. Everything else gains from AVX.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dlib/geometry/rectangle.h>

#include "nivra/grey_image.h"

namespace nivra {

struct ScoredBox {
    dlib::rectangle box; // inclusive corners
    double confidence = 0;
};

class HogDetector {
public:
    HogDetector();
    ~HogDetector();
    HogDetector(const HogDetector&) = delete;
    HogDetector& operator=(const HogDetector&) = delete;

    // Reads the detector's filters from the file the build writes (detector_file.h), or when
    // that is missing or damaged unpacks the copy dlib carries inside itself, the same filters
    // much more slowly; false when neither can be had.
    bool Load(const std::string& path);
    // Whether the last Load read the file rather than dlib's copy.
    bool LoadedFromFile() const { return fromFile; }
    // The faces scoring above the threshold (0 is the detector's own), most certain first. Any
    // thread may call; the calls take turns, as the detector keeps scratch state.
    std::vector<ScoredBox> Find(const GreyImage& image, double threshold);

private:
    struct Filters;
    std::unique_ptr<Filters> filters;
    bool fromFile = false;
    std::mutex lock;
};

} // namespace nivra
