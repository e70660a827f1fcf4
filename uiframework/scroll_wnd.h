// Scrolling one tall fixed-height panel (the content) inside a shorter area: a bar without
// arrows at the right edge, thin hints at the top and bottom edges that show an arrow while
// more content lies that way, and a blank tail under the content. Scrolling moves the content
// window up by the bar's position; the content keeps no position of its own. The wheel over
// any window inside scrolls the page. The scrolling accordion of the step pages is one.
#pragma once

#include <cstdint>

#include "uiframework/accordion.h"
#include "uiframework/fixed_height_panel.h"
#include "uiframework/scroll_bar.h"

namespace CVCTRL {

class CScrollWnd_HintWnd : public CD2DBaseWnd {
public:
    // Made hidden, 6 px (scaled) high at (x, 0).
    virtual bool Create(int x, int width, bool top, HWND parent, std::intptr_t id);
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t isTop = 1;
    std::int32_t active = 1; // the arrow is drawn
};

class CScrollWnd_TailWnd : public CD2DBaseWnd {
public:
    // Made visible, two margins high at (x, 0).
    virtual bool Create(int x, int width, HWND parent, std::intptr_t id);
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
};

class CScrollWnd : public CD2DBaseWnd {
public:
    virtual bool Create(const RECT& rect, HWND parent, std::intptr_t id);
    // Puts the panel in place of the content (the old content's window goes, its object
    // stays). False for a null panel or one that has a window already.
    bool SetContentWnd(CFixedHeightPanel* panel);
    // The content's width: the client width less the bar and a small gap.
    int ContentWidth();

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    bool PreTranslateMessage(platform::Message& message) override;

    CNoArrowScrollBar bar;
    CFixedHeightPanel* content = nullptr; // not owned
    CScrollWnd_HintWnd topHint;
    CScrollWnd_HintWnd bottomHint;
    CScrollWnd_TailWnd tail;
    // The bottom hint stays shown; only its arrow comes and goes.
    std::int32_t bottomHintPinned = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool CreateContent();
    void OnContentResized();
    void OnScroll();
};

// The scroll window of the step pages: its content is an accordion column.
class CScrollAccordionPanelHost : public CScrollWnd {
public:
    // A new section with the title showing the sub-panel, at the end of the column; the first
    // section (every one when several may be open) is expanded. Its index, or -1.
    std::int64_t AddSection(CSubPanel* panel, const char* title);
    // Expands the first section and scrolls it into view, its top rather than its bottom.
    void ShowFirstSection();

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    CAccordionPanelHost accordion;
};

} // namespace CVCTRL
