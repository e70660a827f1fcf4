// The fitted face: its landmark points, the pose template it was fitted with, the measures
// derived from the points, its skin statistics, the masks of its parts and a thumbnail for the
// face list.
//
// Every face-model operation works the same way: a refused input leaves the face unchanged and
// nothing returns an error code; callers read success from the fitted flag or the result. A
// face carries no lock: one face is touched by one thread at a time (previews read scaled
// copies made by Scale).
#pragma once

#include <cstdint>
#include <vector>

#include "face/face_geometry.h"
#include "face/face_landmarks.h"
#include "face/face_templates.h"
#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "foundation/wic_wrappers.h"

struct FACE_DETECT_SCALE;

template <typename T>
struct TPoint {
    T x{};
    T y{};
};

// Position and size of the face region's mask.
struct FACE_RECT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What the face's points give: axes, sizes (faceSize is the radius unit of every retouch) and
// anchors. Fields a layout does not compute keep their cleared value. Integer points are means
// in integer arithmetic, truncating towards zero.
struct FACE_MEASURES {
    CVector upAxis;    // up the face
    CVector rightAxis; // from the left towards the right outer eye corner
    CVector midlineDir; // frontal: from the midline top towards the chin
    double leftEyeWidth = 0;
    double rightEyeWidth = 0;
    double faceSize = 0;
    double leftPupilToOuter = 0;
    double leftPupilToInner = 0;
    double rightPupilToOuter = 0;
    double rightPupilToInner = 0;
    double profilePupilToCorner = 0;
    double profilePupilToOtherCorner = 0;
    CVector noseToLeftWing;
    CVector noseToRightWing;
    double profileNoseTipToWing = 0;
    LandmarkPoint leftNoseMid;
    LandmarkPoint rightNoseMid;
    double leftNoseMidDist = 0;
    double rightNoseMidDist = 0;
    double leftWingToBase = 0;
    double rightWingToBase = 0;
    LandmarkPoint profileNoseMid;
    CVector profileNoseVector;
    CVector mouthDir;
    CVector mouthDirReverse;
    double leftMouthToNose = 0;
    double rightMouthToNose = 0;
    double profileMouthToNose = 0;
    CVector profileMouthDir;
    double chinToNose = 0;
    CVector profileEyeToJaw;
    double profileEyeToJawDist = 0;
    double profileJawToMouth = 0;
    std::vector<LandmarkPoint> leftSkinSamples;  // 14 points
    std::vector<LandmarkPoint> rightSkinSamples; // 14 points
    std::vector<LandmarkPoint> profileSkinSamples; // 7 points

    // Vectors and doubles to 0, the lists emptied; the integer points keep their values.
    void Clear();
};

constexpr int FACE_PART_REGION_COUNT = 23;
constexpr int FACE_CONTOUR_REGION_COUNT = 14;

// Part-region slots.
enum FacePartRegion : int {
    PART_FACE = 0, // the skin region; also the region a face blob stores
    PART_CHEEKS = 1,
    PART_EYEBROWS = 2, PART_LEFT_EYEBROW = 3, PART_RIGHT_EYEBROW = 4,
    PART_EYES = 5, PART_LEFT_EYE = 6, PART_RIGHT_EYE = 7,
    PART_IRISES = 8, PART_LEFT_IRIS = 9, PART_RIGHT_IRIS = 10,
    PART_EYE_WHITES = 11, PART_LEFT_EYE_WHITE = 12, PART_RIGHT_EYE_WHITE = 13,
    PART_EYE_BAG_RINGS = 14, PART_LEFT_EYE_BAG_RING = 15, PART_RIGHT_EYE_BAG_RING = 16,
    PART_EYE_BAGS = 17, PART_LEFT_EYE_BAG = 18, PART_RIGHT_EYE_BAG = 19,
    PART_NOSE_SIDES = 20,
    PART_LIPS = 21,
    PART_TEETH = 22,
};

// visibleParts bits.
constexpr std::uint16_t VISIBLE_LEFT_EYEBROW = 1;
constexpr std::uint16_t VISIBLE_RIGHT_EYEBROW = 2;

class CFace {
public:
    // One lid sample of the eye refinement.
    struct EYE_SAMPLE_POINT {
        std::int32_t index = 0; // sample number, 1 - 20
        std::int32_t group = 0; // 0 when recorded, 100 for a good point, else a cluster number
        double x = 0, y = 0;    // the lid edge point
        double xn = 0;          // position along the eye as a fraction of its width
        double yn = 0;          // height above (+) or below (-) the corner line over the eye width
        double f = 0;           // curvature yn / (xn^2 - xn)
    };

