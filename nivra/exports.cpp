// The library's entry points: the C export and the two functions of the table it fills. Nothing
// thrown inside may reach the program.
#include "nivra/nivra.h"

#include "nivra/detector_points.h"
#include "nivra/face_engine.h"
#include "nivra/program_image.h"

namespace {

std::int32_t Detect(const CImageDataInfo* grey, std::vector<FACE_DETECT_RESULT>* results, bool withLandmarks)
{
    if (results == nullptr)
        return 0;
    try {
        results->clear();
        nivra::GreyImage view;
        if (!nivra::ViewOfProgramImage(grey, view))
            return 0;
        for (const nivra::DetectedFace& face : nivra::FaceEngine::Shared().Detect(view, withLandmarks)) {
            FACE_DETECT_RESULT record;
            record.left = static_cast<std::int32_t>(face.box.left());
            record.top = static_cast<std::int32_t>(face.box.top());
            record.right = static_cast<std::int32_t>(face.box.right() + 1);
            record.bottom = static_cast<std::int32_t>(face.box.bottom() + 1);
            record.size = static_cast<double>(face.box.width());
            if (face.hasShape) {
                const nivra::DetectorPoints points = nivra::DetectorPointsFromShape(face.shape, &view);
                record.points.assign(points.begin(), points.end());
                record.angle = nivra::FaceAngleDegrees(points);
            }
            results->push_back(std::move(record));
        }
        return static_cast<std::int32_t>(results->size());
    } catch (...) {
        results->clear();
        return 0;
    }
}

bool FitLandmarks(const CImageDataInfo* grey, FACE_DETECT_RESULT* face)
{
    if (face == nullptr || face->right <= face->left || face->bottom <= face->top)
        return false;
    try {
        nivra::GreyImage view;
        if (!nivra::ViewOfProgramImage(grey, view))
            return false;
        const dlib::rectangle box(face->left, face->top, face->right - 1L, face->bottom - 1L);
        nivra::Shape68 shape{};
        if (!nivra::FaceEngine::Shared().Fit(view, box, shape))
            return false;
        const nivra::DetectorPoints points = nivra::DetectorPointsFromShape(shape, &view);
        face->points.assign(points.begin(), points.end());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

extern "C" void GetFunctions(FACE_DETECTOR_FUNCS* table)
{
    if (table == nullptr)
        return;
    table->Detect = &Detect;
    table->FitLandmarks = &FitLandmarks;
    // The program binds the library at start-up and detects only once a photo is read: the
    // detector and the model are read meanwhile.
    nivra::FaceEngine::Shared().Preload();
}
