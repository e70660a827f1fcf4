// The face blob (version 2): a fitted face's flags, skin statistics, blended template, all
// landmark points and its face region, in one self-contained block of bytes. Everything else
// is rebuilt when the blob is read. The writer and the reader share one list of the fields
// at their offsets; integers are little-endian, doubles IEEE 754 binary64.
//
//   0   "face"                          235  skinBoxCounts (2 int32)
//   4   int32 total length              243  teethLevel (int32)
//   8   int16 version (2)               247  eyeBagStats, left then right (2 × 3 doubles)
//   10  int32 R, the region blob's length 295 faceRegionRect x, y, width, height (4 int32)
//   14  uint8 profile                   311  the template of the layout (T bytes)
//   15  uint8 mouthOpen                 311 + T   83 frontal points (int32 x, y)
//   16  uint16 visibleParts             975 + T   48 profile points
//   18  uint8 side                      1359 + T  part region 0 as an "rgn" blob (R bytes)
//   19  skinMean (3 doubles)            1359 + T + R  12 zero bytes
//   43  skinBox1, 91 skinBox2 (6 doubles each), 139 skinToneStats (12 doubles)
#include <atomic>
#include <cstring>

#include "face/face_model.h"
#include "face/face_step_image.h"
#include "foundation/blob_fields.h"

namespace {

std::atomic<StepImageHook> stepImageHook{nullptr};

// The unretouched working photo when the application offers one, else the image given.
const CImageDataInfo& SamplingImage(const CImageDataInfo& given)
{
    const StepImageHook hook = stepImageHook.load();
    const CImageDataInfo* step = hook ? hook(0) : nullptr;
    return step && step->IsValid() ? *step : given;
}

constexpr std::int64_t FRONTAL_TEMPLATE_BYTES = 2264;
constexpr std::int64_t PROFILE_TEMPLATE_BYTES = 1400;
constexpr std::int64_t TEMPLATE_OFFSET = 311;
constexpr std::int64_t POINTS_OFFSET = 311;   // + T
constexpr std::int64_t REGION_OFFSET = 1359;  // + T
constexpr std::int64_t PADDING_BYTES = 12;
constexpr std::int64_t RGN_HEADER_BYTES = 15; // "rgn", length, x, y
constexpr std::int64_t EMPTY_RGN_BYTES = 46;  // an "rgn" blob whose image holds no pixels
constexpr std::int16_t FACE_BLOB_VERSION = 2;
constexpr std::int64_t VECTOR_BYTES = 24;     // 8 reserved bytes, then x and y

std::int64_t TemplateBytes(std::int32_t profile) { return profile ? PROFILE_TEMPLATE_BYTES : FRONTAL_TEMPLATE_BYTES; }

// Writes fields at a cursor.
struct BlobWriter {
    unsigned char* at;
    void F64(const double& v) { WriteBlobF64(take(8), v); }
    void Vector(const CVector& v)
    {
        take(8); // reserved, zero
        F64(v.x);
        F64(v.y);
    }
    unsigned char* take(std::size_t n)
    {
        unsigned char* here = at;
        at += n;
        return here;
    }
};

// Reads fields at a cursor; the caller has checked that they lie inside the blob.
struct BlobReader {
    const unsigned char* at;
    void F64(double& v) { v = ReadBlobF64(take(8)); }
    void Vector(CVector& v)
    {
        take(8);
        F64(v.x);
        F64(v.y);
    }
    const unsigned char* take(std::size_t n)
    {
        const unsigned char* here = at;
        at += n;
        return here;
    }
};

template <class Io, class Vec, std::size_t N>
void Vectors(Io& io, Vec (&vectors)[N])
{
    for (auto& v : vectors)
        io.Vector(v);
}

template <class Io, class Dbl, std::size_t N>
void Doubles(Io& io, Dbl (&values)[N])
{
    for (auto& v : values)
        io.F64(v);
}

// The template layouts, in the order of their bytes (frontal 2264, profile 1400).
template <class Io, class Template>
void FrontalTemplateFields(Io& io, Template& t)
{
    io.F64(t.keyTurn);
    io.F64(t.keyVertical);
    io.F64(t.ratio);
    io.F64(t.scaleLeft);
    io.F64(t.scaleRight);
    io.F64(t.midline);
    Doubles(io, t.contourWidth);
    Vectors(io, t.leftEye);
    Vectors(io, t.rightEye);
    Vectors(io, t.leftIris);
    Vectors(io, t.rightIris);
    Vectors(io, t.leftEyebrow);
    Vectors(io, t.rightEyebrow);
    Vectors(io, t.nose);
    Vectors(io, t.closedMouth);
    Vectors(io, t.openMouth);
}

template <class Io, class Template>
void ProfileTemplateFields(Io& io, Template& t)
{
    io.F64(t.key);
    Vectors(io, t.contour);
    Vectors(io, t.nose);
    Vectors(io, t.eye);
    Vectors(io, t.iris);
    Vectors(io, t.eyebrow);
    Vectors(io, t.closedMouth);
    Vectors(io, t.openMouth);
}

static_assert(6 * 8 + 19 * 8 + (6 + 6 + 3 + 3 + 8 + 8 + 8 + 22 + 22) * VECTOR_BYTES == FRONTAL_TEMPLATE_BYTES);
static_assert(8 + (7 + 9 + 6 + 3 + 8 + 10 + 15) * VECTOR_BYTES == PROFILE_TEMPLATE_BYTES);

// The fixed fields from offset 19 to 311.
template <class Io, class Face>
void StatisticsFields(Io& io, Face& f)
{
    io.F64(f.skinMean.x);
    io.F64(f.skinMean.y);
    io.F64(f.skinMean.z);
    Doubles(io, f.skinBox1);
    Doubles(io, f.skinBox2);
    Doubles(io, f.skinToneStats);
}

bool WithinReach(std::int64_t value, std::int64_t size) { return value >= -size && value <= 2 * size; }

// A point or region origin no farther outside the image than the image's own size.
bool NearImage(std::int64_t x, std::int64_t y, const CImageDataInfo& image)
{
    return WithinReach(x, image.width) && WithinReach(y, image.height);
}

} // namespace

