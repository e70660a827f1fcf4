#include "mainwindow/prepare_guide_panel2.h"

#include <algorithm>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "mainwindow/guide_rules.h"
#include "platform/appkit/resources.h"
#include "platform/appkit/static.h"
#include "uiframework/push_button.h"
#include "uiframework/slider_row.h"

namespace {

constexpr std::int64_t kPanelColor = 19;
constexpr std::intptr_t kStaticId = 0xFFFF;
constexpr int kTitleInset = 2;       // the title and instructions stand this far from each side
constexpr int kFaceTypeButton = 62;  // square, at 96 DPI (scaled across)
constexpr int kInstructionsHeight = 50;
constexpr int kGuideHeight = 225;

struct TIP_ROW {
    const char* frontal;
    std::int32_t frontalPlacement;
    const char* profile;
    std::int32_t profilePlacement;
};
// Placement codes: 0 left of the point, 1 right, 2 above, 3 below.
constexpr TIP_ROW kTips[kKeyPointCount] = {
    {"IDS_KEYPOINT_TIP_LEYE", 0, "IDS_KEYPOINT_TIP_EYE", 3},
    {"IDS_KEYPOINT_TIP_REYE", 1, "IDS_KEYPOINT_TIP_NOSE_BRIDGE", 3},
    {"IDS_KEYPOINT_TIP_NOSE", 2, "IDS_KEYPOINT_TIP_NOSE", 2},
    {"IDS_KEYPOINT_TIP_LMOUTH", 0, "IDS_KEYPOINT_TIP_MOUTH", 3},
    {"IDS_KEYPOINT_TIP_RMOUTH", 1, "IDS_KEYPOINT_TIP_UPPER_LIP", 3},
    {"IDS_CHIN", 3, "IDS_CHIN", 3},
};

constexpr const char* kInfoNames[CPrepareGuidePanel2::kInfoRows] = {
    "IDS_METADATA_ITEM_SIZE",        "IDS_METADATA_ITEM_CREATOR",  "IDS_METADATA_ITEM_DATETIME",
    "IDS_METADATA_ITEM_CAMERA",      "IDS_COLORSPACE",             "IDS_METADATA_ITEM_FOCALLENGTH",
    "IDS_METADATA_ITEM_APERTURE",    "IDS_METADATA_ITEM_EXPOSURE", "IDS_METADATA_ITEM_ISO",
    "IDS_METADATA_ITEM_EXP_BIAS",
};

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

void Place(CVCTRL::CBaseWnd& control, int x, int y, int width, int height)
{
    if (control.m_hWnd)
        platform::MoveWindow(control.m_hWnd, x, y, std::max(width, 0), std::max(height, 0), true);
}

CVCTRL::IMGWND_TOOL::CKeyPointTool* KeyPointTool(CMVMorvaneApp* app)
{
    return app ? app->m_keyPointTool.get() : nullptr;
}

} // namespace

CPrepareGuidePanel2::CPrepareGuidePanel2() : CGuidePicturePanel("CPrepareGuidePanel2::CreateDeviceResources") {}

int CPrepareGuidePanel2::GetHeight(const CVCTRL::UI_METRICS* m)
{
    return kInfoRows * m->rowHeight + (kInfoRows - 1) * m->gap + 2 * m->titleHeight + 2 * m->margin +
           m->ScaleY(kInstructionsHeight) + m->ScaleX(kFaceTypeButton) + m->ScaleY(kGuideHeight);
}

bool CPrepareGuidePanel2::InFilterDialogMode() const
{
    const CMVMorvaneApp* app = GetMorvaneApp();
    return app && app->m_filterMode == CMVMorvaneApp::kFilterRun;
}

