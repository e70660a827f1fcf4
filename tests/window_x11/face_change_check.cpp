// Where a retouched photo differs from its original, told apart by the face's regions:
// "face_change_check <original> <retouched>" finds the one face of the original as the program
// does (detection on the photo as read, the model fitted on the photo in the working colour
// space, the regions of a photo with one face), and prints
// "inside <pixels> outside <levels>": how many pixels inside the face's regions or the reach of
// its reshape differ by more than 2 levels in a sample, and the largest sample difference of
// any pixel outside them. A pixel counts as inside when a region's mask is not zero within
// 2 pixels of it (the program builds the same masks; their feathered edges may round
// otherwise). Exits 1 when a photo cannot be read, the sizes differ, or no face is found.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imagefile/photo_reader.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/library_startup.h"

namespace {

// A mask of the photo's size: 1 inside the face's regions and the reshape's reach.
std::vector<std::uint8_t> FaceArea(const CFace& face, int width, int height)
{
    std::vector<std::uint8_t> inside(std::size_t(width) * height, 0);
    const auto mark = [&](const CSelectedRegion& region) {
        if (!region.IsValid())
            return;
        for (int y = 0; y < region.mask.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(0, y));
            for (int x = 0; x < region.mask.width; ++x) {
                const int px = region.x + x, py = region.y + y;
                if (row[x] != 0 && px >= 0 && py >= 0 && px < width && py < height)
                    inside[std::size_t(py) * width + px] = 1;
            }
        }
    };
    for (const CSelectedRegion& region : face.partRegions)
        mark(region);
    for (const CSelectedRegion& region : face.contourRegions)
        mark(region);
    for (const CSelectedRegion& region : face.healAreas)
        mark(region);
    // The reshape's warps move the outline and the features, and pull the pixels around the
    // outline with them: up to a third of the face's size beyond its outline's box.
    double left = width, top = height, right = 0, bottom = 0;
    for (int k = 0; k < 83; ++k) {
        left = std::min(left, double(face.frontalPoints[k].x));
        top = std::min(top, double(face.frontalPoints[k].y));
        right = std::max(right, double(face.frontalPoints[k].x));
        bottom = std::max(bottom, double(face.frontalPoints[k].y));
    }
    const double reach = std::max(right - left, bottom - top) / 3.0;
    for (int y = std::max(0, int(top - reach)); y < std::min(height, int(bottom + reach) + 1); ++y)
        for (int x = std::max(0, int(left - reach)); x < std::min(width, int(right + reach) + 1); ++x)
            inside[std::size_t(y) * width + x] = 1;
    // Grown by 2 pixels.
    std::vector<std::uint8_t> grown(inside.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int dy = -2; dy <= 2 && !grown[std::size_t(y) * width + x]; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < width && py < height && inside[std::size_t(py) * width + px]) {
                        grown[std::size_t(y) * width + x] = 1;
                        break;
                    }
                }
    return grown;
}

int Sample(const CImageDataInfo& image, int x, int y, int c)
{
    const std::uint8_t* pixel = image.GetPixelPtr(x, y);
    if (image.bytesPerChannel == 2)
        return reinterpret_cast<const std::uint16_t*>(pixel)[c] >> 8;
    return pixel[c];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: face_change_check <original> <retouched>\n";
        return 2;
    }
    ImageProcess::IPConfigs configs;
    if (ImageProcess::Initialize(&configs) < 0) {
        std::cout << "no image library\n";
        return 1;
    }
    ImageProcess::ColorProfile::Initialize();
    ImageFile::IMAGE_FILE_DATA originalData, retouchedData;
    CImageDataInfo original, retouched;
    if (ImageFile::LoadPhotoByKind(originalData, original, argv[1], nullptr) != ImageFile::ERR_OK ||
        ImageFile::LoadPhotoByKind(retouchedData, retouched, argv[2], nullptr) != ImageFile::ERR_OK) {
        std::cout << "unreadable\n";
        return 1;
    }
    if (original.width != retouched.width || original.height != retouched.height ||
        original.channels < 3 || retouched.channels < 3) {
        std::cout << "sizes differ\n";
        return 1;
    }
    const ImageProcess::ColorProfile::Profile& profile = originalData.profile.IsValid()
                                                             ? originalData.profile
                                                             : ImageProcess::ColorProfile::GetStandardProfile(0);
    FACE_DETECT_SCALE scale;
    LoadNivraLibrary(scale);
    std::vector<FACE_DETECT_RESULT> faces;
    DetectFaces(scale, original, profile, faces);
    CImageDataInfo working;
    ImageProcess::ColorProfile::Profile workingProfile;
    workingProfile.Assign(ImageProcess::ColorProfile::CameraRGBProfile);
    CFace face;
    if (faces.size() != 1 || !working.New(original.width, original.height, 3, 2) ||
        !ImageProcess::ColorProfile::ConvertImageBetweenProfiles(working, original, 0, 0, profile, workingProfile,
                                                                 nullptr, nullptr) ||
        face.InitFromLandmarks(faces[0].points, working) != 1 || face.profile) {
        std::cout << "no face (" << faces.size() << " found)\n";
        return 1;
    }
    face.CalcMeasures();
    face.GenerateEyebrowRegions(working);
    face.GenerateEyeRegions(working);
    face.GenerateNoseRegion(working);
    face.GenerateMouthRegions(working);
    face.GenerateFaceRegion(nullptr, working, 1, nullptr);
    face.GenerateEyeBagRegions(working);
    face.GenerateCheekRegion();
    face.GenerateFaceContourRegions();

    const std::vector<std::uint8_t> inside = FaceArea(face, original.width, original.height);
    std::int64_t changedInside = 0;
    int largestOutside = 0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(Sample(original, x, y, c) - Sample(retouched, x, y, c)));
            if (inside[std::size_t(y) * original.width + x])
                changedInside += most > 2;
            else
                largestOutside = std::max(largestOutside, most);
        }
    ImageProcess::Release();
    std::cout << "inside " << changedInside << " outside " << largestOutside << "\n";
    return 0;
}