    CFace();
    virtual ~CFace();
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;

    // Back to the unfitted frontal state: points (0, 0), no regions, images or thumbnail,
    // measures cleared. Templates, skin statistics and onlyOneFace stay.
    void Reset();

    // Makes the target a copy of the source with every coordinate multiplied by the factor (a
    // preview copy). A factor of exactly 1 only resets the target, keeping its fitted flag:
    // callers at factor 1 use the source itself. The source is only read.
    static void Scale(const CFace& source, CFace& target, double factor);
    // One of the skin averages (skinAvgImage1 or skinAvgImage2) at the size it stands for: the
    // image itself when kept whole, else enlarged into `whole` (left empty when that fails).
    const CImageDataInfo& ReadSkinAvgImage(const CImageDataInfo& average, CImageDataInfo& whole) const;
    // Moves every point and region so that the origin becomes (x, y), then recomputes the
    // measures; nothing happens when the origin is already there.
    void SetOrigin(std::int32_t x, std::int32_t y);

    // The points in use: the 83 frontal points, or 43 (mouth closed) or 48 profile points.
    LandmarkPoint* PointsInUse();
    const LandmarkPoint* PointsInUse() const;
    int PointsInUseCount() const;

    static void InitFrontalPointGroups(LandmarkPoint (&points)[FRONTAL_SLOT_COUNT]);
    static void InitProfilePointGroups(LandmarkPoint (&points)[PROFILE_SLOT_COUNT]);

    // Fits the face from one detection's points (87 frontal, or 3 for a profile face) on the
    // image they refer to: 1 when fitted, 0 with the face untouched when refused. The face is
    // expected fresh or reset.
    int InitFromLandmarks(const std::vector<LandmarkPoint>& points, const CImageDataInfo& image);
    // Recomputes the measures of the face's layout from its points.
    void CalcMeasures();

    // Fits the face from the user's six key points (frontal: outer eye corners, nose, mouth
    // corners, chin; profile: eye, nose bridge, nose tip, mouth corner, lip front, chin): the
    // face library's fit when it agrees with them, else the template placement refined on the
    // image. Refused (face unchanged) for an invalid image, another count or degenerate points.
    void InitFromKeyPoints(std::int32_t profileFace, std::int32_t mouthIsOpen, const LandmarkPoint* keyPoints,
                           std::int32_t count, const CImageDataInfo& image, FACE_DETECT_SCALE& detectionScale);
    // Moves a template-placed frontal face's eyes, eyebrows and lips onto what the image shows;
    // a profile face is left alone.
    void RefineEyes(const CImageDataInfo& image);
    void RefineEye(bool left, const CImageDataInfo& image);
    void RefineEyebrows(const CImageDataInfo& image);
    void RefineLips(const CImageDataInfo& image);

    // The face blob: written whole or not at all, and read back onto the photo it belongs to
    // (1 rebuilt; 0 refused, the face unchanged, or reset when only the region part is bad).
    bool SaveData(std::vector<unsigned char>& out) const;
    int LoadData(const unsigned char* blob, size_t size, const CImageDataInfo& image);

    // Replaces the 144 × 144 thumbnail from the image the face was fitted on; an unfitted face,
    // or one whose box is a single point, keeps the old one.
    void GenerateThumbnail(const CImageDataInfo& image);

    // Region builders from points (face_curve_regions.cpp). The three curve builders return
    // false, leaving the region as it was, when the drawing fails. The mouth mask is the area
    // the skin region loses around the mouth.
    static bool GenerateCurveRegion(CSelectedRegion& region, const LandmarkPoint* points, double width);
    static bool GenerateRegionFromCurve(CSelectedRegion& region, const LandmarkPoint* points, int count);
    static bool GenerateRegionFromClosedCurve(CSelectedRegion& region, const LandmarkPoint* points, int count);
    void GenerateMouthMaskRegion(CSelectedRegion& region) const;

    // Under one eye of a frontal face (face_eye_bags.cpp): the soft eye bag, the hard heal
    // area and the crow's feet beside the eye, all within the face region; `side` set for
    // the left eye. The 11 points are the upper (0-5) and lower (5-10) outline of the heal
    // area. The result is that of the last region combination.
    bool GenerateEyeBagAndCrowsFeet(CSelectedRegion& eyeBag, CSelectedRegion& healArea, CSelectedRegion& crowsFeet,
                                    bool side, LandmarkPoint (&points)[11]) const;
    // The Lab colour of the skin under an eye bag from three sample points; the bright skin
    // colour when no sample can be read. Returns `colour`.
    double* SampleEyeBagColor(double colour[3], const CSelectedRegion& eyeBag, const CImageDataInfo& image,
                              const LandmarkPoint* samples) const;