bool CPrepareGuidePanel2::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kPanelColor;
    const RECT off{-1000, 0, -1000 + metrics->titleHeight, metrics->rowHeight};
    const int button = metrics->ScaleX(kFaceTypeButton);
    const RECT offButton{-1000, 0, -1000 + button, button};
    bool made = m_title.Create(Text("IDS_PREPAREGUIDEPANEL2_TEXT_FACETYPE"), SS_CENTER, off, m_hWnd, kStaticId);
    made = m_frontal.CreateWithImage("face", offButton, m_hWnd, kFrontalId) && made;
    made = m_profile.CreateWithImage("profile", offButton, m_hWnd, kProfileId) && made;
    if (!made)
        return false;
    platform::SetWindowLongPtr(m_frontal.m_hWnd, GWL_STYLE,
                               platform::GetWindowLongPtr(m_frontal.m_hWnd, GWL_STYLE) | WS_GROUP);
    CVCTRL::CBaseButton::SetToolTipText(&m_frontal, Text("IDS_PREPAREGUIDEPANEL2_TOOLTIP_FACE"));
    CVCTRL::CBaseButton::SetToolTipText(&m_profile, Text("IDS_PREPAREGUIDEPANEL2_TOOLTIP_PROFILE"));
    m_instructions.multiLine = 1;
    made = m_instructions.Create(Text("IDS_PREPAREGUIDEPANEL2_TEXT_KEYPOINT"), SS_LEFT, off, m_hWnd, kStaticId);
    if (!InFilterDialogMode())
        made = m_infoTitle.Create(Text("IDS_EXIFPANEL_TITLE"), SS_LEFT | SS_CENTERIMAGE, off, m_hWnd, kStaticId) &&
               made;
    const std::string unknown = Text("IDS_UNKNOWN");
    for (int row = 0; row < kInfoRows; ++row) {
        const std::string name = localization::FormatText("%s:", {Text(kInfoNames[row])});
        made = m_infoNames[row].Create(name, CVCTRL::kSliderRowLabelStyle, off, m_hWnd, kFirstInfoId + 2 * row) &&
               made;
        made = m_infoValues[row].Create(unknown, SS_LEFT | SS_ENDELLIPSIS, off, m_hWnd, kFirstInfoId + 2 * row + 1) &&
               made;
    }
    if (!made)
        return false;

    m_frontalTips.clear();
    m_profileTips.clear();
    for (const TIP_ROW& row : kTips) {
        KEYPOINT_TIP frontal, profile;
        frontal.text = Text(row.frontal);
        frontal.placement = row.frontalPlacement;
        profile.text = Text(row.profile);
        profile.placement = row.profilePlacement;
        m_frontalTips.push_back(std::move(frontal));
        m_profileTips.push_back(std::move(profile));
    }
    // A picture that cannot be read leaves the guide rectangle to its colour alone.
    const auto module = platform::appkit::AfxGetResourceHandle();
    m_guidePictures[0].LoadFromResource(module, kFrontalStrip);
    m_guidePictures[1].LoadFromResource(module, kProfileStrip);
    FillPhotoInfo();
    return true;
}

