// The framework's drop-down choice: the selected string drawn right-aligned beside a small
// double arrow; a click opens a pop-up menu of every choice. Choices come in groups, shown
// in the menu with a separator between groups and a check mark on the selection; the menu
// item of string j of group g has the id g × 1000 + j + 1, so a group holds at most 1000
// strings. The box takes part in the connected controls' shared highlight.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/menu.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// The strings of one group of a menu combo box.
class CComboBoxStringGroup : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
};

class CMenuComboBox : public CD2DBaseWnd, public IConnectedCtrl {
public:
    // The most strings a group holds.
    static constexpr int kGroupSize = 1000;

    CMenuComboBox();

    // The bottom is raised to top + 10 when it lies higher; the box starts without text.
    virtual bool Create(const RECT& rect, HWND parent, std::intptr_t id);
    // Changes a string before the menu or the box shows it; the base leaves it.
    virtual void AdjustItemText(std::string* /*text*/) {}
    // Whether a menu choice may become the selection; the base agrees.
    virtual bool CanSelect(std::int64_t /*index*/, std::int64_t /*group*/) { return true; }

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnMouseEnter(WPARAM keys, POINT point) override;
    std::uint32_t GetDrawTextFlags() override;
    SIZE GetHorzPadding(const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void SetHighlight(bool on) override;

    // Adds the string to the group (groups up to it are made, empty); at the front the
    // selection stays on its string. The string's index, or -1 for a negative group or a
    // group that is full. The first string of an empty box becomes the selection.
    int AddString(const std::string& text, int group, bool atFront);
    // The room of the double arrow; 0 without a window.
    int GetArrowWidth(const UI_METRICS* metrics);
    // Keeps the box as wide as its text from now on (anchorStart: the left edge stays).
    void SetAutoFit(bool anchorStart);
    // Shows the selection (fitting the box when autoFit) and, unless silent, tells the parent
    // with CBN_SELCHANGE. Nothing without a window or while frozen.
    void UpdateText();
    // Opens the menu of every choice and selects the one picked (the press on the box).
    void ShowMenu();
    // The selected string; empty without a selection.
    std::string GetSelectedString() const;

    std::int32_t showText = 1;
    std::int32_t autoFit = 0;
    std::int32_t fitAnchor = 1;
    std::int32_t maxWidth = 0xFFFF;
    std::int32_t silent = 0;
    std::int32_t arrowSize = 2;
    std::vector<CComboBoxStringGroup> groups;
    std::int64_t selIndex = -1;
    std::int64_t selGroup = -1;
    std::unique_ptr<platform::appkit::CMenu> menu; // while it is open
    std::int32_t frozen = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FitWidth(const UI_METRICS* metrics);
};

} // namespace CVCTRL
