#include "mainwindow/prev_next_panel.h"

#include "app/morvane_app.h"
#include "foundation/dictionary.h"

namespace {

constexpr std::int64_t kPanelColor = 19;
constexpr std::int32_t kPanelFont = 1;
constexpr int kLastStep = 4;

} // namespace

CPrevNextPanel::Layout CPrevNextPanel::ComputeLayout(int width, int rowStep)
{
    const int half = (width - kGap) / 2;
    return {RECT{0, kGap, half, kGap + rowStep}, RECT{half + kGap, kGap, 2 * half + kGap, kGap + rowStep}};
}

int CPrevNextPanel::GetHeight(const CVCTRL::UI_METRICS* metrics) { return metrics->barHeight + 2 * kGap; }

bool CPrevNextPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kPanelColor;
    fontIndex = kPanelFont;
    // The text is chosen once: the reshape page is first shown in the last step.
    const CMVMorvaneApp* app = GetMorvaneApp();
    const bool saveAs = app && app->m_step == kLastStep;
    const localization::dictionary& texts = localization::GetDictionary();
    const RECT offScreen{-1000, 0, -1000 + metrics->buttonWidth, metrics->barHeight};
    if (!m_previous.Create(texts.GetText("IDS_PREVIOUS"), offScreen, m_hWnd, kPreviousId) ||
        !m_next.Create(texts.GetText(saveAs ? "IDS_SAVEAS" : "IDS_NEXT"), offScreen, m_hWnd, kNextId))
        return false;
    CVCTRL::CBaseButton::SetToolTipText(&m_previous, texts.GetText("IDS_TOOLTIP_PREVIOUS"));
    CVCTRL::CBaseButton::SetToolTipText(&m_next, texts.GetText(saveAs ? "IDS_SAVEAS" : "IDS_TOOLTIP_NEXT"));
    return true;
}

void CPrevNextPanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics)
{
    UpdateHeight(metrics);
    CFixedHeightPanel::OnLayout(width, height, metrics);
    const Layout layout = ComputeLayout(width, metrics->barHeight);
    for (auto [button, r] : {std::pair{&m_previous, layout.previous}, std::pair{&m_next, layout.next}})
        if (button->m_hWnd)
            platform::MoveWindow(button->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
}

LRESULT CPrevNextPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kPreviousId) {
        OnPrevious();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kNextId) {
        OnNext();
        return 0;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}

void CPrevNextPanel::OnPrevious()
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->PreviousStep(1);
}

void CPrevNextPanel::OnNext()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    if (app->m_step == kLastStep)
        if (const HWND main = app->GetMainHwnd())
            platform::SendMessage(main, WM_COMMAND, kSaveAsCommand, 0);
    app->NextStep(1);
}