void CPrepareGuidePanel2::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    CFixedHeightPanel::OnLayout(width, height, m);
    const int wanted = GetHeight(m);
    if (height != wanted) {
        // The new height lays the panel out again.
        platform::SetWindowPos(m_hWnd, 0, 0, 0, width, wanted, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int y = 0;
    Place(m_title, kTitleInset, y, width - 2 * kTitleInset, m->titleHeight);
    y += m->titleHeight;
    const int button = m->ScaleX(kFaceTypeButton);
    const int left = (width - 2 * button - m->margin) / 2;
    Place(m_frontal, left, y, button, button);
    Place(m_profile, left + button + m->margin, y, button, button);
    y += button + m->margin;
    Place(m_instructions, kTitleInset, y, width - 2 * kTitleInset, m->ScaleY(kInstructionsHeight));
    y += m->ScaleY(kInstructionsHeight);
    m_guideRect = RECT{0, y, width, y + m->ScaleY(kGuideHeight)};
    y = m_guideRect.bottom;
    if (InFilterDialogMode())
        return;
    y += m->margin;
    Place(m_infoTitle, m->margin, y, width - 2 * m->margin, m->titleHeight);
    y += m->titleHeight;
    if (m_nameWidth == 0 || m_nameWidthDpi != m->dpiX) {
        m_nameWidth = 0;
        for (CVCTRL::CLabel& name : m_infoNames)
            m_nameWidth = std::max(m_nameWidth, name.CalcTextWidth(m, nullptr));
        m_nameWidthDpi = m->dpiX;
    }
    const int valueLeft = m->margin + m_nameWidth + m->gap + m->margin;
    for (int row = 0; row < kInfoRows; ++row) {
        Place(m_infoNames[row], m->margin, y, m_nameWidth, m->rowHeight);
        Place(m_infoValues[row], valueLeft, y, width - m->margin - valueLeft, m->rowHeight);
        y += m->rowHeight + m->gap;
    }
}

void CPrepareGuidePanel2::OnAfterLayout()
{
    platform::EnableWindow(m_frontal.m_hWnd, true);
    platform::EnableWindow(m_profile.m_hWnd, true);
    CMVMorvaneApp* app = GetMorvaneApp();
    CVCTRL::IMGWND_TOOL::CKeyPointTool* tool = KeyPointTool(app);
    const int faceType = app && app->m_profileFace == 1 ? 1 : 0;
    m_frontal.SetCheck(faceType == 0);
    m_profile.SetCheck(faceType == 1);
    int placed = 0;
    if (tool) {
        tool->m_notifyWnd = m_hWnd;
        tool->SetMaxKeyPoints(kKeyPointCount);
        tool->SetTips(TipsOf(faceType));
        placed = static_cast<int>(tool->m_keyPoints.size());
    }
    // The loupe names the point to place next, as the picture shows it.
    SetMagnifierLabel(placed);
    HighlightTip(placed);
    FillPhotoInfo();
}

void CPrepareGuidePanel2::OnFaceType(int faceType)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app)
        return;
    app->m_profileFace = faceType;
    m_frontal.SetCheck(faceType == 0);
    m_profile.SetCheck(faceType == 1);
    if (CVCTRL::IMGWND_TOOL::CKeyPointTool* tool = KeyPointTool(app)) {
        tool->ClearKeyPoints();
        tool->SetMaxKeyPoints(kKeyPointCount);
        tool->SetTips(TipsOf(faceType));
    }
    SetMagnifierLabel(0);
    HighlightTip(0);
}

void CPrepareGuidePanel2::OnToolNotify(int code, LPARAM parameter)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    CVCTRL::IMGWND_TOOL::CKeyPointTool* tool = KeyPointTool(app);
    if (!tool)
        return;
    const int placed = static_cast<int>(tool->m_keyPoints.size());
    switch (code) {
    case CVCTRL::kToolChanged:
        if (placed >= kKeyPointCount) {
            if (const HWND main = app->GetMainHwnd())
                platform::SendMessage(main, WM_COMMAND, kNextStepCommand, 0);
            return;
        }
        HighlightTip(placed);
        SetMagnifierLabel(placed);
        if (app->m_profileFace != 1)
            RunFrontalStep(placed);
        break;
    case CVCTRL::kToolChangeBegan:
        if (parameter)
            HighlightTip(static_cast<int>(*reinterpret_cast<const std::int64_t*>(parameter)));
        if (app->m_magnifier)
            app->m_magnifier->SetLabel(nullptr);
        break;
    case CVCTRL::kToolChangeEnded:
        HighlightTip(placed);
        if (placed < kKeyPointCount)
            SetMagnifierLabel(placed);
        break;
    default: break;
    }
}

void CPrepareGuidePanel2::RunFrontalStep(int placed)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    CVCTRL::IMGWND_TOOL::CKeyPointTool* tool = KeyPointTool(app);
    if (!tool || (placed != 2 && placed != 5))
        return;
    std::vector<POINT> points;
    tool->GetKeyPoints(points);
    if (placed == 2 && points.size() >= 2) {
        CVCTRL::CImageWnd* view = tool->m_owner;
        if (!view && app->GetMainWindow())
            view = app->GetMainWindow()->GetAfterView();
        std::array<int, 4> rect = KeyPointZoomRect(points[0], points[1]);
        if (view)
            view->ZoomToRect(rect.data());
        return;
    }
    const KEYPOINT_SWAPS swaps = OrderFrontalKeyPoints(points);
    if (swaps.eyes || swaps.mouth)
        tool->SetKeyPoints(points);
}

