// The photo file kinds the program opens and saves, the filters and extension lists made from
// them, the open and save dialogs for photos, collecting photo files from folders, and making
// folders for output. Kinds are numbered 0 to 5; a mask holds bit (1 << kind) for each kind.
// Paths and texts are UTF-8; folders are separated by "/".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"

namespace CVCTRL {

struct FILE_KIND {
    const char* nameKey;  // dictionary key of the kind's name
    const char* patterns; // "*.jpg;*.jpeg"
};

constexpr int kFileKindCount = 6;
constexpr std::uint32_t kAllFileKinds = 0x3F;
// JPEG, TIFF, HEIF, PNG, BMP, camera RAW.
extern const FILE_KIND kFileKinds[kFileKindCount];

// "Name (patterns)|patterns|" of one kind; empty for a kind outside 0 to 5.
void GetFileFilter(std::string& out, int kind);
// The patterns of the kinds in the mask, in kind order, each kind's followed by ";".
void GetFileFormatExtensions(std::string& out, std::uint32_t mask);
// The extensions of the kinds in the mask, each with its dot (".jpg"), in kind order.
void GetFileExtensionList(std::vector<std::string>& out, std::uint32_t mask);

// The open dialog for one photo of any kind. True with the chosen path; false with the path
// emptied when cancelled. The initial folder is used only when it exists (null: none).
bool ShowOpenImageDialog(std::string& path, platform::appkit::CWnd* owner, const char* initialFolder);
// The open dialog for many photos of the kinds in the mask; the list gets every chosen path
// in the dialog's order. Returns the count (0 when cancelled).
int ShowOpenImagesDialog(std::vector<std::string>& paths, std::uint32_t mask, const char* initialFolder);
// The save dialog for one kind, proposing a file name, owned by the main window; asks before
// an existing file is replaced. True with the chosen path; false with it emptied.
bool ShowSaveImageDialog(std::string& path, int kind, const std::string& proposedName, const char* initialFolder);

// Collects the files of the folder (and, withSubfolders, of the folders below it) whose
// extension, compared without letter case, is in the list (every file when the list is
// empty; names without a dot never match a list). Hidden entries (names starting with ".")
// are skipped, and a link to a folder is never followed, so a link loop cannot trap the walk.
// Each folder's files come in name order, before those of its subfolders. Returns the count
// of the list, emptied first; 0 for a null or missing folder. Any thread.
int FindImageFiles(const char* folder, const std::vector<std::string>& extensions, std::vector<std::string>& out,
                   bool withSubfolders);

// Makes the folder and every missing folder above it; trailing "/" are ignored. False for a
// null path, one shorter than two characters, or when a folder cannot be made. The root is
// never made. Any thread.
bool CreateFolder(const char* path);
// Makes the folder that is to hold the file. False for a null path, one of three characters
// or fewer, a path without "/", or when the folder cannot be made. Any thread.
bool CreateParentFolder(const char* path);

} // namespace CVCTRL
