// The process-wide cache of Little CMS transforms between pairs of profiles. One entry per
// (source, destination, proof) holds a transform for each pixel layout the program uses;
// entries are made once, never change afterwards and live until the process ends, so any
// thread may run them at once without a lock.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/locks.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/matrix_shaper_transform.h"

namespace ImageProcess::ColorProfile {

// Pixel-layout slots of an entry; B, G, R means blue first in memory, as images store it.
enum TRANSFORM_SLOT : int {
    SLOT_BGR_8 = 0,
    SLOT_BGR_16 = 1,
    SLOT_BGRA_8 = 2,
    SLOT_BGRA_16 = 3,
    SLOT_RGB_FLOAT = 4,
    SLOT_RGBA_FLOAT = 5,
    SLOT_COUNT = 6,
};

// The slot for an image of that many bytes per channel and channels.
int TransformSlotFor(int bytesPerChannel, int channels);
// Bytes per pixel of a slot's layout; 0 for a slot that does not exist.
int TransformSlotPixelBytes(int slot);

constexpr std::int32_t kTransformFlags = cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE;

// The Little CMS flags the transform of a slot is made with, from the entry's flags. The
// 16-bit slots are not precalculated: Little CMS precalculates a 16-bit transform as a
// sampled grid, which bends colours next to the edge of the smaller gamut by up to 30 8-bit
// levels (CameraRGB to sRGB), so they run the profiles' own curves and matrices instead.
// Between two profiles of curves and a matrix, the entry's matrixShaper16 gives the same
// samples from tables, several times faster.
cmsUInt32Number TransformSlotFlags(int slot, std::int32_t flags);

struct TRANSFORM_ENTRY {
    cmsHTRANSFORM transforms[SLOT_COUNT] = {};
    // Runs the 16-bit slots when both profiles are made of curves and a matrix; else null.
    std::unique_ptr<MatrixShaperTransform> matrixShaper16;
    // The key: descriptions of the profiles, intent (always relative colorimetric), whether a
    // proof profile is recorded, and the Little CMS flags.
    std::string source;
    std::string destination;
    std::string proof;
    std::int32_t intent = INTENT_RELATIVE_COLORIMETRIC;
    std::int32_t proofing = 0;
    std::int32_t flags = kTransformFlags;
};

class Transforms {
public:
    Transforms() = default;
    virtual ~Transforms();
    Transforms(const Transforms&) = delete;
    Transforms& operator=(const Transforms&) = delete;

    // The cached entry from source to destination; null when no conversion is needed (the
    // same profile) or none can be made (an invalid profile, a transform Little CMS refuses).
    static const TRANSFORM_ENTRY* Get(const Profile& source, const Profile& destination, const Profile* proof);
    const TRANSFORM_ENTRY* Find(const Profile& source, const Profile& destination, const Profile* proof,
                                std::int32_t flags);

    // Converts rows pixels x rows of the slot's layout, `stride` bytes apart in both buffers
    // (which may be the same). Without an entry the pixels are copied. False for null rows, no
    // pixels, a stride of 2 or less or shorter than a row of several, or an unknown slot.
    static bool TransformRows(const TRANSFORM_ENTRY* entry, int slot, const void* source, void* destination,
                              std::uint32_t pixels, std::uint32_t rows, std::uint32_t stride);

    static Transforms& Instance();
    std::size_t EntryCount();

private:
    // An entry being made: who asks for the same pair meanwhile waits for it, nobody else.
    struct Making {
        std::unique_ptr<TRANSFORM_ENTRY> entry;
        std::shared_future<const TRANSFORM_ENTRY*> made;
    };
    static bool MakeTransforms(TRANSFORM_ENTRY& entry, const Profile& source, const Profile& destination,
                               const Profile* proof);

    std::vector<TRANSFORM_ENTRY*> entries;
    std::vector<std::shared_ptr<Making>> making;
    win32_lock lock;
};

} // namespace ImageProcess::ColorProfile
