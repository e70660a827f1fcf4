// The interface through which the batch worker hands each loaded photo to the processor that
// retouches it. The worker calls, per photo: IsActive; then, for an active processor,
// UsesRawState to pick the loader, Prepare, GetProgressUnits and GetExtraProgressUnits, and
// ProcessImage (or ProcessImageWithRawState) and FinishImage. Everything runs on the worker's
// thread. The callbacks may be null; a processor reports each finished step through
// `nextStep` and the position inside a step through `stepProgress`.
#pragma once

#include <cstdint>
#include <string>

#include "face/step_callback.h"
#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"
#include "imagefile/metadata_edit_items.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/raw_develop_state.h"

namespace CVCTRL {

// What Prepare found in a photo.
enum class BatchPrepareResult {
    Ready,       // the photo is to be processed
    NoFace,      // nothing to work on: the photo is set aside, no error
    Unavailable, // the processor could not look (no detection library, an invalid image): an error
};

class IBatchEditProcessor {
public:
    // Leaves the image converted into the output profile (the photo's own when null) at 16
    // bits per channel (sixteenBit) or 8.
    virtual bool ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                              const ImageProcess::ColorProfile::Profile* outputProfile, StepCallback nextStep,
                              TileProgressCallback stepProgress) = 0;
    virtual bool ProcessImageWithRawState(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data,
                                          ImageProcess::RawDevelopState& rawState, bool sixteenBit,
                                          const ImageProcess::ColorProfile::Profile* outputProfile,
                                          StepCallback nextStep, TileProgressCallback stepProgress) = 0;
    // After the resize, before saving; false fails the photo.
    virtual bool FinishImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, const std::string& outputPath,
                             const ImageProcess::ColorProfile::Profile* outputProfile, StepCallback nextStep,
                             TileProgressCallback stepProgress) = 0;
    // The steps this processor will report for a photo of that size (after Prepare).
    virtual std::int32_t GetProgressUnits(std::int32_t width, std::int32_t height) = 0;
    virtual std::int32_t GetExtraProgressUnits(std::int32_t width, std::int32_t height) = 0;
    // Whether the processor would change anything; an inactive one is not consulted further.
    virtual bool IsActive() = 0;
    virtual BatchPrepareResult Prepare(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data) = 0;
    virtual bool UsesRawState() = 0;
    // The batch's metadata edits, or null when the metadata switch is off.
    virtual void OnMetadataEditsChanged(const ImageFile::MetadataModifyItems* items) = 0;
    virtual ~IBatchEditProcessor() = default;
};

} // namespace CVCTRL
