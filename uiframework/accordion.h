// The accordion in the middle of every retouch step page: a column of sections, each a title
// bar with a text and an arrow above a body that shows one sub-panel. A click on a title opens
// or closes its body; opening one closes the others unless the column allows several. Heights
// travel upwards on every change: the sub-panel resizes its body, the body its section, the
// section restacks the column, and the column's new size reaches the scrolling host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiframework/fixed_height_panel.h"
#include "uiframework/split_line.h"
#include "uiframework/sub_panel.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL {

// WM_NOTIFY codes of the accordion: a body expanded or collapsed (to its section), a section
// expanded or collapsed (to the column).
constexpr UINT kNotifyBodyExpanded = 103;
constexpr UINT kNotifyBodyCollapsed = 104;
constexpr UINT kNotifySectionExpanded = 105;
constexpr UINT kNotifySectionCollapsed = 106;

// The body of a section: a split line at its top and the current sub-panel under it; zero
// high while collapsed.
class CCollapsibleWnd : public CD2DBaseWnd {
public:
    // Made zero high at `top` across the parent's client width, with the id 1000.
    virtual bool Create(int top, HWND parent);
    // Makes the sub-panel's window in the body and lists it (once); the first one becomes
    // current. Returns its index, or -1.
    std::int64_t AddSubPanel(CSubPanel* panel);
    // The body as high as its sub-panel (plus the line and two pixels), the sub-panel shown.
    void Expand();
    // The body zero high, the sub-panel hidden.
    void Collapse();
    // The current sub-panel; null when there is none.
    CSubPanel* Current() const;

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    CSplitLine splitLine;
    std::int64_t currentIndex = -1;
    std::vector<CSubPanel*> subPanels; // not owned
    std::int32_t collapsed = 1;
    std::int32_t busy = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A section: the title bar (its window text and an arrow) over its body.
class CAccordionTitlePanel : public CFixedHeightPanel {
public:
    CAccordionTitlePanel();

    // Made title-bar high at `top` across the parent's client width.
    virtual bool CreateSection(int top, const char* title, HWND parent, std::intptr_t id);
    // The body under the title bar and the section as high as both.
    void FitToBody();

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    struct ARROW_RECT {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
    };

    std::int32_t titleHot = 0;
    std::int32_t titlePressed = 0;
    RECT titleRect{};
    RECT textRect{};
    ARROW_RECT arrowRect;
    CTextLayoutCache titleText;
    CCollapsibleWnd body;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RedrawTitle();
};

// The column of sections; it owns them and deletes them with its window.
class CAccordionPanelHost : public CFixedHeightPanel {
public:
    CAccordionPanelHost() = default;
    ~CAccordionPanelHost() override;

    // The sum of the sections' heights.
    int GetTotalHeight() const;
    // Moves every section after `index` up against the one before it and makes the column as
    // high as its sections.
    void Restack(std::int64_t index);

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;

    std::vector<CAccordionTitlePanel*> sections; // owned; section i has the id 1000 + i
    std::int32_t multiExpand = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
