// dlib's HOG frontal face detector behind a unit of its own. The AVX build of the library
// compiles this unit for the SSE4.1 baseline all the same: with AVX but without AVX2, dlib's HOG
// features take a 256-bit integer path that the processor can only emulate, and detection runs
// at half speed. Everything else gains from AVX.
#pragma once

#include <memory>
#include <mutex>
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

    // Unpacks the detector's filters, which dlib carries inside itself; false when that fails.
    bool Load();
    // The faces scoring above the threshold (0 is the detector's own), most certain first. Any
    // thread may call; the calls take turns, as the detector keeps scratch state.
    std::vector<ScoredBox> Find(const GreyImage& image, double threshold);

private:
    struct Filters;
    std::unique_ptr<Filters> filters;
    std::mutex lock;
};

} // namespace nivra
