// File operations a user can take back: deleting moves the item to the desktop's trash (the
// freedesktop trash, from which the file manager restores it), renaming is a plain rename
// that never replaces an existing item. No questions are asked and nothing is shown.
#pragma once

#include <filesystem>
#include <string>

#include "platform/result.h"

namespace platform {

// S_OK, or a failure code with the reason in *reason. A link is trashed, not its target.
// *systemError (may be null) receives the failure's errno, 0 on success.
HRESULT MoveToTrash(const std::filesystem::path& item, std::string* reason = nullptr, int* systemError = nullptr);

// Fails with HResultFromWin32(ERROR_ALREADY_EXISTS) when the new name is taken. *systemError
// (may be null) receives the failure's errno, 0 on success.
HRESULT RenameItem(const std::filesystem::path& from, const std::filesystem::path& to, int* systemError = nullptr);

} // namespace platform
