// The program's message box: a modal dialog drawn by the framework from the flags of the
// system message box (buttons in the low four bits, picture in the next four, the default
// button in the four after: the first unless they name another shown one), returning the
// system's result ids. Its sizes come from the UI metrics of its monitor's DPI, its button
// captions from the language dictionary (IDS_OK ... IDS_CONTINUE, IDS_MSG_DONT_ASK_AGAIN),
// its picture from the desktop's stock icons, and it plays the matching event sound. With a
// flag pointer it shows a don't-ask-again check box whose state is written back into the
// caller's flag on every way out. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/gdiplus.h"
#include "platform/window/icons.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

constexpr int kMessageBoxButtonCount = 11;
constexpr int kDontAskAgainId = 1000;

class CMessageBox : public CBaseDialog {
public:
    explicit CMessageBox(platform::appkit::CWnd* parent = nullptr);
    ~CMessageBox() override;

    // Keeps the text, cut into lines at every line feed, and takes the application name as title.
    void SetText(const std::string& text);
    // Picture, sound and buttons of the flags, then the dialog runs; its result.
    virtual std::intptr_t Show(UINT flags);
    // The icon's pixels become the picture drawn (the icon stays the caller's).
    void SetIcon(platform::HICON icon);

    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    int OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CButtonDef buttons[kMessageBoxButtonCount]; // command ids 1 to 11
    CButtonDef checkBox;
    std::string captions[kMessageBoxButtonCount + 1]; // by command id; 0 unused
    std::string title;
    std::string text;
    std::vector<std::string> lines;
    std::unique_ptr<platform::gdiplus::Bitmap> iconBitmap;
    std::vector<int> shownButtons; // left to right
    int defaultButton = 0;         // the id the flags make default (focus and Enter); else the first
    int iconX = 0, iconY = 0, iconWidth = 0, iconHeight = 0;
    RECT textRect;
    std::vector<std::uint8_t> iconPixels;
    std::int32_t* flag = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsShown(int id) const;
    void OnButtonCommand(int id);
    void OnClose();
    void End(int id);
    void OnPaint();
};

// Shows the text with the flags; the flag (may be null) gets the check box's state. Returns
// the id of the command that ended the box, or -1 when it could not be made.
std::intptr_t ShowMessageBox(const std::string& text, UINT flags, std::int32_t* flag);

} // namespace CVCTRL
