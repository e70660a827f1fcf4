// The editor's top-level window: the panel host with the image display area as its centre
// window, the menu bar (File, Edit, View, Help and the recent-files popup), the routing of
// menu and accelerator commands to the application, and the empty state shown while no
// photo is open (a picture that invites opening one, with a clickable area and texts over it).
//
// It lives here rather than with the other framework windows because its centre window, the
// display area, is an image-view window. The application is the framework's (GetCalveroApp);
// the program's main window derives from this one and fills in the program's menus, panels
// and empty-state texts.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/image_data_info.h"
#include "imageview/hot_area_tool.h"
#include "imageview/image_display_area.h"
#include "platform/appkit/menu.h"
#include "platform/window/icons.h"
#include "uiframework/panel_host.h"

namespace CVCTRL {

// The editor window's messages (wParam as said, lParam 0; every one is answered 0).
constexpr UINT kMsgShadowClipping = 1050;    // wParam: the shadow clipping warning on or off
constexpr UINT kMsgHighlightClipping = 1051; // wParam: the highlight clipping warning on or off
constexpr UINT kMsgDisablePanels = 1061;     // the panels of the four bars are disabled
constexpr UINT kMsgEnablePanels = 1063;      // 1063 and 1064 enable them again
constexpr UINT kMsgEnablePanels2 = 1064;
constexpr UINT kMsgOpenFirstFile = 1065; // opens the first file of the command line

// The display area's child id.
constexpr std::intptr_t kEditorDisplayAreaId = 1008;
// The bitmap shown while no photo is open, its size, and the clickable area over it (96 DPI).
constexpr int kEmptyPictureId = 3001;
constexpr int kEmptyPictureWidth = 642;
constexpr int kEmptyPictureHeight = 429;
constexpr RECT kEmptyHotRect{9, 222, 214, 270};
// The window's icon (group icon resource 128).
constexpr int kEditorIconId = 128;

class CEditorMainWnd : public CPanelHost {
public:
    // acceptFiles: dropped files open; owner: a window this one is modal over (a filter run's
    // host), or 0.
    CEditorMainWnd(bool acceptFiles, HWND owner);
    ~CEditorMainWnd() override;

    bool FocusDefaultCtrl() override;
    // The host's sequence, then the icon, the menu bar, and message 1065 posted when the
    // command line named files.
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    bool CreateCenterWnd() override;
    void OnDestroyWnd() override;

    virtual bool Create(const RECT& rect, const std::string& title, HWND owner);
    // The top-level overlapped window "PanelHost"; the stored owner, when there is one, is
    // the owner and is disabled. True on success.
    virtual bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner);
    virtual void SetEmpty(int empty);
    virtual void BuildMenus();
    // Opens a photo; an empty path lets the user choose one. Nothing here.
    virtual void OpenImage(const std::string& /*path*/) {}
    virtual void SetupHotAreas();
    virtual void SetupEmptyTexts();

    // Gives the current view the empty picture at the window's DPI: the buffer last shown
    // when it has that size, else the other buffer, resampled.
    void UpdateEmptyImage();
    // Menu and accelerator commands (no control, code 0 or 1, id 100 or more, window enabled)
    // go to the application; true when one did.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    bool PreTranslateMessage(platform::Message& message) override;
    void OnInitMenuPopup(platform::appkit::CMenu* popup);

    CImageDisplayArea m_displayArea;
    CImageWnd* m_currentView = nullptr;
    platform::appkit::CMenu m_menuBar;
    platform::appkit::CMenu m_fileMenu;
    platform::appkit::CMenu m_editMenu;
    platform::appkit::CMenu m_viewMenu;
    platform::appkit::CMenu m_helpMenu;
    platform::appkit::CMenu m_recentMenu;
    platform::HICON m_icon = nullptr;
    std::int32_t m_empty = 0;
    std::int32_t m_clippingFlags = 0;
    CImageDataInfo m_emptyPicture;
    CImageDataInfo m_emptyBuffers[2];
    std::int32_t m_emptyBufferIndex = 0;
    RECT m_emptyHotRect = kEmptyHotRect;
    IMGWND_TOOL::CHotAreaTool m_hotAreaTool;
    IMGWND_TOOL::CShowTextTool m_showTextTool;
    HWND m_owner = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableBarPanels(bool enable);
    void ApplyClippingFlags();
    void FillRecentFiles();
    void UpdateViewMenu();
};

// The picture resource as a 3-channel image; false when it is missing.
bool LoadBitmapImage(int id, CImageDataInfo& image);

} // namespace CVCTRL
