// The batch settings: the batch mode, where and under which names the results go, the output
// format, the optional basic edits (rotate, flip, resize) and metadata edits, what to do with
// existing files and after a run, and the state of the dialog's input list. The record writes
// itself as child elements of a node in two forms: the settings form of "batch.xml" (every
// key) and the preset form of batch presets (only what a preset carries, sections only where
// they are switched on). Reading never fails: missing elements and unknown words fall back to
// fixed values, and a null node is ignored.
//
// The batch feature byte hides sections of the batch for the whole process (0x01 the mode
// choice, 0x02 the basic edits, 0x04 the metadata edits); the XML code leaves hidden sections
// out and reads them as off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_features.h"
#include "batch/resize_options.h"
#include "imagefile/metadata_edit_items.h"
#include "imageprocess/color_profile.h"

class TiXmlElement;

namespace CVCTRL {

enum BatchMode : std::int32_t { BATCH_MODE_CONVERT = 0, BATCH_MODE_RENAME = 1, BATCH_MODE_EDIT = 2 };
enum BatchOverwrite : std::int32_t {
    BATCH_OVERWRITE_ASK = 0,
    BATCH_OVERWRITE_RENAME = 1,
    BATCH_OVERWRITE_REPLACE = 2,
    BATCH_OVERWRITE_SKIP = 3,
};
enum BatchFileType : std::int32_t { BATCH_FILE_JPEG = 1, BATCH_FILE_TIFF = 2, BATCH_FILE_PNG = 4, BATCH_FILE_BMP = 5 };

struct BATCH_FILE_FORMAT {
    std::int32_t file_type = BATCH_FILE_JPEG;
    std::int32_t quality = 98;
    std::int32_t compression = 2; // 0 none, 1 LZW, 2 ZIP
    bool sixteenBit = false;
    std::string color_space;      // the output profile's name
    // The resolved output profile, borrowed from the profile lists (never owned).
    const ImageProcess::ColorProfile::Profile* profile = nullptr;
    std::int32_t remove_metadata = 0;
    bool remove_all_metadata = false;
};

struct BATCH_OUTPUT_OPTIONS {
    bool to_source_folder = false;
    std::string folder;
    bool create_date_subfolder = false;
    bool date_ymd = true;
    std::int32_t date_sep = 1; // 0 none, 1 "-", 2 "_"
    std::string filename = "*";
    std::int32_t num_start = 1;
    std::vector<std::string> filename_list = DefaultPatterns();
    BATCH_FILE_FORMAT format;

    static std::vector<std::string> DefaultPatterns();
};

struct BATCH_BASIC_EDIT {
    bool rotateFlip = false;
    std::int32_t rotate = 0; // 0 none, 1 a quarter turn counter-clockwise, 2 clockwise, 3 a half turn
    std::int32_t flip = 0;   // 0 none, 1 left to right, 2 top to bottom
    bool resizeEnabled = false;
    RESIZE_OPTIONS resize;
};

struct CBatchParams {
    CBatchParams();
    virtual ~CBatchParams();
    CBatchParams(const CBatchParams&) = delete;
    CBatchParams& operator=(const CBatchParams&) = delete;

    // Copies everything but the dialog-state keys into `other`.
    virtual void CopyTo(CBatchParams& other) const;
    // Takes the other record's settings by the section rules: the output format only outside
    // the rename mode, the basic edits and metadata edits only where the other switches them
    // on; never the pattern history or the dialog-state keys.
    virtual void Assign(const CBatchParams& other);
    virtual void ToXml(TiXmlElement* node, bool presetForm) const;
    virtual void FromXml(const TiXmlElement* node, bool presetForm);

    // Whether a metadata edit takes part: the switch is on and an item is enabled.
    bool HasMetadataEdits() const;

    std::int32_t mode = BATCH_MODE_EDIT;
    BATCH_OUTPUT_OPTIONS output;
    BATCH_BASIC_EDIT basic_edit;
    bool metadataEnabled = false;
    ImageFile::MetadataModifyItems metadataItems;
    std::int32_t overwrite_option = BATCH_OVERWRITE_ASK;
    bool show_folder_after_batch = true;
    bool remove_processed = false;

    // Dialog state.
    std::int32_t input_file_type = 0;
    std::int32_t sort = 0;
    bool ascending = true;
    std::int32_t thumb_type = 0;
    bool preview_effect = true;
    bool thumb_quality = false;
    std::string last_input_folder;
};

// The output profile of that name: a built-in profile, else one of the system profile list;
// null for an empty or unknown name.
const ImageProcess::ColorProfile::Profile* ResolveOutputProfile(const std::string& name);

} // namespace CVCTRL
