#include "imageview/navi_panel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/diagnostics.h"
#include "imageprocess/resize.h"
#include "foundation/dictionary.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr std::int64_t kSectionColor = 21;
constexpr std::int64_t kListColor = 19;
constexpr int kTitleFont = 4;
constexpr int kSmallBlockSize = 4;
constexpr std::int32_t kResampleAuto = 5;

void AddStyle(HWND window, UINT style)
{
    platform::SetWindowLongPtr(window, GWL_STYLE, platform::GetWindowLongPtr(window, GWL_STYLE) | style);
}

} // namespace

// ---- the body ----

bool CNaviSubPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CSubPanel::OnInitWindow(metrics, scheme))
        return false;
    view.focusable = 0;
    view.colorIndex = colorIndex;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    if (!view.Create(client, m_hWnd, kNaviSmallViewId))
        return false;
    view.m_blockSize = kSmallBlockSize;
    view.AddTool(&section_->rectTool);
    return true;
}

void CNaviSubPanel::OnLayout(int width, int height, const UI_METRICS* metrics)
{
    CSubPanel::OnLayout(width, height, metrics);
    if (!view.m_hWnd)
        return;
    platform::MoveWindow(view.m_hWnd, 0, 0, width, height, true);
    if (view.HasImage() && section_->m_hWnd)
        platform::PostMessage(section_->m_hWnd, kMsgNaviRefresh, 0, 0);
}

// ---- the section ----

CNaviPanel::CNaviPanel() : INavigatorCtrl(this) { colorIndex = kSectionColor; }

CNaviPanel::~CNaviPanel()
{
    // While the body, its small view and the frame tool are whole.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CNaviPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CAccordionTitlePanel::OnInitWindow(metrics, scheme))
        return false;
    localization::dictionary& texts = localization::GetDictionary();
    platform::SetWindowText(m_hWnd, texts.GetText("IDS_NAVIGATOR_TITLE"));
    fontIndex = kTitleFont;
    if (zoomControls) {
        const RECT box{0, 0, 1, metrics->controlHeight};
        if (!fitButton.Create(texts.GetText("IDS_IMGWND_FIT"), box, m_hWnd, kNaviFitId) ||
            !fillButton.Create(texts.GetText("IDS_IMGWND_FILL"), box, m_hWnd, kNaviFillId) ||
            !oneToOneButton.Create("1:1", box, m_hWnd, kNaviOneToOneId) ||
            !stepButton.Create(CImageWnd::GetZoomText(kZoomStepMode, selectedStep), box, m_hWnd, kNaviStepId))
            return false;
        stepList.colorIndex = kListColor;
        stepList.showText = 0;
        stepList.arrowSize = 3;
        if (!stepList.Create(box, m_hWnd, kNaviStepListId) || !zoomInButton.Create("zoom_in_16", box, m_hWnd, kNaviZoomInId) ||
            !zoomOutButton.Create("zoom_out_16", box, m_hWnd, kNaviZoomOutId))
            return false;
        AddStyle(fitButton.m_hWnd, WS_GROUP);
        AddStyle(stepList.m_hWnd, WS_GROUP);
    }
    rectTool.m_notifyWnd = m_hWnd;
    if (body.AddSubPanel(&subPanel) < 0)
        return false;
    // The section opens with its small copy showing.
    body.Expand();
    return true;
}

void CNaviPanel::OnLayout(int width, int height, const UI_METRICS* metrics)
{
    CAccordionTitlePanel::OnLayout(width, height, metrics);
    if (!zoomControls || !fitButton.m_hWnd)
        return;
    const int h = metrics->controlHeight;
    const int top = (metrics->titleHeight - h - 3) / 2 + 3;
    const int gap = metrics->ScaleX(2);
    int x = titleRect.left + metrics->margin;
    const auto place = [&](platform::appkit::CWnd& control, int w) {
        platform::MoveWindow(control.m_hWnd, x, top, w, h, true);
        x += w + gap;
    };
    for (CTextRadioButton* button : {&fitButton, &fillButton, &oneToOneButton, &stepButton})
        place(*button, button->CalcTextWidth(metrics, nullptr));
    place(stepList, stepList.GetArrowWidth(metrics) + 2 * metrics->gap);
    place(zoomInButton, h);
    place(zoomOutButton, h);
    // The title keeps to the room the controls leave.
    textRect.left = std::min(std::int32_t(x), std::int32_t(textRect.right));
}