void SetStepImageHook(StepImageHook hook) { stepImageHook.store(hook); }

bool CFace::SaveData(std::vector<unsigned char>& out) const
{
    out.clear();
    const CSelectedRegion& region = partRegions[PART_FACE];
    if (!fitted || !region.IsValid())
        return false;
    std::vector<unsigned char> rgn;
    if (!region.SaveToBlob(rgn))
        return false;
    const std::int64_t T = TemplateBytes(profile);
    const auto R = static_cast<std::int64_t>(rgn.size());
    const std::int64_t total = REGION_OFFSET + T + R + PADDING_BYTES;
    if (total > INT32_MAX)
        return false;
    out.assign(static_cast<std::size_t>(total), 0);
    unsigned char* b = out.data();

    std::memcpy(b, "face", 4);
    WriteBlobI32(b + 4, static_cast<std::int32_t>(total));
    WriteBlobU16(b + 8, static_cast<std::uint16_t>(FACE_BLOB_VERSION));
    WriteBlobI32(b + 10, static_cast<std::int32_t>(R));
    b[14] = static_cast<unsigned char>(profile);
    b[15] = static_cast<unsigned char>(mouthOpen);
    WriteBlobU16(b + 16, visibleParts);
    b[18] = static_cast<unsigned char>(side);
    BlobWriter statistics{b + 19};
    StatisticsFields(statistics, *this);
    WriteBlobI32(b + 235, skinBoxCounts[0]);
    WriteBlobI32(b + 239, skinBoxCounts[1]);
    WriteBlobI32(b + 243, teethLevel);
    BlobWriter eyeBags{b + 247};
    Doubles(eyeBags, eyeBagStats[0]);
    Doubles(eyeBags, eyeBagStats[1]);
    WriteBlobI32(b + 295, faceRegionRect.x);
    WriteBlobI32(b + 299, faceRegionRect.y);
    WriteBlobI32(b + 303, faceRegionRect.width);
    WriteBlobI32(b + 307, faceRegionRect.height);
    BlobWriter layout{b + TEMPLATE_OFFSET};
    if (profile)
        ProfileTemplateFields(layout, profileTemplate);
    else
        FrontalTemplateFields(layout, frontalTemplate);
    unsigned char* points = b + POINTS_OFFSET + T;
    for (const LandmarkPoint& p : frontalPoints) {
        WriteBlobI32(points, p.x);
        WriteBlobI32(points + 4, p.y);
        points += 8;
    }
    for (const LandmarkPoint& p : profilePoints) {
        WriteBlobI32(points, p.x);
        WriteBlobI32(points + 4, p.y);
        points += 8;
    }
    std::memcpy(b + REGION_OFFSET + T, rgn.data(), rgn.size());
    return true;
}

