// The folder chooser of the photo browser: a menu combo box whose first group is the history
// of visited folders, newest first, and whose second group is one item that opens the folder
// dialog. "<COMPUTER>" stands for the root of the file system and shows as the text of
// IDS_COMPUTER. Folders are compared exactly: on a case-sensitive file system "Photos" and
// "photos" are two folders.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/menu_combo_box.h"

namespace CVCTRL {

// The name of the file-system root in the history.
inline constexpr char kComputerFolder[] = "<COMPUTER>";

class CFolderComboBox : public CMenuComboBox {
public:
    CFolderComboBox();

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    // The fitted width is that of the shown text.
    void AdjustText(std::string& text) override;
    void AdjustItemText(std::string* text) override;
    // The dialog item opens the folder dialog and is never selected; a history folder that
    // has gone cannot be chosen.
    bool CanSelect(std::int64_t index, std::int64_t group) override;
    // Moves the selected history folder to the front; the shown text stays.
    virtual void MoveSelectionToFront();

    // Puts the folder (an existing folder or "<COMPUTER>") at the front of the history and
    // selects it; one trailing separator is dropped, an older copy and the folders beyond
    // maxHistory go. False, with nothing changed, for anything else.
    bool SetFolder(const std::string& path);
    // Asks for a folder with the folder dialog, starting at the shown one; a chosen folder
    // that exists becomes the selection. A cancelled dialog changes nothing.
    void BrowseFolder();

    std::int32_t maxHistory = 100;
};

} // namespace CVCTRL
