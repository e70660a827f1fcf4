#include "nivra/hog_detector.h"

#include <algorithm>
#include <sstream>

#include <dlib/image_processing/frontal_face_detector.h>

#include "nivra/detector_file.h"

namespace nivra {

struct HogDetector::Filters {
    dlib::frontal_face_detector detector;
};

HogDetector::HogDetector() = default;
HogDetector::~HogDetector() = default;

bool HogDetector::Load(const std::string& path)
{
    try {
        auto loaded = std::make_unique<Filters>();
        std::string serialised;
        bool read = false;
        if (!path.empty() && detectorfile::Read(path, serialised)) {
            try {
                std::istringstream in(serialised);
                dlib::deserialize(loaded->detector, in);
                read = true;
            } catch (const dlib::serialization_error&) {
                // Written by another dlib: its own copy is the same detector.
            }
        }
        if (!read)
            loaded->detector = dlib::get_frontal_face_detector();
        filters = std::move(loaded);
        fromFile = read;
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<ScoredBox> HogDetector::Find(const GreyImage& image, double threshold)
{
    std::vector<ScoredBox> found;
    if (filters == nullptr || image.Empty())
        return found;
    std::vector<dlib::rect_detection> windows;
    {
        std::lock_guard<std::mutex> hold(lock);
        filters->detector(image, windows, threshold);
    }
    for (const dlib::rect_detection& window : windows)
        found.push_back({window.rect, window.detection_confidence});
    std::stable_sort(found.begin(), found.end(),
                     [](const ScoredBox& a, const ScoredBox& b) { return a.confidence > b.confidence; });
    return found;
}

} // namespace nivra
