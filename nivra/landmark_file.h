// The landmark model as the flat file the build writes from dlib's model: the same numbers laid
// out as a fit reads them, so that the file is mapped and read in place instead of parsed. A
// fit gives exactly the points dlib's own predictor gives from the original file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <dlib/geometry.h>
#include <dlib/image_processing/full_object_detection.h>
#include <dlib/matrix.h>

#include "nivra/grey_image.h"

namespace nivra {

namespace landmarkfile {
// The file: a header of 16 words, the mean shape (x, y pairs in a unit box), per cascade level
// the anchor point and offset of each feature pixel, every tree's splits, and from the next
// multiple of 64 bytes every tree's leaves (one shape offset each). All in this machine's
// byte order, which the header's order word checks.
constexpr char MAGIC[8] = {'N', 'V', 'L', 'M', 'F', 'L', 'A', 'T'};
constexpr std::uint32_t VERSION = 1;
constexpr std::uint32_t ORDER = 0x01020304;
constexpr std::size_t HEADER_WORDS = 16;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t order;
    std::uint32_t points;
    std::uint32_t cascades;
    std::uint32_t treesPerCascade;
    std::uint32_t splitsPerTree;
    std::uint32_t featuresPerCascade;
    std::uint32_t unused[7];
};
static_assert(sizeof(Header) == HEADER_WORDS * 4);

struct Split {
    std::uint32_t first;  // feature pixel indices: go left when first - second > threshold
    std::uint32_t second;
    float threshold;
};
static_assert(sizeof(Split) == 12);

// Where each part lies in a file with the header's counts; false for counts no model has, or
// whose sizes would not fit.
struct Layout {
    std::uint64_t shapeOffset = 0;
    std::uint64_t anchorsOffset = 0;
    std::uint64_t deltasOffset = 0;
    std::uint64_t splitsOffset = 0;
    std::uint64_t leavesOffset = 0;
    std::uint64_t fileSize = 0;
};
bool LayoutOf(const Header& header, Layout& layout);

// Whether the first bytes are those of a flat file.
bool StartsLikeFlatFile(const void* bytes, std::size_t size);
} // namespace landmarkfile

class FlatLandmarkModel {
public:
    FlatLandmarkModel() = default;
    ~FlatLandmarkModel();
    FlatLandmarkModel(const FlatLandmarkModel&) = delete;
    FlatLandmarkModel& operator=(const FlatLandmarkModel&) = delete;

    // Maps the file; false, the model left empty, for a file that is cut short, of another
    // version or byte order, or whose indices point outside it.
    bool Open(const std::string& path);
    bool Empty() const { return mapped == nullptr; }
    std::size_t PointCount() const { return header.points; }
    // The mean shape: x, y of point i at 2i, 2i + 1.
    const dlib::matrix<float, 0, 1>& MeanShape() const { return initialShape; }

    // The model's points for the face in the box, as dlib's predictor places them.
    dlib::full_object_detection operator()(const GreyImage& image, const dlib::rectangle& box) const;

    // Lets the system take back the file's pages the fits read: tens of MiB, that a fit touches
    // in a burst and that come back from the file cache at the next fit's first touch.
    void ReleaseResidentPages() const;

private:
    void Unmap();

    void* mapped = nullptr;
    std::size_t mappedSize = 0;
    landmarkfile::Header header{};
    dlib::matrix<float, 0, 1> initialShape;
    // Small enough to copy, and dlib's feature sampling wants them as its own types.
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    const landmarkfile::Split* splits = nullptr;
    const float* leaves = nullptr;
};

} // namespace nivra
