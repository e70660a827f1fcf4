// The program's side of the batch: its settings record (the batch settings plus the
// adjustment preset to apply and what becomes of photos without a face), its batch presets
// (".mvqbat" files, root "mvq_batch_preset"), the loading of an adjustment preset into the
// processor's values, and the copy of the photos without a face into a folder of their own.
//
// The zero identifier means "no adjustment preset" here as everywhere in the preset code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/adjustment_preset.h"
#include "batch/batch_processor.h"
#include "batch/batch_params.h"
#include "batch/batch_progress.h"
#include "batch/batch_worker.h"
#include "foundation/unique_id.h"

constexpr const char* BatchPresetTypeName = "mvq_batch_preset";
constexpr const char* BatchPresetExtension = ".mvqbat";

// "No Face Detected" in the user's Desktop folder.
std::string DefaultNoFaceFolder();

class CMVQBatchParams : public CVCTRL::CBatchParams {
public:
    CMVQBatchParams();

    void CopyTo(CVCTRL::CBatchParams& other) const override;
    // The batch settings by their section rules, then the four members of this record
    // unconditionally (when the other is one of these records).
    void Assign(const CVCTRL::CBatchParams& other) override;
    // After the batch settings: "preset" (only for an adjustment preset), "copyNoFaceFiles",
    // "showNoFaceDir" and "noFaceDir" (an element without text for an empty folder).
    void ToXml(TiXmlElement* node, bool presetForm) const override;
    // "preset": a malformed or missing text is no preset; the two switches and the folder
    // keep their values where the element or its text is missing.
    void FromXml(const TiXmlElement* node, bool presetForm) override;

    UniqueID preset;           // zero: no adjustment preset
    bool copyNoFaceFiles = true;
    std::string noFaceDir = DefaultNoFaceFolder();
    bool showNoFaceDir = true;
};

// A named, stored set of the program's batch settings.
class CMVQBatchPreset : public CAdjustmentPreset {
public:
    CMVQBatchPreset();

    void CopyFrom(const CAdjustmentPreset& source) override;
    // The preset form of the settings: no dialog state, no pattern history.
    void WriteContent(TiXmlElement& root) const override;
    bool ReadContent(const TiXmlElement& root) override;

    std::unique_ptr<CMVQBatchParams> params = std::make_unique<CMVQBatchParams>();
};

class CMVQBatchPresets : public CAdjustmentPresets {
public:
    std::unique_ptr<CAdjustmentPreset> CreateEmptyPreset() const override;
};

// What choosing an adjustment preset for the batch does: the processor's values go back to
// the make-over defaults and zero reshape values, `params.preset` takes the identifier, and
// the groups the preset's category mask names are copied from the preset value by value
// (skin details, skin colour, face contour, facial features, reshape; redeye_darken never).
// The zero identifier, or one no adjustment preset has, leaves the defaults; the result says
// whether a preset was loaded.
bool OnPresetSelected(CMVQBatchProcessor& processor, CMVQBatchParams& params, const CAdjustmentPresets& presets,
                      const UniqueID& id);

// Copies every photo of the run's no-face map (in the map's order) into `folder` under the
// name the batch would have given it and the photo's own extension, never over an existing
// file: a taken name gets "(1)", "(2)", ... before the extension. Stops between files when
// asked to; each failure becomes the error line "target: message" and the copy goes on.
// Returns the number of files copied.
std::int32_t CopyNoFaceFilesWorker(const CVCTRL::BATCH_RUN& run, const std::string& folder,
                                   CVCTRL::IBatchProgress& progress);
