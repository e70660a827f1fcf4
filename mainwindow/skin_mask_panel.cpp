#include "mainwindow/skin_mask_panel.h"

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "platform/window/window.h"
#include "uiframework/slider_row.h"
#include "uiframework/ui_texts.h"

namespace {

using BRUSHSETTING = CVCTRL::IMGWND_TOOL::CBrushTool::BRUSHSETTING;

constexpr std::int32_t kSliderPage = 5;

const char* Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : key;
}

} // namespace

const CSkinMaskPanel::ROW_SPEC CSkinMaskPanel::kRows[RowCount] = {
    {"IDS_SIZE", 1, 100, &BRUSHSETTING::size},
    {"IDS_FEATHER", 0, 100, &BRUSHSETTING::feather},
    {"IDS_FLOW", 1, 100, &BRUSHSETTING::flow},
    {"IDS_OPACITY", 1, 100, &BRUSHSETTING::opacity},
};

CSkinMaskPanel::CSkinMaskPanel() { footerCommands = {CVCTRL::kCmdApply, CVCTRL::kCmdReset}; }

CSelectedRegion* CSkinMaskPanel::UndoRegion()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    return app ? &app->m_skinMaskUndo : nullptr;
}

void CSkinMaskPanel::SendMainWindowCommand(UINT command)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    IMainWindow* main = app ? app->GetMainWindow() : nullptr;
    platform::appkit::CWnd* window = main ? main->GetWnd() : nullptr;
    if (window && window->m_hWnd)
        platform::SendMessage(window->m_hWnd, WM_COMMAND, command, 0);
}

void CSkinMaskPanel::UpdateTopBar()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (IMainWindow* main = app ? app->GetMainWindow() : nullptr)
        main->UpdateButtons();
}

void CSkinMaskPanel::ShowHelp()
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->ShowHelp("skin_mask");
}

int CSkinMaskPanel::GetHeight(const CVCTRL::UI_METRICS* m)
{
    // The tip (three rows), More, the radio row, four slider rows, auto mask, the soften and
    // recalculate row and the footer; two split lines.
    return 12 * m->rowHeight + 7 * m->gap + 6 * m->margin + 2 * m->lineWidth;
}

bool CSkinMaskPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CVCTRL::CSubPanel::OnInitWindow(metrics, scheme))
        return false;
    const RECT row{0, 0, 1, metrics->rowHeight};
    bool made = tip.Create(Text("IDS_SKINMASKPANEL_TIP"), 0, row, m_hWnd, 0);
    made = moreButton.Create(std::string(Text("IDS_SKINMASKPANEL_MORE")) + "\u2026", row, m_hWnd, kCmdMore) && made;
    made = topLine.Create(0, m_hWnd) && made;
    made = brushButton.Create(Text("IDS_BRUSH"), row, m_hWnd, kCmdBrush) && made;
    made = eraserButton.Create(Text("IDS_ERASER"), row, m_hWnd, kCmdEraser) && made;
    if (brushButton.m_hWnd)
        platform::SetWindowLongPtr(brushButton.m_hWnd, GWL_STYLE,
                                   platform::GetWindowLongPtr(brushButton.m_hWnd, GWL_STYLE) | WS_GROUP);
    std::intptr_t nextId = kFirstSliderId;
    for (int i = 0; i < RowCount; ++i) {
        SLIDER_ROW_CONTROLS& r = rows[i];
        made = CVCTRL::CreateSliderRow(r.label, r.slider, r.edit, Text(kRows[i].textKey), m_hWnd, nextId) && made;
        CVCTRL::SetSliderRange(r.slider, r.edit, kRows[i].minimum, kRows[i].maximum, kSliderPage);
    }
    made = autoMask.Create(Text("IDS_AUTOMASK"), row, m_hWnd, kCmdAutoMask) && made;
    made = softenButton.Create(Text("IDS_SOFTENEDGE"), row, m_hWnd, kCmdSoftenEdge) && made;
    made = recalcButton.Create(Text("IDS_SKINMASKPANEL_RECALC"), row, m_hWnd, kCmdRecalc) && made;
    made = bottomLine.Create(0, m_hWnd) && made;
    if (!made)
        return false;
    CVCTRL::CBaseButton::SetToolTipText(
        &autoMask, localization::FormatText(Text("IDS_TOOLTIP_BRUSH_AUTOMASK"), {CVCTRL::GetKeyName(VK_SHIFT), Text("IDS_AUTOMASK")}));
    UpdateFromTool();
    return true;
}

void CSkinMaskPanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    CVCTRL::CSubPanel::OnLayout(width, height, m);
    const int right = width - m->margin;
    int top = m->margin;
    platform::MoveWindow(tip.m_hWnd, m->margin, top, width - 2 * m->margin, 3 * m->rowHeight, true);
    top += 3 * m->rowHeight;
    platform::MoveWindow(moreButton.m_hWnd, right - m->buttonWidth, top, m->buttonWidth, m->rowHeight, true);
    moreButton.FitToText(m, false, 0, width - 2 * m->margin);
    top += m->rowHeight + m->margin;
    if (const int below = CVCTRL::LayoutSplitLine(&topLine, &top))
        top = below;
    top += m->margin;

    int left = m->margin + m->labelWidth + 2 * m->gap;
    left = CVCTRL::LayoutTextAndCheck(&brushButton, nullptr, top, left);
    CVCTRL::LayoutTextAndCheck(&eraserButton, nullptr, top, left);
    top += m->rowHeight + m->gap;
    for (SLIDER_ROW_CONTROLS& r : rows)
        top = CVCTRL::LayoutSliderRow(&r.label, &r.slider, &r.edit, top, width);

    // Auto mask as high as a value edit, its right edge on the value edits' right edge.
    platform::MoveWindow(autoMask.m_hWnd, right - m->buttonWidth, top, m->buttonWidth, m->rowHeight, true);
    autoMask.FitToText(m, false, 0, width - 2 * m->margin);
    top += m->rowHeight + m->gap;

    const int buttonHeight = m->rowHeight + m->gap;
    platform::MoveWindow(recalcButton.m_hWnd, right - m->buttonWidth, top, m->buttonWidth, buttonHeight, true);
    const int recalcWidth = recalcButton.FitToText(m, false, 0, width - 2 * m->margin);
    const int softenRight = right - recalcWidth - m->gap;
    platform::MoveWindow(softenButton.m_hWnd, softenRight - m->buttonWidth, top, m->buttonWidth, buttonHeight, true);
    softenButton.FitToText(m, false, 0, width - 2 * m->margin);
    top += buttonHeight + m->margin;

    if (const int below = CVCTRL::LayoutSplitLine(&bottomLine, &top))
        top = below;
    top += m->margin;
    CVCTRL::LayoutRightAlignedRow(&applyButton, &resetButton, &separators[0], top, right);
}