int CFace::LoadData(const unsigned char* blob, size_t size, const CImageDataInfo& image)
{
    // The fixed part: any fault here leaves the face as it was.
    if (blob == nullptr || size <= 13 || !image.IsValid())
        return 0;
    const auto length = static_cast<std::int64_t>(std::min<size_t>(size, INT64_MAX));
    if (std::memcmp(blob, "face", 4) != 0 || ReadBlobI32(blob + 4) != length ||
        static_cast<std::int16_t>(ReadBlobU16(blob + 8)) != FACE_BLOB_VERSION)
        return 0;
    if (blob[14] > 1)
        return 0;
    const std::int32_t layout = blob[14];
    const std::int64_t T = TemplateBytes(layout);
    if (length < REGION_OFFSET + T + EMPTY_RGN_BYTES)
        return 0;
    LandmarkPoint frontal[FRONTAL_SLOT_COUNT], profileSlots[PROFILE_SLOT_COUNT];
    const unsigned char* at = blob + POINTS_OFFSET + T;
    for (LandmarkPoint& p : frontal) {
        p = {ReadBlobI32(at), ReadBlobI32(at + 4)};
        at += 8;
    }
    for (LandmarkPoint& p : profileSlots) {
        p = {ReadBlobI32(at), ReadBlobI32(at + 4)};
        at += 8;
    }
    for (const LandmarkPoint& p : frontal)
        if (!NearImage(p.x, p.y, image))
            return 0;
    for (const LandmarkPoint& p : profileSlots)
        if (!NearImage(p.x, p.y, image))
            return 0;

    // The region part, read aside before the face changes.
    const std::int64_t R = ReadBlobI32(blob + 10);
    const unsigned char* rgn = blob + REGION_OFFSET + T;
    CSelectedRegion region;
    const bool regionGood = R >= EMPTY_RGN_BYTES && (R - EMPTY_RGN_BYTES) % 2 == 0 &&
                            R <= length - (REGION_OFFSET + T) && std::memcmp(rgn, "rgn", 3) == 0 &&
                            ReadBlobI32(rgn + 3) == R &&
                            region.LoadFromBlob(rgn, static_cast<std::size_t>(R)) &&
                            NearImage(region.x, region.y, image);

    profile = layout;
    mouthOpen = blob[15];
    visibleParts = ReadBlobU16(blob + 16);
    side = blob[18];
    BlobReader statistics{blob + 19};
    StatisticsFields(statistics, *this);
    skinBoxCounts[0] = ReadBlobI32(blob + 235);
    skinBoxCounts[1] = ReadBlobI32(blob + 239);
    teethLevel = ReadBlobI32(blob + 243);
    BlobReader eyeBags{blob + 247};
    Doubles(eyeBags, eyeBagStats[0]);
    Doubles(eyeBags, eyeBagStats[1]);
    faceRegionRect = {ReadBlobI32(blob + 295), ReadBlobI32(blob + 299), ReadBlobI32(blob + 303),
                      ReadBlobI32(blob + 307)};
    BlobReader fields{blob + TEMPLATE_OFFSET};
    if (layout)
        ProfileTemplateFields(fields, profileTemplate);
    else
        FrontalTemplateFields(fields, frontalTemplate);
    std::copy(std::begin(frontal), std::end(frontal), frontalPoints);
    std::copy(std::begin(profileSlots), std::end(profileSlots), profilePoints);

    if (!regionGood) {
        partRegions[PART_FACE].Clear();
        Reset();
        return 0;
    }
    // Everything but the face region is rebuilt from the points, in the usual build order.
    partRegions[PART_FACE] = std::move(region);
    fitted = 1;
    CalcMeasures();
    GenerateEyebrowRegions(image);
    GenerateEyeRegions(image);
    GenerateNoseRegion(image);
    GenerateMouthRegions(image);
    GenerateEyeBagRegions(image);
    GenerateCheekRegion();
    GenerateFaceContourRegions();
    SampleSkinColors(SamplingImage(image));
    GenerateThumbnail(image);
    return 1;
}
