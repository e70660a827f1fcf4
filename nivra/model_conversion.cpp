#include "nivra/model_conversion.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>

#include "nivra/detector_file.h"
#include "nivra/landmark_file.h"

namespace nivra {

namespace {

// Writes beside the target and renames, so that a stopped build leaves no half file that a
// later build would take as made.
bool WriteWhole(const std::string& file, const std::string& bytes, std::string& problem)
{
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(part.c_str());
            problem = "cannot write " + part;
            return false;
        }
    }
    if (std::rename(part.c_str(), file.c_str()) != 0) {
        std::remove(part.c_str());
        problem = "cannot rename " + part;
        return false;
    }
    return true;
}

template <typename T> void Append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

bool ConvertLandmarkModel(const std::string& dlibModel, const std::string& flatFile, std::string& problem)
{
    using namespace landmarkfile;
    // The parts of dlib's shape_predictor, read in the order its serialisation writes them.
    int version = 0;
    dlib::matrix<float, 0, 1> initial;
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    try {
        std::ifstream in(dlibModel, std::ios::binary);
        if (!in) {
            problem = "cannot open " + dlibModel;
            return false;
        }
        dlib::deserialize(version, in);
        if (version != 1) {
            problem = "not a landmark model of a known version: " + dlibModel;
            return false;
        }
        dlib::deserialize(initial, in);
        dlib::deserialize(forests, in);
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
    } catch (const std::exception& error) {
        problem = dlibModel + ": " + error.what();
        return false;
    }

    Header header{};
    std::memcpy(header.magic, MAGIC, sizeof MAGIC);
    header.version = VERSION;
    header.order = ORDER;
    header.points = static_cast<std::uint32_t>(initial.size() / 2);
    header.cascades = static_cast<std::uint32_t>(forests.size());
    header.treesPerCascade = forests.empty() ? 0 : static_cast<std::uint32_t>(forests[0].size());
    header.splitsPerTree =
        header.treesPerCascade == 0 ? 0 : static_cast<std::uint32_t>(forests[0][0].splits.size());
    header.featuresPerCascade = anchors.empty() ? 0 : static_cast<std::uint32_t>(anchors[0].size());
    Layout layout;
    bool regular = initial.size() % 2 == 0 && LayoutOf(header, layout) && anchors.size() == forests.size() &&
                   deltas.size() == forests.size();
    for (std::size_t c = 0; regular && c < forests.size(); ++c) {
        regular = forests[c].size() == header.treesPerCascade && anchors[c].size() == header.featuresPerCascade &&
                  deltas[c].size() == header.featuresPerCascade;
        for (const dlib::impl::regression_tree& tree : forests[c])
            regular = regular && tree.splits.size() == header.splitsPerTree &&
                      tree.leaf_values.size() == header.splitsPerTree + 1;
    }
    if (!regular) {
        problem = "a landmark model whose trees or levels differ in size: " + dlibModel;
        return false;
    }

    std::string bytes;
    bytes.reserve(layout.fileSize);
    Append(bytes, header);
    for (long i = 0; i < initial.size(); ++i)
        Append(bytes, initial(i));
    for (const auto& level : anchors)
        for (const unsigned long anchor : level)
            Append(bytes, static_cast<std::uint32_t>(anchor));
    for (const auto& level : deltas)
        for (const dlib::vector<float, 2>& delta : level) {
            Append(bytes, delta.x());
            Append(bytes, delta.y());
        }
    for (const auto& level : forests)
        for (const dlib::impl::regression_tree& tree : level)
            for (const dlib::impl::split_feature& split : tree.splits)
                Append(bytes, Split{static_cast<std::uint32_t>(split.idx1), static_cast<std::uint32_t>(split.idx2),
                                    split.thresh});
    bytes.resize(layout.leavesOffset, '\0');
    for (const auto& level : forests)
        for (const dlib::impl::regression_tree& tree : level)
            for (const dlib::matrix<float, 0, 1>& leaf : tree.leaf_values) {
                if (leaf.size() != initial.size()) {
                    problem = "a landmark model whose leaves differ from its shape in size: " + dlibModel;
                    return false;
                }
                bytes.append(reinterpret_cast<const char*>(&leaf(0)), sizeof(float) * initial.size());
            }
    if (bytes.size() != layout.fileSize) {
        problem = "the flat file came out at the wrong size";
        return false;
    }
    return WriteWhole(flatFile, bytes, problem);
}

bool WriteDetectorFile(const std::string& file, std::string& problem)
{
    std::ostringstream serialised;
    try {
        dlib::serialize(dlib::get_frontal_face_detector(), serialised);
    } catch (const std::exception& error) {
        problem = std::string("the detector could not be serialised: ") + error.what();
        return false;
    }
    return WriteWhole(file, detectorfile::Wrap(serialised.str()), problem);
}

} // namespace nivra
