// The program's photo browser in the bottom panel: the framework's folder browser that also
// opens a photo in the editor (double click, or Open in the context menu) and hands the
// selected photos and folders to the batch dialog.
#pragma once

#include <string>
#include <vector>

#include "uiframework/image_folder_browser.h"

class CPhotoBrowser : public CVCTRL::CImageFolderBrowser {
public:
    explicit CPhotoBrowser(CVCTRL::ThumbnailLoader loader = CVCTRL::LoadFolderThumbnail);

    // Takes the application's work thread for turning files.
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    // Opens the focused entry.
    void OnOpenItem() override;
    // The base's entries, then the batch entry on top while anything is selected.
    void BuildItemMenu(const CVCTRL::CFolderPhotoList::MENU_NOTIFY& query, CVCTRL::BrowserMenuItems& items) override;
    // Open and batch here; every other command goes to the base.
    void OnItemCommand(const CVCTRL::CFolderPhotoList::COMMAND_NOTIFY* command) override;

protected:
    // The application's open, flagged as coming from the browser (which then stays on its
    // folder), and its batch dialog on the paths.
    virtual void OpenPhoto(const std::string& path);
    virtual void RunBatch(const std::vector<std::string>& paths);
};
