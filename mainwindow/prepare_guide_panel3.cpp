#include "mainwindow/prepare_guide_panel3.h"

#include <algorithm>
#include <vector>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "foundation/dictionary.h"
#include "mainwindow/guide_rules.h"
#include "platform/appkit/resources.h"
#include "platform/appkit/static.h"

namespace {

constexpr std::int64_t kPanelColor = 19;
constexpr std::intptr_t kStaticId = 0xFFFF;
constexpr int kTitleHeight = 50; // these three at 96 DPI
constexpr int kPictureHeight = 225;
constexpr int kHeadingHeight = 50;
constexpr UINT kRowLabelStyle = SS_RIGHT | SS_CENTERIMAGE | SS_ENDELLIPSIS;
constexpr std::uint16_t kBrowBits = 3; // bit 0 left, bit 1 right

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

void Place(CVCTRL::CBaseWnd& control, int x, int y, int width, int height)
{
    if (control.m_hWnd)
        platform::MoveWindow(control.m_hWnd, x, y, std::max(width, 0), std::max(height, 0), true);
}

bool ProfileKeyPoints()
{
    const CMVMorvaneApp* app = GetMorvaneApp();
    return app && app->m_profileFace == 1;
}

// The document's first change marks it (caption and top bar); later ones change nothing.
void MarkModified()
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->SetModified(0);
}

} // namespace

CPrepareGuidePanel3::CPrepareGuidePanel3()
    : CGuidePicturePanel("CPrepareGuidePanel3::CreateDeviceResources"), m_currentPicture(kFacePictureFrontal)
{
}

int CPrepareGuidePanel3::GetHeight(const CVCTRL::UI_METRICS* m)
{
    return m->margin + 2 * m->rowHeight + 2 * m->gap + m->ScaleY(kTitleHeight) + m->ScaleY(kPictureHeight) +
           m->ScaleY(kHeadingHeight);
}

bool CPrepareGuidePanel3::CurrentFace(CFace*& face, CVCTRL::IMGWND_TOOL::CFacePointTool*& tool)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    face = app ? app->GetCurrentFace() : nullptr;
    CMVMorvaneApp::FACEDATA* data = app ? app->GetCurrentFaceData() : nullptr;
    tool = data ? &data->facePointTool : nullptr;
    return face && tool;
}

bool CPrepareGuidePanel3::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kPanelColor;
    const auto module = platform::appkit::AfxGetResourceHandle();
    for (int id = kFacePictureFirst; id <= kFacePictureLast; ++id)
        if (!m_pictures[id].LoadFromResource(module, id))
            m_pictures.erase(id); // its rectangle then shows only its colour
    const RECT off{-1000, 0, -1000 + metrics->buttonWidth, metrics->rowHeight};
    bool made = m_title.Create(Text("IDS_PREPAREGUIDEPANEL3_TITLE"), SS_LEFT, off, m_hWnd, kStaticId);
    made = m_optionsHeading.Create(Text("IDS_PREPAREGUIDEPANEL3_FEATURE_OPTIONS"), SS_LEFT | SS_CENTERIMAGE, off,
                                   m_hWnd, kStaticId) &&
           made;
    made = m_browLabel.Create(Text("IDS_PREPAREGUIDEPANEL3_VISIBLE_EYEBROWS") + std::string(":"), kRowLabelStyle, off,
                              m_hWnd, kStaticId) &&
           made;
    made = m_leftBrow.Create(Text("IDS_LEFT"), off, m_hWnd, kLeftBrowId) && made;
    made = m_rightBrow.Create(Text("IDS_RIGHT"), off, m_hWnd, kRightBrowId) && made;
    made = m_mouthLabel.Create(Text("IDS_MOUTH") + std::string(":"), kRowLabelStyle, off, m_hWnd, kStaticId) && made;
    made = m_mouthOpen.Create(Text("IDS_PREPAREGUIDEPANEL3_OPEN"), off, m_hWnd, kMouthOpenId) && made;
    made = m_mouthClosed.Create(Text("IDS_PREPAREGUIDEPANEL3_CLOSED"), off, m_hWnd, kMouthClosedId) && made;
    if (!made)
        return false;
    platform::SetWindowLongPtr(m_mouthOpen.m_hWnd, GWL_STYLE,
                               platform::GetWindowLongPtr(m_mouthOpen.m_hWnd, GWL_STYLE) | WS_GROUP);
    return true;
}

void CPrepareGuidePanel3::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    UpdateHeight(m);
    CFixedHeightPanel::OnLayout(width, height, m);
    int y = 0;
    Place(m_title, m->margin, y, width - 2 * m->margin, m->ScaleY(kTitleHeight));
    y += m->ScaleY(kTitleHeight);
    m_pictureRect = RECT{0, y, width, y + m->ScaleY(kPictureHeight)};
    y = m_pictureRect.bottom;
    Place(m_optionsHeading, m->margin, y, width - 2 * m->margin, m->ScaleY(kHeadingHeight));
    y += m->ScaleY(kHeadingHeight);

    int buttonWidth = m->buttonWidth;
    for (CVCTRL::CCheckButton* button : Buttons())
        buttonWidth = std::max(buttonWidth, button->CalcTextWidth(m, nullptr));
    const int second = width - m->margin - buttonWidth;
    const int first = second - m->margin - buttonWidth;
    // The labels never run under the buttons; their ellipsis cuts them instead.
    const int labelWidth =
        std::min(std::max(m_browLabel.CalcTextWidth(m, nullptr), m_mouthLabel.CalcTextWidth(m, nullptr)),
                 first - m->margin);
    Place(m_browLabel, 0, y, labelWidth, m->rowHeight);
    Place(m_leftBrow, first, y, buttonWidth, m->rowHeight);
    Place(m_rightBrow, second, y, buttonWidth, m->rowHeight);
    y += m->rowHeight + m->gap;
    Place(m_mouthLabel, 0, y, labelWidth, m->rowHeight);
    Place(m_mouthOpen, first, y, buttonWidth, m->rowHeight);
    Place(m_mouthClosed, second, y, buttonWidth, m->rowHeight);
}

