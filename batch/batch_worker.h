// The batch worker: one run over the items the start prepared. For each photo it loads the
// file, lets the processor retouch it, applies the optional basic edits, writes the result in
// the chosen format under the prepared name, applies the optional metadata edits and records
// what happened. Every failure becomes one line of the progress's error list (the photo's
// name, the message, then the path concerned: BatchPhotoErrorLine) and the run goes on with
// the next photo; what the user should know of photos written all the same is gathered over
// the run and told once it has ended (TellBatchNotices).
//
// Existing files. A target that existed before the run is renamed around ("name(1).ext",
// "name(2).ext", ...), replaced or skipped as the overwrite option says; a file this run wrote
// itself is never replaced by another of its photos, whatever the option (the later one gets
// the next free "(n)"); a target that is one of the run's own input photos is an error of that
// photo; a target the user may not write is an error, never unlocked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_edit_processor.h"
#include "batch/batch_items.h"
#include "batch/batch_params.h"
#include "batch/batch_progress.h"
#include "imagefile/image_file.h"
#include "imagefile/save_options.h"
#include "imageprocess/raw_develop_state.h"

namespace CVCTRL {

// One run: what the start prepared, what the worker records, and whom it tells. A further
// pass of the same run (Retry) takes the same record and passes over the items that are done.
struct BATCH_RUN {
    const CBatchParams* params = nullptr;
    std::vector<BATCH_INPUT_ITEM> inputs;
    std::vector<BATCH_OUTPUT_ITEM> outputs; // same length, item i belongs to input i
    // Output folder → the last input item written there.
    std::map<std::string, std::int32_t> foldersWritten;
    // Input path → the item of a photo without a face.
    std::map<std::string, std::int32_t> noFaceInputs;
    IBatchEditProcessor* processor = nullptr; // may be null
    IBatchProgress* progress = nullptr;       // required
    // Called with the input path of every photo written, when remove_processed is on.
    std::function<void(const std::string& inputPath)> itemProcessed;
    // The files this run has written, over all its passes.
    std::set<std::string> written;
    // The photos written without the camera's maker notes, over all passes (their output
    // paths): left out where they would split a JPEG's EXIF, or not copied by the metadata tool.
    std::vector<std::string> makerNotesLeftOut = {};
    std::vector<std::string> makerNotesNotCopied = {};
};

// Runs one pass; 0. While it runs the run's progress is the current batch progress (and the
// image kernels' batch progress function is installed); both are put back afterwards.
int RunBatchWorker(BATCH_RUN& run);

// Once the run's passes are over: tells the run's progress, as notices, what the user should
// know of photos written all the same, one notice per kind that happened, each naming the
// photos concerned by their file names (at most kNoticeNamesShown, then how many more; a long
// name cut in its middle, so that no line is too wide for a message box).
inline constexpr std::size_t kNoticeNamesShown = 5;
void TellBatchNotices(BATCH_RUN& run);

// The folder of the rename mode's temporary copies: the one set, else "cache" in the data
// folder. It is made private (mode 0700) before use.
void SetBatchCacheFolder(const std::filesystem::path& folder);
std::filesystem::path GetBatchCacheFolder();

// The text of an image file result code, reading or writing (0: empty).
std::string GetBatchErrorText(std::int32_t code, bool reading);

// Reads the photo by its kind into `image`, in the file's own colour space. An error text,
// empty on success.
std::string LoadBatchImage(const std::string& path, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data);
// The same for processors that work on a RAW development state: a RAW file is developed into
// the state, any other photo becomes the state's linear substitute; `image` holds the linear
// 16-bit picture.
std::string LoadBatchRawState(const std::string& path, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data,
                              ImageProcess::RawDevelopState& state);
// The save options of one photo from the output format and the source's resolution. BMP is
// always 8-bit sRGB and JPEG 8-bit; without a valid chosen profile the output is sRGB.
void MakeBatchSaveOptions(SAVE_OPTIONS& options, const BATCH_FILE_FORMAT& format, double resolution,
                          std::int32_t resolutionUnit);
// Resamples the image to the resize options' target; an error text, empty on success.
std::string ResizeBatchImage(CImageDataInfo& image, const RESIZE_OPTIONS& options,
                             const ImageFile::IMAGE_FILE_DATA& data);

} // namespace CVCTRL
