// The face's skin colour samples: the photo's colours at the skin sample points of the cheeks,
// beside the nose and round the mouth, their mean, and the skin averages derived from them.
#include <algorithm>

#include "face/face_model.h"
#include "face/face_statistics.h"

void CFace::SampleSkinColors(const CImageDataInfo& image)
{
    skinSamples.clear();
    Vector3d sum;
    std::size_t count = 0;
    const auto read = [&](const LandmarkPoint& p) {
        Vector3d colour;
        if (!image.GetPixelColor(colour, p.x, p.y))
            return;
        skinSamples.push_back(colour);
        sum.x += colour.x, sum.y += colour.y, sum.z += colour.z;
        ++count;
    };
    if (!profile) {
        const std::size_t n = std::min(measures.leftSkinSamples.size(), measures.rightSkinSamples.size());
        for (std::size_t i = 0; i < n; ++i) {
            read(measures.leftSkinSamples[i]);
            read(measures.rightSkinSamples[i]);
        }
    } else {
        for (const LandmarkPoint& p : measures.profileSkinSamples)
            read(p);
    }
    // Without a single sample inside the photo the face keeps the skin colour it had.
    if (count > 0)
        skinMean = {sum.x / count, sum.y / count, sum.z / count};

    const double b = profile ? measures.faceSize : std::max(measures.leftEyeWidth, measures.rightEyeWidth);
    const CSelectedRegion& skin = partRegions[PART_FACE];
    // The last averages are made over in their storage when their size stays; the coarse blur
    // the averages are made with is not kept, and the median and fine blur are kept at the size
    // they were made at: the skin operation enlarges the rows it reads.
    if (!GenerateSkinAvgs(image, skin, skinAvgImage1, nullptr, skinAvgImage2, skinSampleRegions[0],
                          skinSampleRegions[1], skinSampleRegions[2], 0.08 * b, 0.6 * b, 0.1 * b, &skinAvgWidth,
                          &skinAvgHeight)) {
        skinAvgImage1.Empty();
        skinAvgImage2.Empty();
        skinAvgWidth = skinAvgHeight = 0;
        for (CSelectedRegion& region : skinSampleRegions)
            region.Clear();
    }
    skinAvgOrigin = {std::max(skin.x, 0), std::max(skin.y, 0)};
}
