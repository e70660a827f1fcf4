// The program's command dispatcher: every menu, key, top-bar and tool-strip command ends here,
// after the main window and the framework have seen it. The three tools of the make-over step
// (blemish removal, red eye, skin-mask brush) are modes kept in the toggle map; at most one is
// on, and switching one on first switches the others off through their own commands.
#include <cstring>

#include "app/morvane_app.h"
#include "app/presets_manage_dlg.h"
#include "app/work_thread.h"
#include "imageprocess/gaussian_blur.h"
#include "imageview/blemish_tool.h"
#include "imageview/image_wnd.h"
#include "imageview/pair_brush_tool.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"
#include "uiframework/progress_record.h"
#include "uiframework/tools_panel.h"

namespace {

struct WaitCursor {
    WaitCursor() { platform::appkit::BeginWaitCursor(); }
    ~WaitCursor() { platform::appkit::EndWaitCursor(); }
};

constexpr UINT kRecentFirst = 1100;
constexpr UINT kRecentLast = 1119;

} // namespace

CVCTRL::CImageWnd* CMVMorvaneApp::GetMainImageView() const
{
    return m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
}

void CMVMorvaneApp::MarkToolEntry(UINT command, bool check)
{
    CVCTRL::CToolsPanel* strip = m_mainWindow ? m_mainWindow->GetToolsPanel() : nullptr;
    if (!strip)
        return;
    const bool checked = strip->GetCheckedCommand() == command;
    if (checked == check)
        return;
    for (std::size_t index = 0; index < strip->tools.size(); ++index)
        if (strip->tools[index].command == command) {
            strip->SetToolCheck(static_cast<std::int64_t>(index), check, false);
            return;
        }
}

void CMVMorvaneApp::EnableAdjustSections(bool enable)
{
    if (!m_mainWindow)
        return;
    m_mainWindow->EnableAdjustSections(enable);
    m_mainWindow->UpdateButtons();
}

void CMVMorvaneApp::OnAppCommand(UINT command)
{
    CVCTRL::CImageWnd* view = GetMainImageView();
    if (view && view->m_showOriginal.load() != 0) {
        // The unprocessed photo is on show while a key or button is held: nothing happens.
        platform::MessageBeep(0xFFFFFFFFu);
        return;
    }
    if (m_mainWindow)
        if (auto* main = dynamic_cast<CVCTRL::CBaseWnd*>(m_mainWindow->GetWnd()))
            main->FocusDefaultCtrl();
    CCalveroApp::OnAppCommand(command);
    const bool toggle = command == kBlemishToggle || command == kRedEyeToggle || command == kSkinBrushToggle;
    if (toggle)
        ReleaseOtherToggles(command);

    if (command >= kRecentFirst && command <= kRecentLast) {
        const std::size_t index = command - kRecentFirst;
        // A copy: opening adds to the list it came from.
        const std::vector<std::string> recent = GetRecentFiles();
        if (index < recent.size())
            OpenImage(recent[index], false);
        return;
    }
    switch (command) {
    case 100: OpenImage(std::string(), false); break;
    case 102: SaveImage(); break;
    case 103: SaveImageAs(); break;
    case 104:
        if (!AskToSaveChanges())
            break;
        CloseImage();
        if (m_mainWindow)
            m_mainWindow->SetEmpty(true);
        break;
    case 105: RunBatch(nullptr); break;
    case 108:
        m_exitCode = 0;
        ExportImage(nullptr, nullptr);
        break;
    case 109:
        if (const HWND main = GetMainHwnd())
            platform::SendMessage(main, WM_CLOSE, 0, 0);
        break;
    case 200:
    case 201:
        if (IsToggleOn(kSkinBrushToggle))
            SwapSkinMaskUndo();
        else if (command == 200)
            Undo();
        else
            Redo();
        break;
    case 202: ApplyPreset(UniqueID{}); break;
    case 204: NewPreset(); break;
    case 205: {
        CVCTRL::CPresetsManageDlg dialog(this, m_mainWindow ? m_mainWindow->GetWnd() : nullptr);
        dialog.DoModal();
        break;
    }
    case 206:
    case 207:
    case 208: GoToStep(static_cast<int>(command) - 204); break;
    case 209:
        if (!(m_filterMode == kFilterRun && m_step == 1))
            PreviousStep(0);
        break;
    case 210:
        // A key while the key points are being placed is not a request to go on.
        if (!(m_step == 1 && m_translatingAccelerator))
            NextStep(0);
        break;
    case kBlemishToggle: ToggleBlemishTool(); break;
    case kRedEyeToggle: ToggleRedEyeTool(); break;
    case kSkinBrushToggle: ToggleSkinMaskBrush(); break;
    case 400: ShowHelp(nullptr); break;
    case 403: ShowAbout(0); break;
    case 1120: SoftenSkinMask(); break;
    case 1121: RecalculateSkinMask(); break;
    default: break;
    }
    if (toggle)
        SetModified(0);
}

