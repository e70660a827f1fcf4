#include "nivra/landmark_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <dlib/image_processing/shape_predictor.h>

namespace nivra {

namespace landmarkfile {

namespace {
// Far above any model's counts, low enough that no size below can overflow.
constexpr std::uint32_t MAX_COUNT = 1u << 16;
constexpr std::uint64_t LEAVES_ALIGNMENT = 64;
} // namespace

bool LayoutOf(const Header& header, Layout& layout)
{
    const std::uint64_t points = header.points, cascades = header.cascades, trees = header.treesPerCascade,
                        splits = header.splitsPerTree, features = header.featuresPerCascade;
    for (const std::uint64_t count : {points, cascades, trees, splits, features})
        if (count == 0 || count > MAX_COUNT)
            return false;
    // dlib's trees are full: a power of two of leaves, one more than the splits.
    if (((splits + 1) & splits) != 0)
        return false;
    layout.shapeOffset = sizeof(Header);
    layout.anchorsOffset = layout.shapeOffset + 2 * points * sizeof(float);
    layout.deltasOffset = layout.anchorsOffset + cascades * features * sizeof(std::uint32_t);
    layout.splitsOffset = layout.deltasOffset + cascades * features * 2 * sizeof(float);
    const std::uint64_t splitsEnd = layout.splitsOffset + cascades * trees * splits * sizeof(Split);
    layout.leavesOffset = (splitsEnd + LEAVES_ALIGNMENT - 1) / LEAVES_ALIGNMENT * LEAVES_ALIGNMENT;
    layout.fileSize = layout.leavesOffset + cascades * trees * (splits + 1) * 2 * points * sizeof(float);
    return true;
}

bool StartsLikeFlatFile(const void* bytes, std::size_t size)
{
    return size >= sizeof(MAGIC) && std::memcmp(bytes, MAGIC, sizeof(MAGIC)) == 0;
}

} // namespace landmarkfile

FlatLandmarkModel::~FlatLandmarkModel()
{
    Unmap();
}

void FlatLandmarkModel::Unmap()
{
    if (mapped != nullptr)
        munmap(mapped, mappedSize);
    mapped = nullptr;
    mappedSize = 0;
    splits = nullptr;
    leaves = nullptr;
    anchors.clear();
    deltas.clear();
}

void FlatLandmarkModel::ReleaseResidentPages() const
{
    // The mapping is read-only, so nothing is lost: a fit reading it meanwhile reads the file.
    if (mapped != nullptr)
        madvise(mapped, mappedSize, MADV_DONTNEED);
}

bool FlatLandmarkModel::Open(const std::string& path)
{
    using namespace landmarkfile;
    Unmap();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    Layout layout;
    const bool sized = fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(Header)) &&
                       pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
                       StartsLikeFlatFile(header.magic, sizeof header.magic) && header.version == VERSION &&
                       header.order == ORDER && LayoutOf(header, layout) &&
                       layout.fileSize == static_cast<std::uint64_t>(status.st_size);
    if (sized) {
        mapped = mmap(nullptr, layout.fileSize, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED)
            mapped = nullptr;
        else
            mappedSize = layout.fileSize;
    }
    close(fd);
    if (mapped == nullptr)
        return false;

    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const std::size_t points = header.points, features = header.featuresPerCascade;
    const auto* shape = reinterpret_cast<const float*>(bytes + layout.shapeOffset);
    initialShape.set_size(static_cast<long>(2 * points));
    std::memcpy(&initialShape(0), shape, 2 * points * sizeof(float));
    // The anchors and split indices are checked once here, so that a damaged file cannot make a
    // fit read outside the feature pixels or the shape.
    const auto* anchorWords = reinterpret_cast<const std::uint32_t*>(bytes + layout.anchorsOffset);
    const auto* deltaValues = reinterpret_cast<const float*>(bytes + layout.deltasOffset);
    anchors.assign(header.cascades, {});
    deltas.assign(header.cascades, {});
    for (std::size_t c = 0; c < header.cascades; ++c) {
        anchors[c].resize(features);
        deltas[c].resize(features);
        for (std::size_t f = 0; f < features; ++f) {
            const std::uint32_t anchor = anchorWords[c * features + f];
            if (anchor >= points) {
                Unmap();
                return false;
            }
            anchors[c][f] = anchor;
            deltas[c][f] = dlib::vector<float, 2>(deltaValues[2 * (c * features + f)],
                                                  deltaValues[2 * (c * features + f) + 1]);
        }
    }
    splits = reinterpret_cast<const Split*>(bytes + layout.splitsOffset);
    const std::size_t splitCount = std::size_t{header.cascades} * header.treesPerCascade * header.splitsPerTree;
    for (std::size_t s = 0; s < splitCount; ++s) {
        if (splits[s].first >= features || splits[s].second >= features) {
            Unmap();
            return false;
        }
    }
    leaves = reinterpret_cast<const float*>(bytes + layout.leavesOffset);
    return true;
}

dlib::full_object_detection FlatLandmarkModel::operator()(const GreyImage& image, const dlib::rectangle& box) const
{
    // dlib's predictor step by step, with its own feature sampling and transforms, so that the
    // points come out bit for bit the same.
    const std::size_t shapeValues = 2 * std::size_t{header.points};
    const std::size_t splitsPerTree = header.splitsPerTree;
    const std::size_t leafValues = (splitsPerTree + 1) * shapeValues;
    dlib::matrix<float, 0, 1> current = initialShape;
    std::vector<float> features;
    for (std::size_t c = 0; c < header.cascades; ++c) {
        dlib::impl::extract_feature_pixel_values(image, box, current, initialShape, anchors[c], deltas[c], features);
        float* shape = &current(0);
        for (std::size_t t = 0; t < header.treesPerCascade; ++t) {
            const std::size_t tree = c * header.treesPerCascade + t;
            const landmarkfile::Split* nodes = splits + tree * splitsPerTree;
            std::size_t node = 0;
            while (node < splitsPerTree) {
                const landmarkfile::Split& split = nodes[node];
                node = features[split.first] - features[split.second] > split.threshold ? 2 * node + 1 : 2 * node + 2;
            }
            const float* leaf = leaves + tree * leafValues + (node - splitsPerTree) * shapeValues;
            for (std::size_t k = 0; k < shapeValues; ++k)
                shape[k] += leaf[k];
        }
    }
    const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(box);
    std::vector<dlib::point> parts(header.points);
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i] = toImage(dlib::impl::location(current, static_cast<unsigned long>(i)));
    return dlib::full_object_detection(box, parts);
}

} // namespace nivra