void CNaviPanel::OnAfterLayout()
{
    CAccordionTitlePanel::OnAfterLayout();
    if (!zoomControls || !stepList.m_hWnd || !stepList.groups.empty())
        return;
    ++updating;
    stepList.silent = 1;
    for (int step = 0; step < kZoomStepCount; ++step)
        stepList.AddString(CImageWnd::GetZoomText(kZoomStepMode, step), 0, false);
    stepList.silent = 0;
    stepList.selGroup = 0;
    stepList.selIndex = selectedStep;
    stepList.UpdateText();
    --updating;
}

void CNaviPanel::OnDestroyWnd()
{
    platform::KillTimer(m_hWnd, kNaviRefreshTimer);
    subPanel.view.RemoveAllTools();
    CAccordionTitlePanel::OnDestroyWnd();
}

void CNaviPanel::OnImageChanged(int isNew, int cleared)
{
    if (!m_hWnd)
        return;
    platform::KillTimer(m_hWnd, kNaviRefreshTimer);
    if (!m_view || !m_view->HasImage()) {
        subPanel.view.ClearImage(true);
        return;
    }
    newImage = isNew;
    if (cleared)
        RefreshSmallImage();
    else
        platform::SetTimer(m_hWnd, kNaviRefreshTimer, kNaviRefreshDelay);
}

void CNaviPanel::OnViewChanged(const float viewRect[4], int imageWidth, int imageHeight, int zoomMode, int zoomStep)
{
    if (!m_hWnd)
        return;
    ++updating;
    if (zoomControls && fitButton.m_hWnd) {
        switch (zoomMode) {
        case kZoomFit: fitButton.SetCheck(true); break;
        case kZoomFill: fillButton.SetCheck(true); break;
        case kZoomOneToOne: oneToOneButton.SetCheck(true); break;
        case kZoomStepMode:
            if (!stepList.groups.empty() && zoomStep >= 0 && zoomStep < std::int64_t(stepList.groups[0].size()) &&
                (stepList.selGroup != 0 || stepList.selIndex != zoomStep)) {
                stepList.selGroup = 0;
                stepList.selIndex = zoomStep;
                stepList.UpdateText();
            }
            platform::SetWindowText(stepButton.m_hWnd, stepList.GetSelectedString());
            stepButton.SetCheck(true);
            break;
        default: break;
        }
    }
    if (imageWidth > 0 && imageHeight > 0) {
        const float w = float(imageWidth), h = float(imageHeight);
        rectTool.m_frame[0] = viewRect[0] / w;
        rectTool.m_frame[1] = viewRect[1] / h;
        rectTool.m_frame[2] = viewRect[2] / w;
        rectTool.m_frame[3] = viewRect[3] / h;
        rectTool.UpdateFrame();
    }
    --updating;
}

void CNaviPanel::SetNavigationLocked(int locked)
{
    if (zoomControls)
        for (platform::appkit::CWnd* control : std::initializer_list<platform::appkit::CWnd*>{
                 &fitButton, &fillButton, &oneToOneButton, &stepButton, &stepList, &zoomInButton, &zoomOutButton})
            if (control->m_hWnd)
                platform::EnableWindow(control->m_hWnd, !locked);
    if (subPanel.m_hWnd)
        platform::EnableWindow(subPanel.m_hWnd, !locked);
}

