#include "mainwindow/slider_sub_panel.h"

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "imageview/image_wnd.h"
#include "uiframework/accordion.h"
#include "uiframework/panel_geometry.h"

namespace {

constexpr std::uint32_t kTemperature[] = {0xFF323296, 0xFF969632};
constexpr std::uint32_t kTint[] = {0xFF329632, 0xFF963296};
constexpr std::uint32_t kSaturation[] = {0xFF808080, 0xFF969664, 0xFF4B9164, 0xFF326EA5, 0xFFB91996, 0xFF960000};
constexpr std::uint32_t kDarkToLight[] = {0xFF000000, 0xFFC8C8C8};
constexpr std::uint32_t kLightToDark[] = {0xFFC8C8C8, 0xFF000000};
constexpr std::uint32_t kCheekColor[] = {0xFFBF6080, 0xFFBF6060, 0xFFBF8060, 0xFFBF9F60};
constexpr std::uint32_t kHue[] = {0xFFBF0000, 0xFFBFBF00, 0xFF00BF00, 0xFF00BFBF, 0xFF0000BF, 0xFFBF00BF, 0xFFBF0000};

} // namespace

std::span<const std::uint32_t> TrackColors(SliderTrack track)
{
    switch (track) {
    case SliderTrack::Temperature: return kTemperature;
    case SliderTrack::Tint: return kTint;
    case SliderTrack::Saturation: return kSaturation;
    case SliderTrack::DarkToLight: return kDarkToLight;
    case SliderTrack::LightToDark: return kLightToDark;
    case SliderTrack::CheekColor: return kCheekColor;
    case SliderTrack::Hue: return kHue;
    }
    return {};
}

bool SetSliderTrack(CVCTRL::CSlider& slider, SliderTrack track)
{
    const std::span<const std::uint32_t> colors = TrackColors(track);
    CImageDataInfo& image = slider.trackImage;
    if (colors.empty() || !image.New(static_cast<std::int32_t>(colors.size()), 1, 4, 1))
        return false;
    unsigned char* pixel = image.GetData();
    if (!pixel)
        return false;
    // Opaque colours: premultiplied or not, the bytes are the same.
    for (std::uint32_t argb : colors) {
        pixel[0] = static_cast<unsigned char>(argb);
        pixel[1] = static_cast<unsigned char>(argb >> 8);
        pixel[2] = static_cast<unsigned char>(argb >> 16);
        pixel[3] = static_cast<unsigned char>(argb >> 24);
        pixel += 4;
    }
    if (slider.m_hWnd)
        CVCTRL::RedrawWnd(slider.m_hWnd, false, nullptr, false);
    return true;
}

std::int32_t MeanOfSides(std::int32_t left, std::int32_t right)
{
    return static_cast<std::int32_t>((std::int64_t(left) + std::int64_t(right)) / 2);
}

CSliderSubPanel::CSliderSubPanel(ADJUST_PARAM* record, std::int32_t* changeCode)
    : record(record), changeCode(changeCode)
{
    footerCommands.push_back(CVCTRL::kCmdReset);
}

CSliderSubPanel::~CSliderSubPanel() = default;

CVCTRL::CImageWnd* CSliderSubPanel::GetView()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    IMainWindow* main = app ? app->GetMainWindow() : nullptr;
    return main ? main->GetAfterView() : nullptr;
}

bool CSliderSubPanel::ViewHasImage()
{
    CVCTRL::CImageWnd* view = GetView();
    return view && view->HasImage();
}

void CSliderSubPanel::ViewBeginPreview()
{
    if (CVCTRL::CImageWnd* view = GetView())
        view->BeginPreview();
}

void CSliderSubPanel::ViewUpdatePreview()
{
    // The view's preview thread starts a pass as soon as it is asked: asked at once for the
    // old value of a click, it would make that pass and keep the new value waiting behind it.
    if (previewPassWaiting_)
        return;
    if (m_hWnd && platform::PostMessage(m_hWnd, kMsgPreviewPass, 0, 0)) {
        previewPassWaiting_ = true;
        return;
    }
    if (CVCTRL::CImageWnd* view = GetView())
        view->UpdatePreview();
}

void CSliderSubPanel::MakeWaitingPreviewPass()
{
    if (!previewPassWaiting_)
        return;
    previewPassWaiting_ = false;
    if (CVCTRL::CImageWnd* view = GetView())
        view->UpdatePreview();
}