void CMVMorvaneApp::SetBlemishViewImages()
{
    CImageDataInfo* healed = GetStepImage(1);
    if (healed->IsValid())
        SetViewImages(GetStepImage(2), healed, GetStepImage(0));
    else
        SetViewImages(GetStepImage(2), GetStepImage(0), nullptr);
}

void CMVMorvaneApp::ToggleBlemishTool()
{
    CVCTRL::CImageWnd* view = GetMainImageView();
    if (!IsToggleOn(kBlemishToggle)) {
        // The spots are previewed into this image: it shares the photo's pixels until a preview
        // at full size writes into it.
        CImageDataInfo* photo = GetStepImage(0);
        if (!photo->IsValid() || !m_blemishImage.ShareStorage(*photo)) {
            m_blemishImage.Empty();
            return;
        }
        MarkToolEntry(kBlemishToggle, true);
        m_toggleCommands[kBlemishToggle] = 1;
        SetViewImages(&m_blemishImage, GetStepImage(0), nullptr);
        if (view && m_blemishTool)
            view->AddTool(m_blemishTool.get());
        EnableAdjustSections(false);
        return;
    }

    MarkToolEntry(kBlemishToggle, false);
    if (view && m_blemishTool)
        view->RemoveTool(m_blemishTool.get());
    // Compared byte by byte, as the spots are stored.
    bool changed = false;
    if (m_blemishTool) {
        const auto& now = m_blemishTool->m_blemishes;
        const auto& before = m_blemishTool->m_blemishesAtAttach;
        changed = now.size() != before.size() ||
                  (!now.empty() && std::memcmp(now.data(), before.data(), now.size() * sizeof(now[0])) != 0);
    }
    if (changed) {
        CVCTRL::BeginProgress(m_faces.GetCount() + 1);
        m_workThread.PostAndWait(WM_WORK_BLEMISH, 0, nullptr, 500);
        SetModified(0);
    }
    SetBlemishViewImages();
    m_blemishImage.Empty();
    m_toggleCommands[kBlemishToggle] = 0;
    RunViewPreview();
    EnableAdjustSections(true);
}

void CMVMorvaneApp::ToggleRedEyeTool()
{
    if (IsToggleOn(kRedEyeToggle)) {
        MarkToolEntry(kRedEyeToggle, false);
        m_toggleCommands[kRedEyeToggle] = 0;
        return;
    }
    MarkToolEntry(kRedEyeToggle, true);
    m_toggleCommands[kRedEyeToggle] = 1;
    bool darkened = false;
    {
        life_lock hold(m_makeover.lock);
        if (m_makeover.values.redeye_darken == 0) {
            m_makeover.values.redeye_darken = 100;
            m_makeoverControl = 1;
            darkened = true;
        }
    }
    if (!darkened)
        return;
    PushHistory(0);
    if (m_mainWindow)
        m_mainWindow->RefreshStepPanel();
}

