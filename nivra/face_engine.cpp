#include "nivra/face_engine.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dlib/geometry.h>
#include <dlib/image_transforms/interpolation.h>

#include "nivra/landmark_file.h"

namespace nivra {

namespace {

constexpr const char* DEFAULT_MODEL = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
constexpr const char* MODEL_VARIABLE = "NIVRA_LANDMARK_MODEL";
// The files the build converts the models into, beside the library (face_models in the build).
constexpr const char* FLAT_MODEL_NAME = "nivra_landmarks.bin";
constexpr const char* DETECTOR_NAME = "nivra_detector.bin";

// A box is taken as framing the face like the detector's when its centre is within this part of
// its side from the corrected box's and its side within this part of the corrected side.
constexpr double BOX_CENTRE_TOLERANCE = 0.06;
constexpr double BOX_SIDE_TOLERANCE = 0.12;
constexpr int MAX_FIT_PASSES = 4;
constexpr double RETRY_BOX_GROWTH = 1.4;
constexpr double SHRUNKEN_FACE_RATIO = 0.8;

// Looking for the face near a box: the box with its surroundings, NEAR_MARGIN times its size,
// is cut out at NEAR_CHIP_SIDE pixels, and windows down to NEAR_THRESHOLD count as faces.
constexpr double NEAR_MARGIN = 2.0;
constexpr long NEAR_CHIP_SIDE = 200;
constexpr double NEAR_THRESHOLD = -0.3;

Shape68 ShapeOf(const dlib::full_object_detection& detection)
{
    Shape68 shape{};
    for (int i = 0; i < SHAPE_POINT_COUNT; ++i)
        shape[i] = {static_cast<double>(detection.part(i).x()), static_cast<double>(detection.part(i).y())};
    return shape;
}

dlib::rectangle GrownAboutCentre(const dlib::rectangle& box, double factor)
{
    return dlib::centered_rect(dlib::center(box), static_cast<unsigned long>(std::lround(box.width() * factor)),
                               static_cast<unsigned long>(std::lround(box.height() * factor)));
}

bool FramesLike(const dlib::rectangle& box, const dlib::rectangle& reference)
{
    const double side = static_cast<double>(reference.width());
    const dlib::dpoint offset = dlib::dpoint(dlib::center(box)) - dlib::dpoint(dlib::center(reference));
    return offset.length() <= BOX_CENTRE_TOLERANCE * side &&
           std::abs(static_cast<double>(box.width()) - side) <= BOX_SIDE_TOLERANCE * side;
}

// The folder of the file this code runs from: the library, or a program it is linked into.
std::filesystem::path OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, ignored);
    return self.empty() ? std::filesystem::path{} : self.parent_path();
}

// A photo's fits come in a burst when it opens, and hours may pass before the next: the flat
// model's 64 MiB of pages (near half a 24 MP photo's working image) need not stay resident
// between them.
struct ModelPagesReleased {
    const FlatLandmarkModel* model;
    ~ModelPagesReleased()
    {
        if (model != nullptr)
            model->ReleaseResidentPages();
    }
};

} // namespace

FaceEngine::FaceEngine(std::string path, std::string detectorFile)
    : modelPath(std::move(path)), detectorPath(std::move(detectorFile))
{
}

FaceEngine::~FaceEngine()
{
    if (preloader.joinable())
        preloader.join();
}

FaceEngine& FaceEngine::Shared()
{
    // Never destroyed: a host thread may still be detecting while the process exits.
    static FaceEngine* engine = [] {
        const std::filesystem::path folder = OwnFolder();
        const std::string detector = folder.empty() ? std::string() : (folder / DETECTOR_NAME).string();
        const char* path = std::getenv(MODEL_VARIABLE);
        if (path != nullptr && *path != '\0')
            return new FaceEngine(path, detector);
        // The converted model where the build put it, else the package's own (a library copied
        // without its data reads that, only more slowly).
        std::error_code ignored;
        const std::filesystem::path flat = folder.empty() ? std::filesystem::path{} : folder / FLAT_MODEL_NAME;
        const bool converted = !flat.empty() && std::filesystem::is_regular_file(flat, ignored);
        return new FaceEngine(converted ? flat.string() : DEFAULT_MODEL, detector);
    }();
    return *engine;
}

