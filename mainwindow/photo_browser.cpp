#include "mainwindow/photo_browser.h"

#include "app/morvane_app.h"
#include "foundation/dictionary.h"

using namespace CVCTRL;

CPhotoBrowser::CPhotoBrowser(ThumbnailLoader loader) : CImageFolderBrowser(std::move(loader)) {}

bool CPhotoBrowser::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CImageFolderBrowser::OnInitWindow(metrics, scheme))
        return false;
    if (CMVMorvaneApp* app = GetMorvaneApp())
        workThread = &app->GetWorkThread();
    return true;
}

void CPhotoBrowser::OnOpenItem()
{
    const std::string name = list.GetFocusedItemText();
    if (!name.empty())
        OpenPhoto(EntryPath(name));
}

void CPhotoBrowser::BuildItemMenu(const CFolderPhotoList::MENU_NOTIFY& query, BrowserMenuItems& items)
{
    CImageFolderBrowser::BuildItemMenu(query, items);
    if (query.selectedFiles + query.selectedFolders > 0) {
        InsertSeparatorAtTop(items);
        InsertMenuItemAtTop(items, kBrowserBatch,
                            std::string(localization::GetDictionary().GetText("IDS_BATCH")) + "\xE2\x80\xA6");
    }
}

void CPhotoBrowser::OnItemCommand(const CFolderPhotoList::COMMAND_NOTIFY* command)
{
    if (!command)
        return;
    if (command->command == kBrowserOpen) {
        if (!command->names.empty())
            OpenPhoto(EntryPath(command->names.front()));
        return;
    }
    if (command->command == kBrowserBatch) {
        std::vector<std::string> paths;
        paths.reserve(command->names.size());
        for (const std::string& name : command->names)
            paths.push_back(EntryPath(name));
        if (!paths.empty())
            RunBatch(paths);
        return;
    }
    CImageFolderBrowser::OnItemCommand(command);
}

void CPhotoBrowser::OpenPhoto(const std::string& path)
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->OpenImage(path, true);
}

void CPhotoBrowser::RunBatch(const std::vector<std::string>& paths)
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->RunBatch(&paths);
}
