// The library's face finder: dlib's HOG frontal face detector for the rectangles and its 68-point
// landmark model for the shapes inside them, from dlib's file or the flat file the build converts
// it into (landmark_file.h), which gives the same points. The detector and the model are read
// once per engine, side by side: on a thread of their own once Preload asks for them (the
// library does when the program binds it), else on first use. A call that comes while they are being read waits for
// the read to end.
#pragma once

#include <istream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlib/image_processing/shape_predictor.h>

#include "nivra/grey_image.h"
#include "nivra/hog_detector.h"
#include "nivra/landmark_file.h"
#include "nivra/shape_points.h"

namespace nivra {

struct DetectedFace {
    dlib::rectangle box; // inclusive corners, as dlib gives them
    Shape68 shape{};
    bool hasShape = false;
};

class FaceEngine {
public:
    // The model is dlib's file or a flat one, told apart by their first bytes; the detector is
    // read from the file the build writes (detector_file.h), or unpacked from dlib without one.
    explicit FaceEngine(std::string modelPath, std::string detectorPath = {});
    // Waits for a read that Preload started.
    ~FaceEngine();
    FaceEngine(const FaceEngine&) = delete;
    FaceEngine& operator=(const FaceEngine&) = delete;

    // The engine of the process. Its landmark model is the file NIVRA_LANDMARK_MODEL names, else
    // the flat file the build converted beside the library, else the one Debian's dlib data
    // package installs; its detector is the build's file beside the library.
    static FaceEngine& Shared();

    // Starts reading the detector and the model on a thread of its own and returns at once. A
    // read is never started twice: later calls add nothing to the one under way or done.
    void Preload();

    // Reads the detector and the model when nothing has tried yet, or waits for the read under
    // way; false when either could not be read (a missing or damaged model file), and then the
    // engine finds no faces.
    bool Ready();

    // The faces of the whole image, most certain first.
    std::vector<DetectedFace> Detect(const GreyImage& image, bool withShapes);

    // The 68 points of the face inside the box. A box that does not frame the face the way the
    // detector does is corrected from a first fit and the face fitted again.
    bool Fit(const GreyImage& image, const dlib::rectangle& box, Shape68& shape);

    // The detector's box for a face whose shape is known: where the model's mean shape, placed
    // in a box, best covers the shape.
    dlib::rectangle BoxOfShape(const Shape68& shape) const;

private:
    struct Settled {
        Shape68 shape{};
        dlib::rectangle box; // the box the shape was fitted in
        bool settled = false; // the shape's own box frames it like that box
    };

    void Load();
    // The model's mean shape from the start of its file; false for a file that is no model.
    bool ReadMeanShape(std::istream& file);
    // Maps the flat model and takes its mean shape; false when it cannot be used.
    bool OpenFlatModel();
    // The mean shape from the model's 2 × 68 numbers, x and y point by point.
    void SetMeanShape(const dlib::matrix<float, 0, 1>& numbers);
    // The whole model from its file; false when it cannot be read.
    bool ReadPredictor(std::istream& file);
    // Fits again in the box the last shape implies until the two agree, a few times at most.
    Settled Settle(const GreyImage& image, dlib::rectangle box) const;
    // The detector's box of the face around the box's centre, if it sees one.
    bool FindFaceNear(const GreyImage& image, const dlib::rectangle& box, dlib::rectangle& face);
    Shape68 FitOnce(const GreyImage& image, const dlib::rectangle& box) const;

    std::string modelPath;
    std::string detectorPath;
    std::once_flag loadOnce;
    bool ready = false;
    std::mutex preloadLock;
    std::thread preloader;
    HogDetector detector;
    dlib::shape_predictor predictor; // from dlib's file
    FlatLandmarkModel flatModel; // or from the flat file
    std::vector<dlib::dpoint> meanShape; // the model's starting shape in a unit box
};

} // namespace nivra