void CPrepareGuidePanel2::SetMagnifierLabel(int tip)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !app->m_magnifier)
        return;
    const std::vector<KEYPOINT_TIP>& tips = TipsOf(app->m_profileFace == 1 ? 1 : 0);
    app->m_magnifier->SetLabel(tip >= 0 && tip < static_cast<int>(tips.size()) ? tips[std::size_t(tip)].text.c_str()
                                                                             : nullptr);
}

void CPrepareGuidePanel2::HighlightTip(int index)
{
    m_tipIndex = index;
    m_blink = 1;
    RedrawGuide();
    if (m_hWnd)
        platform::SetTimer(m_hWnd, kBlinkTimer, kBlinkMilliseconds);
}

int CPrepareGuidePanel2::CurrentFrame() const { return GuideFrame(m_tipIndex, m_blink); }

void CPrepareGuidePanel2::RedrawGuide()
{
    if (m_hWnd && m_guideRect.bottom > m_guideRect.top)
        platform::InvalidateRect(m_hWnd, &m_guideRect, false);
}

void CPrepareGuidePanel2::FillPhotoInfo()
{
    const CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || InFilterDialogMode())
        return;
    const auto texts = PhotoInfoTexts(app->m_fileData.texts.tagTexts, Text("IDS_UNKNOWN"));
    for (int row = 0; row < kInfoRows; ++row)
        if (m_infoValues[row].m_hWnd && m_infoValues[row].GetWindowText() != texts[std::size_t(row)]) {
            platform::SetWindowText(m_infoValues[row].m_hWnd, texts[std::size_t(row)]);
            platform::InvalidateRect(m_infoValues[row].m_hWnd, nullptr, false);
        }
}

void CPrepareGuidePanel2::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                         const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    CFixedHeightPanel::FillBackground(dc, width, height, update, metrics, scheme);
    const RECT& g = m_guideRect;
    if (!FillPictureRect(dc, g, metrics, scheme))
        return;
    const CMVMorvaneApp* app = GetMorvaneApp();
    const CWICBitmap& strip = m_guidePictures[app && app->m_profileFace == 1 ? 1 : 0];
    if (!strip || strip.height == 0)
        return;
    const int frame = CVCTRL::ScaleValue(kFrameSize, metrics->dpiX);
    const float scale = float(frame) / float(strip.height);
    const int x = g.left + (g.right - g.left - frame) / 2;
    const int y = g.top + (g.bottom - g.top - frame) / 2;
    // The strip moves left under a one-frame window so the current frame shows through it.
    const platform::gfx::RectF frameClip{float(std::max<int>(x, g.left)), float(std::max<int>(y, g.top)),
                                         float(std::min<int>(x + frame, g.right)),
                                         float(std::min<int>(y + frame, g.bottom))};
    DrawPicture(dc, strip, float(strip.width) * scale, float(frame), {float(x - CurrentFrame() * frame), float(y)},
                frameClip);
}

LRESULT CPrepareGuidePanel2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kFrontalId || LOWORD(wParam) == kProfileId) {
            OnFaceType(LOWORD(wParam) == kProfileId ? 1 : 0);
            return 0;
        }
        break;
    case CVCTRL::WM_IMGWNDTOOL_NOTIFY: OnToolNotify(static_cast<int>(wParam), lParam); return 0;
    case WM_TIMER:
        if (wParam == kBlinkTimer) {
            m_blink = m_blink ? 0 : 1;
            RedrawGuide();
            platform::SetTimer(m_hWnd, kBlinkTimer, kBlinkMilliseconds);
            return 0;
        }
        break;
    default: break;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}
