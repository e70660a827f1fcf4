#include "mainwindow/top_bar_layout.h"

#include <algorithm>

#include "uiframework/connected_ctrl.h"

namespace {

constexpr int kImageButtonWidth = 32;
constexpr int kImageButtonHeight = 22;
constexpr int kLogoSide = 32;
constexpr int kEdgeInset = 18;
constexpr int kBottomSpace = 10;
constexpr int kTabHeight = 24;
constexpr int kArrowWidth = 18;
constexpr int kOkWidth = 80;

// A rectangle of the size whose bottom right corner is (right, bottom).
RECT EndingAt(int right, int bottom, int width, int height) { return {right - width, bottom - height, right, bottom}; }
// A rectangle of the size whose bottom left corner is (left, bottom).
RECT StartingAt(int left, int bottom, int width, int height) { return {left, bottom - height, left + width, bottom}; }

} // namespace

TOP_BAR_METRICS TopBarMetrics(const CVCTRL::UI_METRICS* metrics)
{
    TOP_BAR_METRICS m;
    if (!metrics)
        return m;
    m.dpiX = metrics->dpiX;
    m.dpiY = metrics->dpiY;
    m.smallMargin = metrics->borderWidth;
    m.gap = metrics->margin;
    m.rowStep = metrics->barHeight;
    m.rowHeight = metrics->rowHeight;
    m.controlHeight = metrics->controlHeight;
    return m;
}

int TopBarHeight(const TOP_BAR_METRICS& m) { return m.rowStep + m.rowHeight + CVCTRL::ScaleValue(kBottomSpace, m.dpiY); }

TOP_BAR_LAYOUT ComputeTopBarLayout(const TOP_BAR_METRICS& m, int width, int height, bool pluginMode,
                                   const TOP_BAR_TEXT_WIDTHS& texts)
{
    const auto sx = [&](int v) { return CVCTRL::ScaleValue(v, m.dpiX); };
    const auto sy = [&](int v) { return CVCTRL::ScaleValue(v, m.dpiY); };
    // The inset matches the dock panel's grip line, which ends one line and a border in.
    const int x0 = sx(kEdgeInset) - CVCTRL::ScaledPixel(m.dpiX) - m.smallMargin;
    const int bottom = height - sy(kBottomSpace);
    const int right = width - x0;

    TOP_BAR_LAYOUT l;
    l.logo = StartingAt(x0, bottom, sx(kLogoSide), sy(kLogoSide));

    int x = l.logo.right + m.gap;
    const auto next = [&](RECT& r) {
        r = StartingAt(x, bottom, sx(kImageButtonWidth), sy(kImageButtonHeight));
        x = r.right;
    };
    if (!pluginMode) {
        next(l.open);
        next(l.save);
        next(l.saveAs);
    }
    next(l.undo);
    next(l.redo);
    next(l.help);
    next(l.about);
    if (!pluginMode) {
        next(l.plugin);
        l.batch = StartingAt(x + m.gap, bottom, std::max(texts.batch, 4 * m.controlHeight), m.controlHeight);
    }

    int tabsRight = right - m.gap;
    if (pluginMode) {
        l.cancel = EndingAt(right, bottom, sx(kOkWidth), m.rowStep);
        l.ok = EndingAt(l.cancel.left - m.gap, bottom, sx(kOkWidth), m.rowStep);
        tabsRight = l.ok.left - m.gap;
    }
    const int tabHeight = sy(kTabHeight), arrow = sx(kArrowWidth);
    l.reshape = EndingAt(tabsRight, bottom, texts.reshape, tabHeight);
    l.secondArrow = EndingAt(l.reshape.left, bottom, arrow, tabHeight);
    l.makeover = EndingAt(l.secondArrow.left, bottom, texts.makeover, tabHeight);
    l.firstArrow = EndingAt(l.makeover.left, bottom, arrow, tabHeight);
    l.fitting = EndingAt(l.firstArrow.left, bottom, texts.fitting, tabHeight);

    l.link = {right - texts.link, 0, right, l.fitting.top};
    return l;
}

TOP_BAR_BUTTONS DecideTopBarButtons(const TOP_BAR_STATE& s)
{
    TOP_BAR_BUTTONS b;
    const bool open = s.step > 0;
    const bool faces = open && s.faces > 0;
    b.saveEnabled = open && s.modified;
    b.saveAsEnabled = open;
    b.undoEnabled = s.canUndo;
    b.redoEnabled = s.canRedo;
    b.fittingEnabled = b.firstArrowEnabled = open;
    b.makeoverEnabled = b.secondArrowEnabled = b.reshapeEnabled = faces;
    b.batchShown = !s.pluginMode;
    b.okShown = s.pluginMode && s.faces > 0;
    switch (s.step) {
    case 1:
    case 2: b.checkedTab = kTabFitting; break;
    case 3: b.checkedTab = kTabMakeover; break;
    case 4: b.checkedTab = kTabReshape; break;
    default: b.checkedTab = kTabNone; break;
    }
    return b;
}

int FittingTabStep(int highestStep) { return highestStep < 2 ? 1 : 2; }

unsigned TopBarCommand(int controlId)
{
    switch (controlId) {
    case 1000: return 100; // open
    case 1001: return 108; // OK: confirm the filter run
    case 1003: return 106; // install the filter plug-in
    case 1004: return 102; // save
    case 1005: return 103; // save as
    case 1006: return 200; // undo
    case 1007: return 201; // redo
    case 1008: return 400; // help
    case 1009: return 403; // about
    case 1010: return 105; // batch
    default: return 0;
    }
}

std::string TopBarTooltip(const std::string& shortcut, const std::string& text, bool opensDialog)
{
    static const std::string ellipsis = "\u2026";
    std::string tip = shortcut.empty() ? text : "[" + shortcut + "]" + text;
    const bool ends = tip.size() >= ellipsis.size() && tip.compare(tip.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
    if (opensDialog && !ends)
        tip += ellipsis;
    return tip;
}

bool IsWebPageAddress(const std::string& address)
{
    for (const std::string scheme : {"http://", "https://"})
        if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0)
            return true;
    return false;
}
