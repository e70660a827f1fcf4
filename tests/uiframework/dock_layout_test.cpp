#include "uiframework/dock_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace CVCTRL;

// The layout of an 800 x 600 host; panels: top 40 high, bottom 120, left 200 wide, right 250.
DOCK_LAYOUT_INPUT Host(unsigned dpi, int topState, int bottomState, int leftState, int rightState, bool panels)
{
    DOCK_LAYOUT_INPUT in;
    in.width = 800;
    in.height = 600;
    in.thickness = DockBarThickness(dpi);
    const int states[] = {topState, bottomState, leftState, rightState};
    const SIZE sizes[] = {{800, 40}, {800, 120}, {200, 500}, {250, 500}};
    for (int side = 0; side < kDockSideCount; ++side) {
        in.states[side] = states[side];
        in.hasPanel[side] = panels;
        in.panelSizes[side] = sizes[side];
    }
    return in;
}

TEST(DockLayout, BarsPanelsAndCentreAt96And144Dpi)
{
    struct Case {
        const char* what;
        DOCK_LAYOUT_INPUT in;
        RECT bars[4], panels[4], centre;
    };
    const Case cases[] = {
        {"no panels at 96 DPI: four 18 px strips round the centre",
         Host(96, 0, 0, 0, 0, false),
         {{0, 0, 800, 18}, {0, 582, 800, 600}, {0, 18, 18, 582}, {782, 18, 800, 582}},
         {{}, {}, {}, {}},
         {18, 18, 782, 582}},
        {"no panels at 144 DPI: 27 px strips",
         Host(144, 0, 0, 0, 0, false),
         {{0, 0, 800, 27}, {0, 573, 800, 600}, {0, 27, 27, 573}, {773, 27, 800, 573}},
         {{}, {}, {}, {}},
         {27, 27, 773, 573}},
        {"docked bottom panel: the centre and the side bars and panels end above it",
         Host(96, 0, kBarDocked, 0, 0, true),
         {{0, 0, 800, 18}, {0, 582, 800, 600}, {0, 18, 18, 462}, {782, 18, 800, 462}},
         {{0, 18, 800, 58}, {0, 462, 800, 582}, {18, 18, 218, 462}, {532, 18, 782, 462}},
         {18, 18, 782, 462}},
        {"temporary bottom panel: it lies over the centre, which keeps its place",
         Host(96, 0, kBarShownTemporarily, 0, 0, true),
         {{0, 0, 800, 18}, {0, 582, 800, 600}, {0, 18, 18, 582}, {782, 18, 800, 582}},
         {{0, 18, 800, 58}, {0, 462, 800, 582}, {18, 18, 218, 582}, {532, 18, 782, 582}},
         {18, 18, 782, 582}},
        {"docked bottom panel at 144 DPI",
         Host(144, 0, kBarDocked, 0, 0, true),
         {{0, 0, 800, 27}, {0, 573, 800, 600}, {0, 27, 27, 453}, {773, 27, 800, 453}},
         {{0, 27, 800, 67}, {0, 453, 800, 573}, {27, 27, 227, 453}, {523, 27, 773, 453}},
         {27, 27, 773, 453}},
        {"temporary bottom panel at 144 DPI",
         Host(144, 0, kBarShownTemporarily, 0, 0, true),
         {{0, 0, 800, 27}, {0, 573, 800, 600}, {0, 27, 27, 573}, {773, 27, 800, 573}},
         {{0, 27, 800, 67}, {0, 453, 800, 573}, {27, 27, 227, 573}, {523, 27, 773, 573}},
         {27, 27, 773, 573}},
        {"all four docked",
         Host(96, kBarDocked, kBarDocked, kBarDocked, kBarDocked, true),
         {{0, 0, 800, 18}, {0, 582, 800, 600}, {0, 58, 18, 462}, {782, 58, 800, 462}},
         {{0, 18, 800, 58}, {0, 462, 800, 582}, {18, 58, 218, 462}, {532, 58, 782, 462}},
         {218, 58, 532, 462}},
        {"all four docked at 144 DPI",
         Host(144, kBarDocked, kBarDocked, kBarDocked, kBarDocked, true),
         {{0, 0, 800, 27}, {0, 573, 800, 600}, {0, 67, 27, 453}, {773, 67, 800, 453}},
         {{0, 27, 800, 67}, {0, 453, 800, 573}, {27, 67, 227, 453}, {523, 67, 773, 453}},
         {227, 67, 523, 453}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DOCK_LAYOUT out = CalcDockLayout(c.in);
        for (int side = 0; side < kDockSideCount; ++side) {
            EXPECT_EQ(out.bars[side], c.bars[side]) << "bar " << side;
            EXPECT_EQ(out.panels[side], c.panels[side]) << "panel " << side;
        }
        EXPECT_EQ(out.centre, c.centre);
    }
}

TEST(DockLayout, ADockedStateWithoutAPanelTakesNoRoomAndNothingComesOutNegative)
{
    DOCK_LAYOUT_INPUT in = Host(96, kBarDocked, kBarDocked, kBarDocked, kBarDocked, false);
    EXPECT_EQ(CalcDockLayout(in).centre, (RECT{18, 18, 782, 582}));

    in = Host(96, kBarDocked, kBarDocked, kBarDocked, kBarDocked, true);
    in.width = 300;
    in.height = 100;
    const DOCK_LAYOUT out = CalcDockLayout(in);
    EXPECT_EQ(out.bars[2], (RECT{0, 58, 18, 58})) << "no room left between the docked panels";
    EXPECT_EQ(out.panels[2], (RECT{18, 58, 218, 58}));
    EXPECT_GE(out.centre.right, out.centre.left);
    EXPECT_GE(out.centre.bottom, out.centre.top);
}

TEST(DockBarStates, ClickHoverAndTimer)
{
    struct Case {
        const char* what;
        int state;
        DockBarEvent event;
        DOCK_BAR_INPUT in;
        DOCK_BAR_STEP expected;
    };
    const DOCK_BAR_INPUT panel{true, false, false, false, false};
    const DOCK_BAR_INPUT none{false, true, false, false, false};
    const DOCK_BAR_INPUT active{true, true, false, false, false};
    const DOCK_BAR_INPUT pointerInside{true, true, false, true, false};
    const DOCK_BAR_INPUT captureInside{true, false, true, false, false};
    const DOCK_BAR_INPUT splitterDrag{true, false, false, false, true};
    using A = DockBarAction;
    const Case cases[] = {
        {"click on a hidden bar docks", kBarHidden, DockBarEvent::Click, panel, {kBarDocked, A::Dock, false, false}},
        {"click on a temporary panel docks it", kBarShownTemporarily, DockBarEvent::Click, panel,
         {kBarDocked, A::Dock, false, false}},
        {"click on a docked bar hides", kBarDocked, DockBarEvent::Click, panel, {kBarHidden, A::Hide, false, false}},
        {"click without a panel", kBarHidden, DockBarEvent::Click, none, {kBarHidden, A::None, false, false}},
        {"hover with the main window active", kBarHidden, DockBarEvent::MouseEnter, active,
         {kBarShownTemporarily, A::ShowTemporarily, true, false}},
        {"hover while another window is active", kBarHidden, DockBarEvent::MouseEnter, panel,
         {kBarHidden, A::None, false, false}},
        {"hover without a panel", kBarHidden, DockBarEvent::MouseEnter, none, {kBarHidden, A::None, false, false}},
        {"hover on a docked bar", kBarDocked, DockBarEvent::MouseEnter, active, {kBarDocked, A::None, false, false}},
        {"timer, pointer over the bar or panel", kBarShownTemporarily, DockBarEvent::Timer, pointerInside,
         {kBarShownTemporarily, A::None, false, false}},
        {"timer, capture inside the panel", kBarShownTemporarily, DockBarEvent::Timer, captureInside,
         {kBarShownTemporarily, A::None, false, false}},
        {"timer, edge being dragged", kBarShownTemporarily, DockBarEvent::Timer, splitterDrag,
         {kBarShownTemporarily, A::None, false, false}},
        {"timer, all of them gone", kBarShownTemporarily, DockBarEvent::Timer, active,
         {kBarHidden, A::Hide, false, true}},
        {"timer after the panel was docked", kBarDocked, DockBarEvent::Timer, pointerInside,
         {kBarDocked, A::None, false, true}},
        {"timer after the panel was hidden", kBarHidden, DockBarEvent::Timer, active,
         {kBarHidden, A::None, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DOCK_BAR_STEP step = StepDockBar(c.state, c.event, c.in);
        EXPECT_EQ(step.state, c.expected.state);
        EXPECT_EQ(step.action, c.expected.action);
        EXPECT_EQ(step.startTimer, c.expected.startTimer);
        EXPECT_EQ(step.killTimer, c.expected.killTimer);
    }
}

TEST(DockBarDrawing, ArrowsPointOutwardWhenDockedAndInwardOtherwise)
{
    struct Case {
        int side, state, width, height;
        RECT rect;
        int direction;
    };
    const Case cases[] = {
        // 0.75 x 18 = 13.5 rounds to 14 (even), half of it 7 high.
        {0, kBarDocked, 800, 18, {393, 5, 407, 12}, 2},
        {0, kBarHidden, 800, 18, {393, 5, 407, 12}, 3},
        {0, kBarShownTemporarily, 800, 18, {393, 5, 407, 12}, 3},
        {1, kBarDocked, 800, 18, {393, 5, 407, 12}, 3},
        {1, kBarHidden, 800, 18, {393, 5, 407, 12}, 2},
        {2, kBarDocked, 18, 564, {5, 275, 12, 289}, 0},
        {2, kBarHidden, 18, 564, {5, 275, 12, 289}, 1},
        {3, kBarDocked, 18, 564, {5, 275, 12, 289}, 1},
        {3, kBarHidden, 18, 564, {5, 275, 12, 289}, 0},
        // At 144 DPI: 0.75 x 27 = 20.25 gives 20, 10 high; an odd 21 would become 22.
        {0, kBarDocked, 801, 27, {390, 8, 410, 18}, 2},
        {2, kBarHidden, 28, 100, {8, 39, 19, 61}, 1},
    };
    for (const Case& c : cases) {
        const DOCK_BAR_ARROW arrow = DockBarArrow(c.side, c.state, c.width, c.height);
        EXPECT_EQ(arrow.rect, c.rect) << "side " << c.side << " state " << c.state << " " << c.width;
        EXPECT_EQ(arrow.direction, c.direction) << "side " << c.side << " state " << c.state;
    }
}

TEST(DockBarDrawing, SeparatorsOfEachSide)
{
    using Rects = std::vector<RECT>;
    struct Case {
        int side, state, width, height, thickness, lineWidth, margin;
        Rects expected;
    };
    // e = thickness - line width - margin: 18 - 1 - 2 = 15 at 96 DPI, 27 - 2 - 3 = 22 at 144.
    const Case cases[] = {
        {0, kBarHidden, 800, 18, 18, 1, 2, {{15, 15, 785, 16}, {15, 15, 16, 18}, {784, 15, 785, 18}}},
        {0, kBarDocked, 800, 18, 18, 1, 2, {}},
        {0, kBarShownTemporarily, 800, 18, 18, 1, 2, {}},
        {1, kBarHidden, 800, 18, 18, 1, 2, {{15, 2, 785, 3}, {15, 0, 16, 3}, {784, 0, 785, 3}}},
        {1, kBarDocked, 800, 18, 18, 1, 2, {}},
        {2, kBarDocked, 18, 500, 18, 1, 2, {{15, 0, 16, 500}}},
        {2, kBarHidden, 18, 500, 18, 1, 2, {{15, 0, 16, 500}}},
        {3, kBarHidden, 18, 500, 18, 1, 2, {{2, 0, 3, 500}}},
        {0, kBarHidden, 800, 27, 27, 2, 3, {{22, 22, 778, 24}, {22, 22, 24, 27}, {776, 22, 778, 27}}},
        {3, kBarDocked, 27, 500, 27, 2, 3, {{3, 0, 5, 500}}},
    };
    for (const Case& c : cases) {
        const Rects got =
            DockBarSeparators(c.side, c.state, c.width, c.height, c.thickness, c.lineWidth, c.margin);
        EXPECT_EQ(got, c.expected) << "side " << c.side << " state " << c.state << " at " << c.thickness;
    }
}

} // namespace