void CNaviPanel::RefreshSmallImage()
{
    CFunctionTimeCost timing("CVCTRL::CNaviPanel::OnTimer");
    platform::KillTimer(m_hWnd, kNaviRefreshTimer);
    if (!m_view || !m_view->HasImage())
        return;
    const CImageDataInfo* source = m_view->m_previewSource ? m_view->m_previewSource : m_view->m_image;
    const CImageDataInfo* mask = m_view->m_mask;
    const int h = GetMetrics()->ScaleY(200);
    CImageDataInfo image;
    CImageDataInfo scaledMask;
    if (h < source->height) {
        const int w = std::max(1, int(std::lround(double(source->width) * h / source->height)));
        if (!ImageProcess::ResizeImage(*source, image, w, h, kResampleAuto, nullptr))
            return;
        if (mask && !ImageProcess::ResizeImage(*mask, scaledMask, w, h, kResampleAuto, nullptr))
            mask = nullptr;
    } else {
        image = *source;
        if (mask)
            scaledMask = *mask;
    }
    CImageWnd& small = subPanel.view;
    // The small view's zoom-cache thread may read the copies it shows: exchange them only
    // while no build is pending and under its image lock.
    small.m_zoomCacheReady.Wait(-1);
    {
        std::lock_guard<win32_lock> lock(small.m_imageLock);
        smallImage.Swap(image);
        smallMask.Swap(scaledMask);
    }
    const bool withMask = mask && smallMask.IsValid();
    if (newImage || !small.HasImage())
        small.SetImage(&smallImage, nullptr, nullptr, withMask ? &smallMask : nullptr);
    else
        small.UpdateImage(&smallImage, nullptr, nullptr);
    small.SetColorTransform(m_view->DisplayTransform(), m_view->m_imageProfile);
}

void CNaviPanel::ZoomToSelectedStep()
{
    if (!m_view)
        return;
    const int step = int(std::max<std::int64_t>(stepList.selIndex, 0));
    m_view->SetZoom(kZoomStepMode, &step, nullptr);
    FocusDefaultCtrl();
}

void CNaviPanel::OnCommand(int id, int code)
{
    switch (id) {
    case kNaviFitId:
    case kNaviFillId:
    case kNaviOneToOneId:
        if (m_view) {
            m_view->SetZoom(id == kNaviFitId ? kZoomFit : id == kNaviFillId ? kZoomFill : kZoomOneToOne, nullptr,
                            nullptr);
            FocusDefaultCtrl();
        }
        break;
    case kNaviStepId: ZoomToSelectedStep(); break;
    case kNaviStepListId:
        if (code != CBN_SELCHANGE)
            break;
        stepButton.SetCheck(true);
        platform::SetWindowText(stepButton.m_hWnd,
                                CImageWnd::GetZoomText(kZoomStepMode, int(std::max<std::int64_t>(stepList.selIndex, 0))));
        RecalcLayout(true);
        RedrawWnd(m_hWnd, false, nullptr, false);
        if (created && !updating)
            ZoomToSelectedStep();
        break;
    case kNaviZoomInId:
    case kNaviZoomOutId:
        if (m_view) {
            m_view->ZoomStep(id == kNaviZoomInId, nullptr);
            FocusDefaultCtrl();
        }
        break;
    default: break;
    }
}

LRESULT CNaviPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (lParam) {
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        break;
    case WM_IMGWNDTOOL_NOTIFY:
        if (wParam == kToolChanged && lParam && m_view && m_view->HasImage()) {
            const auto* uv = reinterpret_cast<const float*>(lParam);
            // Halves to even, as the frame's point is a fraction of the image.
            const int x = int(std::nearbyint(double(m_view->m_imageWidth) * uv[0]));
            const int y = int(std::nearbyint(double(m_view->m_imageHeight) * uv[1]));
            m_view->CenterOnImagePoint(x, y);
        }
        return 0;
    case kMsgNaviRefresh:
        if (m_view && m_view->m_hWnd && platform::IsWindow(m_view->m_hWnd)) {
            m_view->NotifyNavigators(kNaviUpdated);
            m_view->NotifyNavigators(kNaviViewChanged);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kNaviRefreshTimer) {
            RefreshSmallImage();
            return 0;
        }
        break;
    default: break;
    }
    return CAccordionTitlePanel::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
