// The steps of editing a photo: key points, face points, make-over and reshape, the moves
// between them, and the modified flag with its caption.
#include <vector>

#include "app/morvane_app.h"
#include "imageview/image_wnd.h"
#include "imageview/key_point_tool.h"
#include "imageview/magnifier.h"
#include "imageview/navigator.h"
#include "foundation/dictionary.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/window/window.h"

namespace {

struct WaitCursor {
    WaitCursor() { platform::appkit::BeginWaitCursor(); }
    ~WaitCursor() { platform::appkit::EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

constexpr UINT kMbYesNoIconQuestion = CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion;

} // namespace

void CMVMorvaneApp::SetModified(int minStep)
{
    if (m_modified || m_step <= minStep)
        return;
    m_modified = 1;
    UpdateCaption(m_fileData.path, true);
    if (m_mainWindow)
        m_mainWindow->UpdateButtons();
}

void CMVMorvaneApp::ClearModified()
{
    if (!m_modified)
        return;
    m_modified = 0;
    UpdateCaption(m_step > 0 ? m_fileData.path : std::string(), false);
    if (m_mainWindow)
        m_mainWindow->UpdateButtons();
}

void CMVMorvaneApp::RebuildAccelerators()
{
    FreeAccelerators();
    LoadAccelerators();
    if (!m_accelerators.empty())
        m_acceleratorTable =
            platform::CreateAcceleratorTable(m_accelerators.data(), static_cast<int>(m_accelerators.size()));
}

int CMVMorvaneApp::PreviousStep(int skip)
{
    if (m_step <= 1)
        return m_step;
    const HWND main = GetMainHwnd();
    if (main)
        platform::SendMessage(main, WM_APP_STEP_CHANGING, 0, 0);
    int target = m_step - 1;
    if (skip && m_step == 2 && m_highestStep >= 2)
        target = 0;
    {
        WaitCursor wait;
        LeaveStep();
        m_previousStep = m_step;
        m_step = target;
        EnterStep();
    }
    if (main)
        platform::SendMessage(main, WM_APP_STATE_CHANGED, 0, 0);
    return m_step;
}

int CMVMorvaneApp::NextStep(int skip)
{
    if (m_step >= 4)
        return m_step;
    const HWND main = GetMainHwnd();
    if (main)
        platform::SendMessage(main, WM_APP_STEP_CHANGING, 0, 0);
    int target = m_step + 1;
    if (skip && m_step == 0 && m_highestStep >= 2)
        target = 2;
    {
        WaitCursor wait;
        LeaveStep();
        m_previousStep = m_step;
        m_step = target;
        m_highestStep = std::max(m_highestStep, target);
        EnterStep();
    }
    if (main)
        platform::SendMessage(main, WM_APP_STATE_CHANGED, 0, 0);
    return m_step;
}

int CMVMorvaneApp::GoToStep(int step)
{
    if (step == m_step)
        return m_step;
    if (step == m_step + 1)
        return NextStep(0);
    if (step == m_step - 1)
        return PreviousStep(0);
    if (step <= 0 || step > 4 || (step > 2 && m_highestStep < 2))
        return m_step;
    const int before = m_step;
    WaitCursor wait;
    const HWND main = GetMainHwnd();
    if (main)
        platform::SendMessage(main, WM_APP_STEP_CHANGING, 0, 0);
    LeaveStep();
    m_previousStep = m_step;
    m_step = step;
    EnterStep();
    if (main)
        platform::SendMessage(main, WM_APP_STATE_CHANGED, 0, 0);
    return before;
}

void CMVMorvaneApp::LeaveStep()
{
    ReleaseOtherToggles(0);
    if (m_step == 2)
        m_workThread.PostBuildFaceRegions();
    if (m_step == 3) {
        if (m_mainWindow)
            m_stepLayout = m_mainWindow->GetDisplayLayout();
        if (GetCurrentFace())
            m_workThread.PostProcessStep(*GetStepImage(2), *GetStepBaseImage(3));
    }
    if (m_step == 4 && m_mainWindow)
        m_stepLayout = m_mainWindow->GetDisplayLayout();
    if (CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr)
        view->RemoveAllTools();
}

void CMVMorvaneApp::EnterStep()
{
    RebuildAccelerators();
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    CVCTRL::CImageWnd* before = m_mainWindow ? m_mainWindow->GetBeforeView() : nullptr;
    if (before && m_beforeNavigator)
        before->AddTool(m_beforeNavigator.get());
    if (view && m_afterNavigator)
        view->AddTool(m_afterNavigator.get());
    if (before)
        before->SetColorProfile(&m_workingProfile);
    if (view)
        view->SetColorProfile(&m_workingProfile);

    switch (m_step) {
    case 1:
        if (m_keyPointTool)
            m_keyPointTool->ClearKeyPoints();
        if (m_mainWindow)
            m_mainWindow->SetDisplayLayout(0);
        SetViewImages(GetStepImage(0), nullptr, nullptr);
        if (view) {
            view->SetZoom(0, nullptr, nullptr);
            view->ShowTags(0);
            if (m_magnifier)
                view->AddTool(m_magnifier.get());
            if (m_keyPointTool)
                view->AddTool(m_keyPointTool.get());
        }
        break;
    case 2: {
        if (m_previousStep == 1) {
            const bool mouthOpen = ShowMessage(localization::GetDictionary().GetText("IDS_MSG_IS_MOUTH_OPEN"),
                                               kMbYesNoIconQuestion) == CVCTRL::kIdYes;
            WaitCursor wait;
            std::vector<POINT> points;
            if (m_keyPointTool)
                m_keyPointTool->GetKeyPoints(points);
            if (points.size() >= 6) {
                LandmarkPoint keyPoints[6];
                for (int i = 0; i < 6; ++i)
                    keyPoints[i] = LandmarkPoint{points[static_cast<std::size_t>(i)].x,
                                                 points[static_cast<std::size_t>(i)].y};
                AddFaceFromKeyPoints(m_profileFace, mouthOpen ? 1 : 0, keyPoints);
            }
        } else if (m_previousStep == 0 && m_faces.GetCount() == 0) {
            BuildFaces();
        }
        m_highestStep = 4;
        if (m_mainWindow)
            m_mainWindow->SetDisplayLayout(0);
        SetViewImages(GetStepImage(0), nullptr, nullptr);
        FACEDATA* data = GetCurrentFaceData();
        CFace* face = GetCurrentFace();
        if (data && face) {
            data->facePointTool.SetFacePoints(face->profile, face->mouthOpen,
                                              face->profile == 1 ? face->profilePoints : face->frontalPoints,
                                              0xFFFF);
            if (view)
                view->AddTool(&data->facePointTool);
        }
        if (view)
            view->ShowTags(0);
        if (face)
            FocusFace(face);
        break;
    }
    case 3: {
        if (m_mainWindow)
            m_mainWindow->SetDisplayLayout(m_stepLayout);
        CImageDataInfo* healed = GetStepImage(1);
        CImageDataInfo* base = healed->IsValid() ? healed : GetStepImage(0);
        const CImageDataInfo* beforeImage = healed->IsValid() ? GetStepImage(0) : nullptr;
        // Until a preview at full size writes into it, the make-over's image is its base: it
        // shares the base's pixels rather than copying them (at any smaller zoom the preview
        // writes into the view's own zoomed copy).
        SetViewImages(&ShareStepImage(2, *base), base, beforeImage);
        if (view)
            view->ShowTags(1);
        FocusFace(GetCurrentFace());
        break;
    }
    case 4: {
        if (m_previousStep != 3)
            m_workThread.PostProcessStep(*GetStepImage(2), *GetStepBaseImage(3));
        // So too the reshaping's image and the make-over's result.
        CImageDataInfo& made = *GetStepImage(2);
        CImageDataInfo& shown = ShareStepImage(3, made);
        if (m_mainWindow)
            m_mainWindow->SetDisplayLayout(m_stepLayout);
        SetViewImages(&shown, &made, nullptr);
        if (view)
            view->ShowTags(1);
        FocusFace(GetCurrentFace());
        break;
    }
    default:
        if (before && m_beforeNavigator)
            before->RemoveTool(m_beforeNavigator.get());
        if (view && m_afterNavigator)
            view->RemoveTool(m_afterNavigator.get());
        if (before)
            before->SetColorProfile(nullptr);
        if (view)
            view->SetColorProfile(nullptr);
        break;
    }
}
