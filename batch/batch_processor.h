// The program's batch processor: every face of a photo retouched with the values of one
// adjustment preset. Prepare finds the faces and lays out the tile grid; ProcessImage converts
// the photo into the working space, fits a face model to each detection, builds the faces'
// regions, runs the make-over and the reshape over the whole photo (tile by tile on very
// large photos) and converts the result into the output profile.
//
// Tiles. The make-over and the warps blur with recursive filters, whose result depends on the
// whole rectangle they are given; so each stage runs once on an area fixed by the faces (their
// regions; the warps' extent with what the warps read around it), and every tile takes its
// part of it. Any tile grid gives the bytes of one tile.
//
// The owner writes the two value blocks; the processor only reads them. Prepare, then
// GetProgressUnits, then ProcessImage, for one photo before the next is prepared; everything
// runs on the batch worker's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/adjust_param.h"
#include "batch/batch_edit_processor.h"
#include "face/face_detect_types.h"
#include "face/face_detection.h"
#include "foundation/aligned_array.h"
#include "foundation/image_data_info.h"

class CMVQBatchProcessor : public CVCTRL::IBatchEditProcessor {
public:
    // The make-over defaults and zero reshape values. Detection uses `detectionScale` (the
    // application's shared setting), or a scale of the processor's own when null.
    explicit CMVQBatchProcessor(FACE_DETECT_SCALE* detectionScale = nullptr);
    ~CMVQBatchProcessor() override = default;
    CMVQBatchProcessor(const CMVQBatchProcessor&) = delete;
    CMVQBatchProcessor& operator=(const CMVQBatchProcessor&) = delete;

    bool ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                      const ImageProcess::ColorProfile::Profile* outputProfile, StepCallback nextStep,
                      TileProgressCallback stepProgress) override;
    // Never asked for: the processor works on the photo, not on a RAW state.
    bool ProcessImageWithRawState(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data,
                                  ImageProcess::RawDevelopState& rawState, bool sixteenBit,
                                  const ImageProcess::ColorProfile::Profile* outputProfile, StepCallback nextStep,
                                  TileProgressCallback stepProgress) override;
    bool FinishImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, const std::string& outputPath,
                     const ImageProcess::ColorProfile::Profile* outputProfile, StepCallback nextStep,
                     TileProgressCallback stepProgress) override;
    // tiles × (18 × faces + 7) after a preparation that found faces, else 0.
    std::int32_t GetProgressUnits(std::int32_t width, std::int32_t height) override;
    std::int32_t GetExtraProgressUnits(std::int32_t width, std::int32_t height) override;
    // Whether the values would change a photo: HasAdjustments, and also non-default detail
    // levels and any contour shading (texture_size counts only with a texture amount, which
    // HasAdjustments already counts).
    bool IsActive() override;
    // Ready with at least one face, NoFace with none, Unavailable when detection could not
    // look (no face library, an invalid photo).
    CVCTRL::BatchPrepareResult Prepare(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data) override;
    bool UsesRawState() override;
    void OnMetadataEditsChanged(const ImageFile::MetadataModifyItems* items) override;

    // The faces and tiles of the last prepared photo.
    const std::vector<FACE_DETECT_RESULT>& Detections() const { return detections; }
    std::int32_t TileCount() const { return static_cast<std::int32_t>(tiles.size()); }

    MAKEOVER_VALUES makeover; // the make-over defaults at construction
    RESHAPE_VALUES reshape;   // all 0 at construction
    // The tile side; 0 takes the memory-based side (at least 512). Tests force small tiles.
    std::int32_t tileSide = 0;

private:
    bool Retouch(CImageDataInfo& working, StepCallback nextStep, TileProgressCallback stepProgress);

    FACE_DETECT_SCALE ownScale;
    FACE_DETECT_SCALE* scale;
    std::vector<FACE_DETECT_RESULT> detections;
    fast_array<IntRect, 1> tiles;
};
