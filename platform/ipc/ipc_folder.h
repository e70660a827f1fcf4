// Objects shared between the user's own processes (named locks now; shared blocks and message
// endpoints later) live as files in one private folder of the user: "morvane" in
// $XDG_RUNTIME_DIR, else "morvane-<uid>" in the system's temporary folder, mode 0700 and owned
// by the user. Every object has a name chosen by the program (spaces and all); the name is
// turned into a safe file name, so two different names never meet in one file and no name
// can reach outside the folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder, created and made private on every call; empty when that cannot be ensured.
std::filesystem::path IpcFolder();

// The file name of an object's name plus a kind suffix (".mutex", ...): letters, digits, '-'
// and '_' stay; every other byte (a space, '.', '/', '%', non-ASCII bytes) becomes "%XX" with
// two upper-case hex digits, so the mapping can be read back and never yields ".", ".." or a
// hidden name. Empty for an empty name or a result too long for a file name.
std::string IpcFileName(std::string_view name, std::string_view suffix);

} // namespace platform
