// The page of the right dockable panel for each editing step: a fixed column at the top, a
// fixed column at the bottom and, between them, a scrolling accordion that takes the rest of
// the height. The step pages fill the parts in their own OnInitWindow after this one's.
#pragma once

#include "uiframework/dockable_panel.h"
#include "uiframework/no_scroll_panel_host.h"
#include "uiframework/scroll_wnd.h"

namespace CVCTRL {

class CDockablePanelChild_3Part : public CDockablePanelChild {
public:
    // Whether several accordion sections may be open at once, and whether the scroll part's
    // bottom hint stays shown.
    CDockablePanelChild_3Part(bool multiExpand, bool bottomHintPinned);

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnInitLayout(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    // The top or bottom part changed height: the bottom part keeps to the bottom edge and the
    // scroll part fills what lies between.
    LRESULT OnChildResized(const platform::appkit::NMHDR* header);

    CNoScrollPanelHost topPart;
    CNoScrollPanelHost bottomPart;
    CScrollAccordionPanelHost scrollPart;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FitScrollPart();
};

} // namespace CVCTRL
