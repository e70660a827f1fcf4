// A batch processor for tests that retouches nothing: it converts each photo into the output
// profile as a processor must leave it, takes one progress unit a photo and has every photo
// ready. Tests override what they watch or steer.
#pragma once

#include "batch/batch_edit_processor.h"
#include "imageprocess/color_convert.h"

namespace CVCTRL {

class PassThroughProcessor : public IBatchEditProcessor {
public:
    using Profile = ImageProcess::ColorProfile::Profile;

    bool ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                      const Profile* outputProfile, StepCallback, TileProgressCallback stepProgress) override
    {
        return Convert(image, data, sixteenBit, outputProfile, stepProgress);
    }
    bool ProcessImageWithRawState(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA&, ImageProcess::RawDevelopState&, bool,
                                  const Profile*, StepCallback, TileProgressCallback) override
    {
        return false;
    }
    bool FinishImage(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA&, const std::string&, const Profile*, StepCallback,
                     TileProgressCallback) override
    {
        return true;
    }
    std::int32_t GetProgressUnits(std::int32_t, std::int32_t) override { return 1; }
    std::int32_t GetExtraProgressUnits(std::int32_t, std::int32_t) override { return 0; }
    bool IsActive() override { return true; }
    BatchPrepareResult Prepare(CImageDataInfo&, ImageFile::IMAGE_FILE_DATA&) override
    {
        return BatchPrepareResult::Ready;
    }
    bool UsesRawState() override { return false; }
    void OnMetadataEditsChanged(const ImageFile::MetadataModifyItems*) override {}

protected:
    // The photo in the output profile (its own without one), at the depth asked for.
    static bool Convert(CImageDataInfo& image, const ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                        const Profile* outputProfile, TileProgressCallback stepProgress)
    {
        CImageDataInfo out;
        if (!out.New(image.width, image.height, 3, sixteenBit ? 2 : 1) ||
            !ImageProcess::ColorProfile::ConvertImageBetweenProfiles(
                out, image, 0, 0, data.profile, outputProfile != nullptr ? *outputProfile : data.profile, nullptr,
                stepProgress))
            return false;
        image.Swap(out);
        return true;
    }
};

} // namespace CVCTRL