void FaceEngine::Preload()
{
    std::lock_guard<std::mutex> hold(preloadLock);
    if (preloader.joinable())
        return;
    try {
        preloader = std::thread([this] {
            try {
                Ready();
            } catch (...) {
                // No memory even to open the file: the first call tries again.
            }
        });
    } catch (...) {
        // No thread to be had: the first call reads them.
    }
}

bool FaceEngine::Ready()
{
    std::call_once(loadOnce, [this] { Load(); });
    return ready;
}

void FaceEngine::Load()
{
    std::ifstream file(modelPath, std::ios::binary);
    if (!file)
        return;
    char start[sizeof landmarkfile::MAGIC] = {};
    file.read(start, sizeof start);
    const bool isFlat = landmarkfile::StartsLikeFlatFile(start, static_cast<std::size_t>(file.gcount()));
    file.clear();
    file.seekg(0);
    if (isFlat ? !OpenFlatModel() : !ReadMeanShape(file))
        return;
    // The detector unpacks its filters while the rest of the model is read; neither needs the other.
    bool detectorLoaded = false;
    std::thread detectorThread;
    try {
        detectorThread = std::thread([this, &detectorLoaded] { detectorLoaded = detector.Load(detectorPath); });
    } catch (...) {
        detectorLoaded = detector.Load(detectorPath);
    }
    file.seekg(0);
    const bool modelLoaded = isFlat || ReadPredictor(file);
    if (detectorThread.joinable())
        detectorThread.join();
    ready = modelLoaded && detectorLoaded;
}

void FaceEngine::SetMeanShape(const dlib::matrix<float, 0, 1>& numbers)
{
    meanShape.clear();
    for (int i = 0; i < SHAPE_POINT_COUNT; ++i)
        meanShape.emplace_back(numbers(2 * i), numbers(2 * i + 1));
}

bool FaceEngine::ReadMeanShape(std::istream& file)
{
    try {
        // The file starts with the model's version and its mean shape.
        int version = 0;
        dlib::matrix<float, 0, 1> initial;
        dlib::deserialize(version, file);
        dlib::deserialize(initial, file);
        if (version != 1 || initial.size() != 2 * SHAPE_POINT_COUNT)
            return false;
        SetMeanShape(initial);
        return true;
    } catch (...) {
        // Empty, or not a model at all.
        return false;
    }
}

bool FaceEngine::OpenFlatModel()
{
    try {
        if (!flatModel.Open(modelPath) || flatModel.PointCount() != SHAPE_POINT_COUNT)
            return false;
        const dlib::matrix<float, 0, 1>& initial = flatModel.MeanShape();
        SetMeanShape(initial);
        return true;
    } catch (...) {
        // No memory for the model's small parts.
        return false;
    }
}

bool FaceEngine::ReadPredictor(std::istream& file)
{
    try {
        dlib::deserialize(predictor, file);
        return predictor.num_parts() == SHAPE_POINT_COUNT;
    } catch (...) {
        // A damaged or truncated model, or no memory for it: the engine stays without faces.
        return false;
    }
}

std::vector<DetectedFace> FaceEngine::Detect(const GreyImage& image, bool withShapes)
{
    std::vector<DetectedFace> faces;
    if (image.Empty() || !Ready())
        return faces;
    const ModelPagesReleased released{withShapes ? &flatModel : nullptr};
    for (const ScoredBox& found : detector.Find(image, 0)) {
        DetectedFace face;
        face.box = found.box;
        if (withShapes) {
            face.shape = FitOnce(image, found.box);
            face.hasShape = true;
        }
        faces.push_back(face);
    }
    return faces;
}

