// Where things live on disk: the program folder (beside the executable), the program's data
// folder, the user's home and the user folders the desktop defines (Desktop, Pictures, the
// data home).
// Paths are absolute; an empty path means the folder could not be found or made.
#pragma once

#include <filesystem>

namespace platform {

// The folder of the running executable. Files shipped with the program are found here by
// absolute path, never through the current folder.
std::filesystem::path ProgramFolder();

// The program's data folder: $MORVANE_DATA_DIR when set, else $XDG_DATA_HOME/Morvane
// ($HOME/.local/share/Morvane). Made private on every call: created when missing, a real
// folder of the user's (not a link), readable by its owner only; empty when that fails.
std::filesystem::path DataFolder();

enum class UserFolder {
    Desktop,   // XDG_DESKTOP_DIR, else $HOME/Desktop
    Pictures,  // XDG_PICTURES_DIR, else $HOME/Pictures
    DataHome,  // $XDG_DATA_HOME, else $HOME/.local/share
    Home,      // $HOME, else the user's entry in the password database
};

// Read afresh at every call from the environment and the user-dirs file of
// $XDG_CONFIG_HOME (else $HOME/.config); the folder need not exist.
std::filesystem::path GetUserFolder(UserFolder which);

} // namespace platform
