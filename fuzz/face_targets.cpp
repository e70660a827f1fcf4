// The face blob ("face.dat" of a filter-plug-in run): what loads onto a photo saves, and what
// it saves loads again and saves to the same bytes.
#include <vector>

#include "face/face_model.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "imageprocess/color_profile.h"

namespace fuzz {

namespace {

// The photo every blob is loaded onto: a soft 16-bit gradient, so the rebuilt regions and the
// skin sampling have colours to read.
const CImageDataInfo& Photo()
{
    static const CImageDataInfo photo = [] {
        ImageProcess::ColorProfile::Initialize();
        CImageDataInfo image(640, 480, 3, 2);
        for (std::int32_t y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
            for (std::int32_t x = 0; x < image.width; ++x) {
                row[3 * x] = static_cast<std::uint16_t>(30000 + 40 * x);
                row[3 * x + 1] = static_cast<std::uint16_t>(25000 + 30 * y);
                row[3 * x + 2] = static_cast<std::uint16_t>(20000 + 20 * (x + y));
            }
        }
        return image;
    }();
    return photo;
}

} // namespace

void FaceBlob(const std::uint8_t* data, std::size_t size)
{
    QuietDiagnostics();
    const CImageDataInfo& photo = Photo();
    CFace face;
    if (face.LoadData(data, size, photo) != 1) {
        Check(face.fitted == 0, "a refused face blob leaves no fitted face");
        return;
    }
    Check(face.partRegions[PART_FACE].IsValid(), "a loaded face has its skin region");
    std::vector<unsigned char> saved;
    Check(face.SaveData(saved), "a loaded face saves");
    CFace again;
    Check(again.LoadData(saved.data(), saved.size(), photo) == 1, "a saved face loads");
    std::vector<unsigned char> savedAgain;
    Check(again.SaveData(savedAgain) && savedAgain == saved, "a saved face loads as itself");
}

} // namespace fuzz