bool FaceEngine::Fit(const GreyImage& image, const dlib::rectangle& box, Shape68& shape)
{
    if (image.Empty() || box.is_empty() || !Ready())
        return false;
    if (box.intersect(dlib::rectangle(0, 0, image.width - 1, image.height - 1)).is_empty())
        return false;
    const ModelPagesReleased released{&flatModel};
    Shape68 fitted = FitOnce(image, box);
    const dlib::rectangle corrected = BoxOfShape(fitted);
    if (FramesLike(box, corrected)) {
        shape = fitted;
        return true;
    }
    // The model moves its shape only a little way from where the box puts it. When the detector
    // sees a face there, fit in the detector's own box; its boxes of one face vary a little with
    // the scale it found the face at, so the shape still settles from there.
    dlib::rectangle detected;
    if (FindFaceNear(image, box, detected)) {
        shape = Settle(image, detected).shape;
        return true;
    }
    // Otherwise settle on a box the shape agrees with. From a box beside the face the first fit
    // already shows where the face is; but a box that cuts the face off holds a shrunken face
    // that looks right to the model (its box comes out a little smaller), and only a wider box
    // shows it the whole face. A box far larger than the face gives a much smaller one.
    const double ratio = static_cast<double>(corrected.width()) / static_cast<double>(box.width());
    const bool shrunken = ratio >= SHRUNKEN_FACE_RATIO && ratio < 1;
    const Settled settled = Settle(image, shrunken ? GrownAboutCentre(box, RETRY_BOX_GROWTH) : corrected);
    shape = settled.shape;
    return true;
}

FaceEngine::Settled FaceEngine::Settle(const GreyImage& image, dlib::rectangle box) const
{
    Settled result;
    for (int pass = 0; pass < MAX_FIT_PASSES && !result.settled; ++pass) {
        result.shape = FitOnce(image, box);
        result.box = box;
        box = BoxOfShape(result.shape);
        result.settled = FramesLike(result.box, box);
    }
    return result;
}

dlib::rectangle FaceEngine::BoxOfShape(const Shape68& shape) const
{
    std::vector<dlib::dpoint> points;
    points.reserve(SHAPE_POINT_COUNT);
    for (const ShapePoint& p : shape)
        points.emplace_back(p.x, p.y);
    const dlib::point_transform_affine toImage = dlib::find_similarity_transform(meanShape, points);
    const dlib::dpoint centre = toImage(dlib::dpoint(0.5, 0.5));
    const double side = (toImage(dlib::dpoint(1, 0)) - toImage(dlib::dpoint(0, 0))).length();
    return dlib::centered_rect(dlib::point(centre), static_cast<unsigned long>(std::lround(side)),
                               static_cast<unsigned long>(std::lround(side)));
}

bool FaceEngine::FindFaceNear(const GreyImage& image, const dlib::rectangle& box, dlib::rectangle& face)
{
    // Cut the surroundings of the box out of the image at a size at which the box is well above
    // the detector's smallest window, so that small faces are found too.
    const dlib::drectangle around = dlib::centered_rect(dlib::dcenter(dlib::drectangle(box)), box.width() * NEAR_MARGIN,
                                                        box.height() * NEAR_MARGIN);
    const dlib::chip_details details(around, dlib::chip_dims(NEAR_CHIP_SIDE, NEAR_CHIP_SIDE));
    dlib::array2d<unsigned char> chip;
    dlib::extract_image_chip(image, details, chip);
    const GreyImage chipView{static_cast<const std::uint8_t*>(dlib::image_data(chip)), chip.nc(), chip.nr(),
                             dlib::width_step(chip)};
    // The most certain face whose centre lies inside the box.
    const double toImage = around.width() / static_cast<double>(NEAR_CHIP_SIDE);
    const dlib::point_transform_affine chipToImage(dlib::matrix<double, 2, 2>(dlib::identity_matrix<double>(2) * toImage),
                                                   around.tl_corner());
    for (const ScoredBox& window : detector.Find(chipView, NEAR_THRESHOLD)) {
        if (box.contains(dlib::point(chipToImage(dlib::dcenter(window.box))))) {
            face = dlib::rectangle(dlib::point(chipToImage(window.box.tl_corner())),
                                   dlib::point(chipToImage(window.box.br_corner())));
            return true;
        }
    }
    return false;
}

Shape68 FaceEngine::FitOnce(const GreyImage& image, const dlib::rectangle& box) const
{
    return ShapeOf(flatModel.Empty() ? predictor(image, box) : flatModel(image, box));
}

} // namespace nivra