void CSliderSubPanel::ViewEndPreview()
{
    MakeWaitingPreviewPass();
    if (CVCTRL::CImageWnd* view = GetView())
        view->EndPreview();
}

void CSliderSubPanel::PushUndoStep()
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->PushHistory(0);
}

void CSliderSubPanel::Refresh(bool withPreview)
{
    if (m_hWnd) {
        LoadValues();
        RememberShownValues();
    }
    if (withPreview && ViewHasImage()) {
        ViewBeginPreview();
        ViewUpdatePreview();
        ViewEndPreview();
    }
}

void CSliderSubPanel::BeginGesture(CVCTRL::CSlider* slider)
{
    // A gesture of wheel steps still waiting for its pause ends before another one starts.
    if (dragging && idleGesture_ && (slider != gestureSlider_ || slider->dragging))
        EndGesture(gestureSlider_);
    if (dragging)
        return;
    startValue = ShownValue(slider);
    gestureSlider_ = slider;
    ViewBeginPreview();
    dragging = 1;
}

void CSliderSubPanel::EndGesture(CVCTRL::CSlider* slider)
{
    if (idleGesture_ && m_hWnd)
        platform::KillTimer(m_hWnd, kIdleGestureTimer);
    idleGesture_ = false;
    if (!dragging)
        return;
    ViewEndPreview();
    dragging = 0;
    gestureSlider_ = nullptr;
    if (pushUndo && slider && slider->value != startValue)
        PushUndoStep();
}

void CSliderSubPanel::Store(CVCTRL::CSlider* slider)
{
    if (record) {
        life_lock held(record->lock);
        StoreValue(slider);
    } else {
        StoreValue(slider);
    }
    Refresh(false);
}

void CSliderSubPanel::OnHScroll(int code, CVCTRL::CSlider* slider)
{
    if (!created || !slider)
        return;
    if (code == SB_ENDSCROLL) {
        EndGesture(slider);
        return;
    }
    BeginGesture(slider);
    Store(slider);
    ViewUpdatePreview();
    // A move while the slider is not held (wheel, arrow keys) has no end of its own.
    if (!slider->dragging && slider == gestureSlider_) {
        idleGesture_ = true;
        platform::SetTimer(m_hWnd, kIdleGestureTimer, kIdleGestureMilliseconds);
    }
}

void CSliderSubPanel::OnInitLayout(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    CVCTRL::CSubPanel::OnInitLayout(metrics, scheme);
    RememberShownValues();
}

void CSliderSubPanel::RememberShownValues()
{
    shown_.clear();
    for (HWND child = platform::GetWindow(m_hWnd, GW_CHILD); child; child = platform::GetWindow(child, GW_HWNDNEXT))
        if (const CVCTRL::CSlider* slider = ChildSlider(child))
            shown_.emplace_back(slider, slider->value);
}

std::int32_t CSliderSubPanel::ShownValue(const CVCTRL::CSlider* slider) const
{
    for (const auto& [known, value] : shown_)
        if (known == slider)
            return value;
    return slider->value;
}

void CSliderSubPanel::OnIdleGestureTimer()
{
    platform::KillTimer(m_hWnd, kIdleGestureTimer);
    if (idleGesture_)
        EndGesture(gestureSlider_);
}

CVCTRL::CSlider* CSliderSubPanel::ChildSlider(HWND window)
{
    if (!window || platform::GetParent(window) != m_hWnd)
        return nullptr;
    return dynamic_cast<CVCTRL::CSlider*>(platform::appkit::CWnd::FromHandlePermanent(window));
}

CVCTRL::CSlider* CSliderSubPanel::SliderOfEdit(const platform::appkit::NMHDR* header)
{
    if (!header || !header->hwndFrom || platform::GetParent(header->hwndFrom) != m_hWnd)
        return nullptr;
    const auto id = platform::GetWindowLongPtr(header->hwndFrom, GWLP_ID);
    for (HWND child = platform::GetWindow(m_hWnd, GW_CHILD); child; child = platform::GetWindow(child, GW_HWNDNEXT))
        if (platform::GetWindowLongPtr(child, GWLP_ID) == id - 1)
            if (CVCTRL::CSlider* slider = ChildSlider(child))
                return slider;
    return nullptr;
}

