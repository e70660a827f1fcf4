// The start of a batch run without its windows: output names from the name pattern, the
// output extension, the cleaned output folder, the date sub-folder, one input and one output
// item per photo, and the list of targets that exist before the run.
//
// Paths are UTF-8 with "/" as the separator and compared exactly (file systems here tell
// letter case apart). A photo's name may hold any character but "/": it is inserted into the
// output name literally, after the pattern's own tokens have been expanded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_params.h"

namespace CVCTRL {

struct BATCH_INPUT_ITEM {
    std::int32_t index = 0;
    bool done = false;
    std::string path;      // the photo's own path, as given
    std::string folder;    // up to, not including, the last "/"
    std::string name;      // the file name up to, not including, its last "."
    std::string extension; // from the last ".", lower case ("" without one)
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int32_t width = 0, height = 0; // as recorded; 0 × 0 when not known
};

struct BATCH_OUTPUT_ITEM {
    std::int32_t index = 0;
    std::string folder; // no trailing "/" (but "/" itself), with the date sub-folder when made
    std::string name;   // without extension; empty when the pattern gave no usable name
    std::string extension;
};

// What the input list holds of one photo: its path, capture date and time, and size.
struct BATCH_PHOTO {
    std::string path;
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int32_t width = 0, height = 0;
};

// The photo's recorded size (as shown, after its orientation) and capture time (the file's
// time when it states none). False when the file's description cannot be read; the path is
// kept and the size and date stay 0.
bool ReadBatchPhoto(BATCH_PHOTO& photo, const std::string& path);

// The pattern expanded for one photo. "#" characters hold the counter right-aligned and padded
// with zeros to their number (a longer counter puts its leading digits before the first "#");
// "$Y" (four digits), "$M", "$D", "$h", "$m", "$s" (two digits) the date and time; then every
// "*" is replaced by the old name as it stands. `illegal` is set, and the result is empty,
// when the pattern holds any of \ / : ? " < > |; an empty pattern gives an empty name.
std::string MakeOutputName(const std::string& pattern, const std::string& oldName, std::uint32_t counter,
                           std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                           std::uint32_t minute, std::uint32_t second, bool& illegal);

// ".tif" (2), ".png" (4), ".bmp" (5), else ".jpg".
std::string GetExtension(std::int32_t fileType);

// The output folder as typed, cleaned: leading blanks go, the characters * ? " < > | go, and
// every run of "/" becomes one. A trailing "/" stays.
std::string CleanOutputFolder(const std::string& folder);

// A folder without its trailing "/" (the root stays "/").
std::string TrimFolder(const std::string& folder);

// "folder/name" without doubling a separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// "folder/name(n).ext", the name the batch gives a photo whose own name is taken. Where the
// whole would be longer than the folder's file system takes, the name part is shortened,
// between characters, so that the number and the extension fit.
std::string NumberedPath(const std::string& folder, const std::string& name, std::int32_t number,
                         const std::string& extension);

// The date sub-folder appended to a folder: "/2024-05-07" (year first) or "/05-07-2024",
// with "-", "_" or no separator (date_sep 1, 2, 0).
std::string DateSubfolder(std::int32_t year, std::int32_t month, std::int32_t day, bool yearFirst,
                          std::int32_t separator);

// A name the output may take: not empty and free of "/" and NUL.
bool IsUsableOutputName(const std::string& name);

// One input and one output item per photo, in order. The output folder is the cleaned
// `folder` (or each photo's own with to_source_folder), the extension the photo's in the
// rename mode and the format's otherwise, the name the pattern's with the counter num_start
// + i. An unusable name leaves the output name empty: the worker lists that photo as an error.
// A pattern with a counter and the old name whose name and extension are longer than the
// output folder's file system takes loses the old name's end, between characters, so that the
// counter and the extension fit (the counter keeps the shortened names apart).
void BuildBatchItems(const CBatchParams& params, const std::vector<BATCH_PHOTO>& photos,
                     std::vector<BATCH_INPUT_ITEM>& inputs, std::vector<BATCH_OUTPUT_ITEM>& outputs);

// The photo's own path of an input item (else "folder/name.ext"), and "folder/name.ext" of an
// output item.
std::string InputPath(const BATCH_INPUT_ITEM& item);
std::string OutputPath(const BATCH_OUTPUT_ITEM& item);

// The output paths of the items that exist now, each once (where two photos map to one
// output), in item order (for the overwrite question).
std::vector<std::string> ListExistingTargets(const std::vector<BATCH_OUTPUT_ITEM>& outputs);

} // namespace CVCTRL