    // Skin colour boxes from the cheeks and nose (face_skin_boxes.cpp); also fills
    // skinBoxCounts with the samples' luma range.
    void CalcSkinColorBoxes(double skinBox[6], double warmBox[6], const CImageDataInfo& image);
    // The area inside the jaw line raised over the forehead, clipped to the image; false (the
    // region unchanged) for a profile face or a failed drawing.
    bool GenerateSkinRestrictRegion(CSelectedRegion& region, const CImageDataInfo& image) const;
    // skinToneStats from the face region, limited to the skin-restrict area when there is one
    // (skin_color_stats.cpp).
    void CalcSkinToneStats(const CImageDataInfo& image);

    // The masks of the face's parts, built in this order after CalcMeasures: eyebrows, eyes,
    // nose, mouth, the skin region, eye bags, cheeks, contour shading, then the skin samples.
    // Each builder empties the slots it writes before drawing them.
    void GenerateEyebrowRegions(const CImageDataInfo& image);      // face_eye_regions.cpp
    void GenerateEyeRegions(const CImageDataInfo& image);          // face_eye_regions.cpp
    void GenerateNoseRegion(const CImageDataInfo& image);          // face_eyebag_nose_regions.cpp
    void GenerateMouthRegions(const CImageDataInfo& image);        // face_mouth_regions.cpp
    // The skin region into the target, or into slot 0 when the target is null; progress is
    // called 3 (frontal) or 4 (profile) times when given (face_skin_region.cpp).
    void GenerateFaceRegion(CSelectedRegion* target, const CImageDataInfo& image, std::int32_t onlyOneFace,
                            void (*progress)());
    void GenerateEyeBagRegions(const CImageDataInfo& image);       // face_eyebag_nose_regions.cpp
    void GenerateCheekRegion();                                    // face_cheek_region.cpp
    void GenerateFaceContourRegions();                             // face_contour_regions.cpp
    void SampleSkinColors(const CImageDataInfo& image);            // face_skin_samples.cpp

    std::int32_t fitted = 0;
    std::int32_t profile = 0;
    std::int32_t mouthOpen = 0;
    std::uint16_t visibleParts = 0xFFFF;
    std::int32_t side = 1; // frontal: 1 when turned so the turn value is negative; profile: facing side
    std::int32_t onlyOneFace = 0;
    FACE_TEMPLATE frontalTemplate;
    PROFILE_TEMPLATE profileTemplate;
    LandmarkPoint frontalPoints[FRONTAL_SLOT_COUNT];
    LandmarkPoint profilePoints[PROFILE_SLOT_COUNT];
    FACE_MEASURES measures;
    Vector3d skinMean;
    std::vector<Vector3d> skinSamples;
    double skinBox1[6] = {}; // (min, max) of each of the three channels
    double skinBox2[6] = {};
    double skinToneStats[12] = {};
    double eyeBagStats[2][3] = {}; // left eye, right eye
    std::int32_t skinBoxCounts[2] = {};
    std::int32_t teethLevel = 0;
    double scale = 1.0;
    TPoint<std::int32_t> origin;
    FACE_RECT faceRegionRect;
    CWICBitmap thumbnail;
    CSelectedRegion partRegions[FACE_PART_REGION_COUNT];
    CSelectedRegion contourRegions[FACE_CONTOUR_REGION_COUNT];
    CSelectedRegion healAreas[2];
    CImageDataInfo skinAvgImage1;
    CImageDataInfo skinAvgImage2;
    TPoint<std::int32_t> skinAvgOrigin;
    // Non-zero: the two images above are reduced and stand for this size, read enlarged by
    // ResizeImage's automatic Lanczos resampling (ReadSkinAvgImage makes them whole).
    std::int32_t skinAvgWidth = 0;
    std::int32_t skinAvgHeight = 0;
    CSelectedRegion skinSampleRegions[3];

private:
    void CalcFrontalMeasures();
    void CalcProfileMeasures();
};

// The square of the photo a thumbnail shows: centred on the face box, covering it with its
// margins as far as they and the photo's borders allow. False when the face lies wholly
// outside the photo.
bool CalcThumbnailSquare(const POINTS_RECT& box, bool profile, std::int32_t imageWidth, std::int32_t imageHeight,
                         IntRect& square);

// Places the 87 detector points into the 83 frontal slots and gives the iris radius (half the
// largest of the four ring diameters). The slots of the iris edges are not written.
void MapDetectorLandmarks(LandmarkPoint (&slots)[FRONTAL_SLOT_COUNT], double& radius,
                          const std::vector<LandmarkPoint>& points);