void CPrepareGuidePanel3::OnAfterLayout()
{
    const bool profile = ProfileKeyPoints();
    CFace* face = nullptr;
    CVCTRL::IMGWND_TOOL::CFacePointTool* tool = nullptr;
    const bool known = CurrentFace(face, tool);
    // The whole face, with its mouth as the face has it.
    m_currentPicture = FacePointPicture(profile ? 1 : 0, -1, known ? face->mouthOpen : 0);
    if (known) {
        tool->m_notifyWnd = m_hWnd;
        const LandmarkPoint* points = face->profile == 1 ? face->profilePoints : face->frontalPoints;
        tool->SetFacePoints(face->profile, face->mouthOpen, points, face->visibleParts);
    }
    RedrawPicture();
    std::vector<CVCTRL::CBaseWnd*> options{&m_optionsHeading, &m_browLabel, &m_mouthLabel};
    for (CVCTRL::CCheckButton* button : Buttons())
        options.push_back(button);
    for (CVCTRL::CBaseWnd* option : options)
        if (option->m_hWnd)
            platform::ShowWindow(option->m_hWnd, profile ? SW_HIDE : SW_SHOW);
    if (profile || !face)
        return;
    m_leftBrow.SetCheck((face->visibleParts & 1) != 0);
    m_rightBrow.SetCheck((face->visibleParts & 2) != 0);
    if (face->mouthOpen)
        m_mouthOpen.SetCheck(true);
    else
        m_mouthClosed.SetCheck(true);
}

void CPrepareGuidePanel3::OnBrowCommand()
{
    MarkModified();
    CFace* face = nullptr;
    CVCTRL::IMGWND_TOOL::CFacePointTool* tool = nullptr;
    if (!CurrentFace(face, tool))
        return;
    const int shown = (m_leftBrow.GetCheck() ? 1 : 0) | (m_rightBrow.GetCheck() ? 2 : 0);
    const auto bits = static_cast<std::uint16_t>((face->visibleParts & ~kBrowBits) | shown);
    face->visibleParts = bits;
    if (bits != tool->m_browFlags)
        tool->SetBrowFlags(bits);
}

void CPrepareGuidePanel3::OnMouthCommand()
{
    MarkModified();
    CFace* face = nullptr;
    CVCTRL::IMGWND_TOOL::CFacePointTool* tool = nullptr;
    if (!CurrentFace(face, tool))
        return;
    face->mouthOpen = m_mouthOpen.GetCheck() ? 1 : 0;
    if (face->mouthOpen != tool->m_mouthOpen)
        tool->SetMouthOpen(face->mouthOpen);
}

void CPrepareGuidePanel3::OnToolNotify(int code, LPARAM parameter)
{
    CFace* face = nullptr;
    CVCTRL::IMGWND_TOOL::CFacePointTool* tool = nullptr;
    if (!CurrentFace(face, tool))
        return;
    if (code == CVCTRL::kToolChanged) {
        const auto* points = parameter ? reinterpret_cast<const LandmarkPoint*>(parameter) : tool->GetFacePoints();
        if (face->profile == 1)
            std::copy_n(points, PROFILE_SLOT_COUNT, face->profilePoints);
        else
            std::copy_n(points, FRONTAL_SLOT_COUNT, face->frontalPoints);
        MarkModified();
    } else if (code == CVCTRL::kToolChangeBegan) {
        const int group = parameter ? *reinterpret_cast<const std::int32_t*>(parameter) : -1;
        m_currentPicture = FacePointPicture(ProfileKeyPoints() ? 1 : 0, group, face->mouthOpen);
        RedrawPicture();
    }
}

void CPrepareGuidePanel3::RedrawPicture()
{
    if (m_hWnd && m_pictureRect.bottom > m_pictureRect.top)
        platform::InvalidateRect(m_hWnd, &m_pictureRect, false);
}

void CPrepareGuidePanel3::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                         const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    CFixedHeightPanel::FillBackground(dc, width, height, update, metrics, scheme);
    const RECT& r = m_pictureRect;
    if (!FillPictureRect(dc, r, metrics, scheme))
        return;
    const auto found = m_pictures.find(m_currentPicture);
    if (found == m_pictures.end() || !found->second)
        return;
    const CWICBitmap& picture = found->second;
    const int w = CVCTRL::ScaleValue(static_cast<int>(picture.width), metrics->dpiX);
    const int h = CVCTRL::ScaleValue(static_cast<int>(picture.height), metrics->dpiY);
    DrawPicture(dc, picture, float(w), float(h),
                {float(r.left + (r.right - r.left - w) / 2), float(r.top + (r.bottom - r.top - h) / 2)},
                {float(r.left), float(r.top), float(r.right), float(r.bottom)});
}

LRESULT CPrepareGuidePanel3::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kLeftBrowId:
        case kRightBrowId: OnBrowCommand(); return 0;
        case kMouthOpenId:
        case kMouthClosedId: OnMouthCommand(); return 0;
        default: break;
        }
    } else if (message == CVCTRL::WM_IMGWNDTOOL_NOTIFY) {
        OnToolNotify(static_cast<int>(wParam), lParam);
        return 0;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}
