// The desktop's side of files: the user's special folders, deleting to the trash and
// renaming (both recoverable, neither asks a question), and showing a file in the file
// manager. Failures are written to the debugger output under the function's name.
#pragma once

#include <filesystem>

// Folder identifiers the program asks for.
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

// The folder's absolute path, empty for an unknown identifier or a folder that cannot be
// found. Local application data and common documents are both the user's data home; the
// program's own data folder is platform::DataFolder().
std::filesystem::path GetSpecialFolderPath(int csidl);

// Moves every path to the trash. Every path is checked before anything moves; false for a
// null array, a count below 1, a missing item (nothing moved then) or a failed move (the
// items before it have moved). *systemError (may be null) receives the failure's errno.
bool DeleteFSObjects(const std::filesystem::path* paths, int count, int* systemError = nullptr);

// Renames folder/oldName to folder/newName. Both names must be plain names inside the folder
// and the new name must be free. Equal names succeed without touching the disk. The undo,
// confirmation and owner arguments are kept for the callers: deletes and renames here are
// always silent. *systemError (may be null) receives the failure's errno.
bool RenameFSObjects(const std::filesystem::path& folder, const char* oldName, const char* newName, bool allowUndo,
                     bool confirm, bool showUI, void* ownerWindow = nullptr, int* systemError = nullptr);

// Opens the file manager on the folder that holds the path, or with openFolder on the path
// itself. The path travels as one argument, never through a shell. 0 when the file manager
// was started; 2 when the path does not exist; 31 when no file manager could be started.
int ShowInExplorer(const std::filesystem::path& path, bool openFolder);
