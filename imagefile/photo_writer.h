// Writing photo files: a three-channel 8- or 16-bit image (a PNG may have a fourth, alpha) as
// JPEG, TIFF, PNG or BMP with the user's save options, the source photo's metadata (less what
// the user asked to leave out), an embedded thumbnail and colour profile; and the plain TIFF
// writer of camera intermediates.
//
// A save never costs the user the photo already at the target: the file is encoded into a
// private temporary file, tagged there, and only then copied beside the target and renamed
// over it in one step, or, where a rename would not keep the file what it was (other names,
// an owner the new file cannot take, a folder that takes no new file), written into the file
// itself with its old bytes kept on disk to be written back, now or by the next start. Before
// that the target is never opened for writing, and the temporary files are removed on every
// path. An end of the session that comes during a save waits for it (platform::SaveInProgress).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/image_data_info.h"
#include "imagefile/image_file.h"
#include "imagefile/save_options.h"

namespace ImageFile {

// What a save that succeeded left out of the file, for the caller to tell the user.
struct SaveNotes {
    // The camera's maker notes would have split the JPEG's EXIF block over two segments, which
    // many readers take only the first of: the file keeps the program's own block without them.
    bool makerNotesLeftOut = false;
    // The camera's maker notes, which only the metadata tool carries over from the photo's file,
    // could not be: there was no file to copy them from (none named, gone) or the tool copied
    // nothing. The file has everything else the metadata record held, its XMP included.
    bool makerNotesNotCopied = false;
    // The JPEG's EXIF blocks after its first, which cannot be filtered: kept whole only where no
    // metadata is to be left out, so a save with a removal flag leaves these many out.
    std::size_t furtherExifLeftOut = 0;
    // ERR_FILE_NOT_PUT_BACK: where the file's old bytes wait (the file torn until they are put
    // back, at the latest by the next start).
    std::filesystem::path oldContentKept;
};

// The save's target as the caller found it before the save began. A save that finds it otherwise
// just before its final write writes nothing and answers ERR_TARGET_CHANGED: another file in its
// place, the file changed (another program wrote it while the photo was being encoded), or a
// file where there was none. A target gone meanwhile is written: that loses nothing.
struct TargetAsFound {
    bool known = false;   // false: nothing to check (not asked, or a target whose stamp could not be read)
    bool existed = false; // a regular file stood there, with `stamp`
    platform::FileStamp stamp;
};
TargetAsFound FindTarget(const std::string& target);

// Writes `image` to `target`. `metadata` is what the source photo carried; `sourcePath` (empty:
// none) names the photo whose XMP and maker notes the metadata tool copies: name it only while
// it is the file `metadata` was read from. Without a file to copy from (none named, or gone),
// or when the tool copies nothing, the XMP is written from `metadata`, and only the maker notes
// are missing. XMP that held more than one JPEG segment (an extended part) is always written
// from `metadata`, which holds it whole; the tool copies a JPEG's XMP block without that part.
// Throws NoTempFolder without a usable temp folder. `notes`, when given, says what a successful
// save left out; without it, a JPEG save that would have to leave the camera's maker notes out
// fails with ERR_METADATA_TOO_LARGE instead, the target as it was. `found`, when known, is
// checked just before the final write (above).
ERR_CODE SaveImageFile(const CImageDataInfo& image, const METADATA& metadata, const CVCTRL::SAVE_OPTIONS& options,
                       const std::string& target, const std::string& sourcePath, SaveNotes* notes = nullptr,
                       const TargetAsFound& found = {});

// A TIFF of the image's rows as they are (red first), without options, metadata or profile;
// 3 or 4 channels of 1 or 2 bytes. S_OK, or the HRESULT of the step that failed (reported).
HRESULT saveImageDataToTiffFile(const CImageDataInfo& image, const std::string& path);

// The metadata tool's arguments that copy what the imaging layer does not write (XMP, maker
// notes) from `sourcePath` into `targetPath`, less the maker notes when the removal flags leave
// them out or `makerNotes` is false. Empty when nothing is left to copy, so the tool
// need not run. Both paths must be absolute.
std::vector<std::string> BuildSaveToolArguments(const METADATA& source, std::uint32_t removeFlags,
                                                const std::string& sourcePath, const std::string& targetPath,
                                                bool makerNotes = true);

// The metadata tool's arguments that take out of the XMP copied into `targetPath` (as one block,
// by the arguments above) what the removal flags leave out; empty when they leave out nothing.
std::vector<std::string> BuildXmpRemovalArguments(const METADATA& source, std::uint32_t removeFlags,
                                                  const std::string& targetPath);

// The record's XMP as a save writes it without the metadata tool: its properties less those the
// removal flags leave out, the same the tool's arguments leave out. False when none is left.
bool KeepXmpForSave(const METADATA_XMP_NODE& source, std::uint32_t removeFlags, METADATA_XMP_NODE& kept);

} // namespace ImageFile