void CSliderSubPanel::OnNotify(const platform::appkit::NMHDR* header)
{
    if (!created || !header)
        return;
    if (header->code != CVCTRL::kValueEditFocused && header->code != CVCTRL::kValueEditChanged &&
        header->code != CVCTRL::kValueEditLeft)
        return;
    CVCTRL::CSlider* slider = SliderOfEdit(header);
    if (!slider)
        return;
    switch (header->code) {
    case CVCTRL::kValueEditFocused: BeginGesture(slider); break;
    case CVCTRL::kValueEditChanged:
        // Without an open gesture (no focus) the value is kept but not previewed.
        Store(slider);
        if (dragging)
            ViewUpdatePreview();
        break;
    default: EndGesture(slider); break;
    }
}

void CSliderSubPanel::OnResetCommand()
{
    if (!ResetValues())
        return;
    PushUndoStep();
    Refresh(true);
}

int CSliderSubPanel::LayoutHeading(CVCTRL::CLabel& heading, int top, int width)
{
    const CVCTRL::UI_METRICS* m = GetMetrics();
    if (heading.m_hWnd)
        platform::MoveWindow(heading.m_hWnd, m->margin, top, width - 2 * m->margin, m->rowHeight, true);
    return top + m->rowHeight + m->gap;
}

int CSliderSubPanel::LayoutSplit(CVCTRL::CSplitLine& line, int top)
{
    const CVCTRL::UI_METRICS* m = GetMetrics();
    const int lineTop = top - m->gap + m->margin;
    const int below = CVCTRL::LayoutSplitLine(&line, &lineTop);
    return (below ? below : lineTop + m->lineWidth) + m->margin;
}

void CSliderSubPanel::LayoutResetButton(int top, int width)
{
    if (!resetButton.m_hWnd)
        return;
    const CVCTRL::UI_METRICS* m = GetMetrics();
    platform::MoveWindow(resetButton.m_hWnd, width - m->margin - m->buttonWidth, top, m->buttonWidth, m->rowHeight,
                         true);
    resetButton.FitToText(m, false, m->buttonWidth, width - 2 * m->margin);
}

LRESULT CSliderSubPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        if (CVCTRL::CSlider* slider = ChildSlider(static_cast<HWND>(lParam))) {
            OnHScroll(LOWORD(wParam), slider);
            return 0;
        }
        break;
    case WM_NOTIFY: OnNotify(reinterpret_cast<const platform::appkit::NMHDR*>(lParam)); break;
    case WM_COMMAND:
        if (LOWORD(wParam) == CVCTRL::kCmdReset) {
            OnResetCommand();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kIdleGestureTimer) {
            OnIdleGestureTimer();
            return 0;
        }
        break;
    case kMsgPreviewPass: MakeWaitingPreviewPass(); return 0;
    case WM_DESTROY:
        // A gesture left open with the window closes its preview run; no snapshot.
        if (dragging) {
            platform::KillTimer(m_hWnd, kIdleGestureTimer);
            idleGesture_ = false;
            dragging = 0;
            gestureSlider_ = nullptr;
            ViewEndPreview();
        }
        break;
    default: break;
    }
    return CVCTRL::CSubPanel::WindowProc(message, wParam, lParam);
}

bool CFaceTypeSliderSubPanel::CurrentFaceIsProfile()
{
    CMVMorvaneApp* app = GetMorvaneApp();
    const CFace* face = app ? app->GetCurrentFace() : nullptr;
    return face && face->profile == 1;
}

bool CFaceTypeSliderSubPanel::UpdateFaceType()
{
    if (!m_hWnd)
        return false;
    const HWND parent = platform::GetParent(m_hWnd);
    auto* body = dynamic_cast<CVCTRL::CCollapsibleWnd*>(platform::appkit::CWnd::FromHandlePermanent(parent));
    if (!body)
        return false;
    const std::int32_t wanted = CurrentFaceIsProfile() ? 1 : 0;
    if (wanted == profile)
        return false;
    profile = wanted;
    // The window is made again so that its creation builds the other type's controls; the
    // section then takes the new height.
    const RECT place = CVCTRL::RectInParent(m_hWnd);
    const bool shown = platform::IsWindowVisible(m_hWnd);
    platform::DestroyWindow(m_hWnd);
    if (!Create(place.left, place.top, place.right - place.left, parent))
        return true;
    if (shown && !body->collapsed && body->Current() == this)
        body->Expand();
    return true;
}
