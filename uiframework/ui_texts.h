// The framework's texts: loading the language files at start-up, and the small builders of
// key names, shortcut texts, menu item texts and the messages of photo read and write
// results. Every text comes from the process-wide dictionary by its IDS_ key; a key the
// files lack shows as the key itself. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/unfinished_write_recovery.h"
#include "platform/window/messages.h"

namespace CVCTRL {

// Loads the language files of the folder into the process-wide dictionary, in the order
// com.lc, cvctrl.lc, wm.lc, app.lc, each replaced by its English file (en_com.lc,
// en_cvctrl.lc, en_wm.lc, en.lc) when it cannot be loaded; a later file's texts override an
// earlier one's. The English files that exist are also loaded as the reference of the
// translations (texts whose placeholders do not match their English form are not used).
// Throws std::runtime_error naming the file when the English file of com, cvctrl or app is
// needed and cannot be loaded (start-up has no texts to go on with); a missing en_wm.lc is
// accepted.
void LoadStringDictionaries(const std::filesystem::path& folder);

// The display name of a key (by the low byte of the virtual key): the dictionary's name for
// Backspace, Tab, Enter, Shift, Ctrl, Alt (either side), Escape and Space, the system's name
// for any other key, empty for a key without a name.
std::string GetKeyName(UINT virtualKey);

// "Modifier+Modifier+KEY", the key's name in capitals; a modifier whose low byte is 0 is
// absent.
std::string GetShortcutText(UINT key, UINT modifier1, UINT modifier2);

// The label, followed by "…" when the item opens a dialog.
std::string GetMenuItemText(const std::string& label, bool opensDialog);
// GetMenuItemText, then a tab and the shortcut when there is one (a null or empty shortcut
// adds nothing).
std::string GetMenuItemTextWithShortcut(const std::string& label, const char* shortcut, bool opensDialog);

// The message of a photo read (reading) or write result code (ImageFile::ERR_CODE): empty for
// success; the unknown-error text for a bad argument and for every code it does not know.
std::string GetErrorText(int code, bool reading);
// The message of a failed write into a photo's own file that could not put its old bytes back:
// they wait at `kept` (a file, or the folder of such copies).
std::string GetNotPutBackText(const std::filesystem::path& kept);
// The start-up notice of what became of each save that an ended run left unfinished; empty
// when there was none.
std::string GetUnfinishedWritesText(const std::vector<platform::UnfinishedWriteReport>& reports);

} // namespace CVCTRL