void CMVMorvaneApp::ToggleSkinMaskBrush()
{
    CVCTRL::CImageWnd* view = GetMainImageView();
    if (!IsToggleOn(kSkinBrushToggle)) {
        MarkToolEntry(kSkinBrushToggle, true);
        m_toggleCommands[kSkinBrushToggle] = 1;
        if (view && m_pairBrush)
            view->AddTool(m_pairBrush.get());
        {
            WaitCursor wait;
            m_skinMaskRegion.Clear();
            if (CFace* face = GetCurrentFace())
                m_skinMaskRegion.CopyFrom(face->partRegions[PART_FACE]);
            if (m_pairBrush)
                m_pairBrush->SetRegion(&m_skinMaskRegion);
        }
        EnableAdjustSections(false);
        return;
    }

    MarkToolEntry(kSkinBrushToggle, false);
    m_toggleCommands[kSkinBrushToggle] = 0;
    m_skinMaskRegion.Clear();
    m_skinMaskUndo.Clear();
    if (m_pairBrush && m_pairBrush->m_currentCanvas && m_pairBrush->m_currentCanvas->modified) {
        if (FACEDATA* data = GetCurrentFaceData())
            data->maskEdited = 1;
        CSelectedRegion& canvas = m_pairBrush->m_currentCanvas->canvas;
        UPDATE_FACE_REQUEST request{GetCurrentFace(), canvas.IsValid() ? &canvas : nullptr};
        CVCTRL::BeginProgress(1);
        m_workThread.PostAndWait(WM_WORK_UPDATE_FACE, 0, &request, 500);
    }
    if (view && m_pairBrush)
        view->RemoveTool(m_pairBrush.get());
    RunViewPreview();
    EnableAdjustSections(true);
}

void CMVMorvaneApp::HandRegionToBrush(const CSelectedRegion& region)
{
    if (!m_pairBrush || !m_pairBrush->m_currentCanvas)
        return;
    auto& canvas = *m_pairBrush->m_currentCanvas;
    // The brush keeps editing the skin-mask copy; only its canvas takes the new mask.
    const CSelectedRegion* editing = canvas.source;
    if (editing)
        canvas.modified = 1;
    m_pairBrush->SetRegion(&region);
    canvas.source = editing;
}

void CMVMorvaneApp::SoftenSkinMask()
{
    CFace* face = GetCurrentFace();
    if (!face || !m_pairBrush || !m_pairBrush->m_currentCanvas || !m_pairBrush->m_currentCanvas->canvas.IsValid())
        return;
    WaitCursor wait;
    m_skinMaskUndo.CopyFrom(m_pairBrush->m_currentCanvas->canvas);
    const double radius = 0.15 * face->measures.faceSize;
    CSelectedRegion softened;
    if (!softened.Create(m_skinMaskUndo.x, m_skinMaskUndo.y, m_skinMaskUndo.mask.width, m_skinMaskUndo.mask.height, 0) ||
        !ImageProcess::FastGaussianBlurRegion(m_skinMaskUndo, softened, radius, false))
        return;
    HandRegionToBrush(softened);
}

void CMVMorvaneApp::RecalculateSkinMask()
{
    CFace* face = GetCurrentFace();
    if (!face || !m_pairBrush || !m_pairBrush->m_currentCanvas || !m_pairBrush->m_currentCanvas->canvas.IsValid())
        return;
    CSelectedRegion generated;
    FACE_REGION_REQUEST request{face, &generated};
    CVCTRL::BeginProgress(4);
    m_workThread.PostAndWait(WM_WORK_FACE_REGION, 0, &request, 500);
    WaitCursor wait;
    m_skinMaskUndo.CopyFrom(m_pairBrush->m_currentCanvas->canvas);
    HandRegionToBrush(generated);
}

void CMVMorvaneApp::SwapSkinMaskUndo()
{
    if (!m_skinMaskUndo.IsValid() || !m_pairBrush || !m_pairBrush->m_currentCanvas)
        return;
    m_pairBrush->SetMask(m_skinMaskUndo);
}