void CSkinMaskPanel::EnableRow(SLIDER_ROW_CONTROLS& row, bool enable)
{
    for (platform::appkit::CWnd* part :
         {static_cast<platform::appkit::CWnd*>(&row.label), static_cast<platform::appkit::CWnd*>(&row.slider),
          static_cast<platform::appkit::CWnd*>(&row.edit)})
        if (part->m_hWnd)
            platform::EnableWindow(part->m_hWnd, enable);
}

void CSkinMaskPanel::UpdateFromTool()
{
    if (!m_hWnd || !brush || !brush->m_currentSetting)
        return;
    const BRUSHSETTING& set = *brush->m_currentSetting;
    const bool erase = set.erase == 1;
    (erase ? eraserButton : brushButton).SetCheck(true);
    EnableRow(rows[Opacity], !erase);
    for (int i = 0; i < RowCount; ++i)
        rows[i].slider.SetValue(set.*kRows[i].field);
    autoMask.SetCheck(set.auto_mask != 0 || brush->m_shiftAutoMask != 0);
}

void CSkinMaskPanel::WriteBack()
{
    if (updating || !brush || !brush->m_currentSetting)
        return;
    BRUSHSETTING& set = *brush->m_currentSetting;
    // Auto mask and the mode stay as the set holds them.
    for (int i = 0; i < RowCount; ++i)
        set.*kRows[i].field = rows[i].edit.value;
    brush->UpdateBrush();
}

void CSkinMaskPanel::OnToolNotify(int code)
{
    updating = 1;
    switch (code) {
    case CVCTRL::kToolChanged: UpdateFromTool(); break;
    case CVCTRL::kToolChangeBegan:
        // The mask as the stroke finds it: what undo brings back. Without a valid canvas the
        // copy is empty, so there is nothing to undo.
        if (CSelectedRegion* undo = UndoRegion()) {
            CVCTRL::IMGWND_TOOL::CBrushTool::CANVASDATA* canvas = brush ? brush->CurrentCanvas() : nullptr;
            if (canvas)
                undo->CopyFrom(canvas->canvas);
            else
                undo->Clear();
        }
        break;
    case CVCTRL::kToolChangeEnded: UpdateTopBar(); break;
    case CVCTRL::kToolItemsReset: CVCTRL::SendCloseRequest(m_hWnd); break;
    default: break;
    }
    updating = 0;
}

void CSkinMaskPanel::OnReset()
{
    if (!brush)
        return;
    if (CSelectedRegion* undo = UndoRegion())
        undo->Clear();
    brush->Reset();
}

void CSkinMaskPanel::OnCommand(std::intptr_t id)
{
    switch (id) {
    case kCmdMore: ShowHelp(); break;
    case kCmdBrush:
        if (brush)
            brush->UsePaintBrush();
        break;
    case kCmdEraser:
        if (brush)
            brush->UseEraser();
        break;
    case kCmdAutoMask:
        if (brush && brush->m_currentSetting)
            brush->m_currentSetting->auto_mask = autoMask.checked ? 1 : 0;
        break;
    case kCmdSoftenEdge: SendMainWindowCommand(kMainSoftenEdge); break;
    case kCmdRecalc: SendMainWindowCommand(kMainRecalculate); break;
    default: break;
    }
}

LRESULT CSkinMaskPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CVCTRL::WM_IMGWNDTOOL_NOTIFY: OnToolNotify(static_cast<int>(wParam)); return 0;
    case WM_HSCROLL: {
        const LRESULT result = CVCTRL::CSubPanel::WindowProc(message, wParam, lParam);
        if (LOWORD(wParam) != SB_ENDSCROLL)
            WriteBack();
        return result;
    }
    case WM_NOTIFY:
        // A typed value is already in the edit and its slider; the end of an edit needs
        // nothing, since every change was written as it was made.
        if (const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            header && header->code == CVCTRL::kValueEditChanged)
            for (SLIDER_ROW_CONTROLS& r : rows)
                if (header->hwndFrom == r.edit.m_hWnd && header->hwndFrom)
                    WriteBack();
        break;
    case WM_COMMAND: {
        const auto id = std::intptr_t(LOWORD(wParam));
        if (id == std::intptr_t(CVCTRL::kCmdReset)) {
            OnReset();
            return 0;
        }
        if (id >= kCmdMore && id <= kCmdRecalc) {
            OnCommand(id);
            return 0;
        }
        break;
    }
    default: break;
    }
    return CVCTRL::CSubPanel::WindowProc(message, wParam, lParam);
}
