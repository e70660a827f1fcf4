// The document's data: the step images with their spill files, the faces and their records,
// and handing images to the main window.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/morvane_app.h"
#include "face/face_step_image.h"
#include "foundation/strip_threads.h"
#include "imageprocess/kept_images.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/system/large_pages.h"

namespace {

// The wait cursor for the life of a scope.
struct WaitCursor {
    WaitCursor() { platform::appkit::BeginWaitCursor(); }
    ~WaitCursor() { platform::appkit::EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Which step images a step needs (bit i: image i).
unsigned NeededStepImages(std::int32_t step)
{
    switch (step) {
    case 1:
    case 2: return 0x1;
    case 3: return 0x7;
    case 4: return 0xC;
    default: return 0xF;
    }
}

} // namespace

CMVMorvaneApp::FACEDATA::FACEDATA() = default;
CMVMorvaneApp::FACEDATA::~FACEDATA() = default;

bool CMVMorvaneApp::IsToggleOn(UINT command) const
{
    const auto it = m_toggleCommands.find(static_cast<std::uint16_t>(command));
    return it != m_toggleCommands.end() && it->second != 0;
}

// Step images -----------------------------------------------------------------------------

CImageDataInfo* CMVMorvaneApp::GetStepImage(std::int32_t index)
{
    if (index < 0 || index > 3)
        return nullptr;
    CImageDataInfo& image = m_stepImages[index];
    if (!image.IsValid() && m_spilled[index])
        ReloadStepImage(index);
    return &image;
}

CImageDataInfo* CMVMorvaneApp::GetStepBaseImage(std::int32_t step)
{
    if (step == 4)
        return GetStepImage(2);
    CImageDataInfo* healed = GetStepImage(1);
    return healed->IsValid() ? healed : GetStepImage(0);
}

std::filesystem::path CMVMorvaneApp::SpillFilePath(std::int32_t index) const
{
    char name[32];
    std::snprintf(name, sizeof name, "cache_gi_%d.dat", static_cast<int>(index));
    return m_tempFolder / name;
}

bool CMVMorvaneApp::SpillStepImages(std::size_t /*requested*/)
{
    if (m_step <= 0)
        return false;
    const unsigned needed = NeededStepImages(m_step);
    for (std::int32_t index = 0; index < 4; ++index)
        if (!(needed & (1u << index)) && SpillStepImage(index))
            return true;
    return false;
}

bool CMVMorvaneApp::SpillStepImage(std::int32_t index)
{
    if (index < 0 || index > 3 || m_tempFolder.empty())
        return false;
    CImageDataInfo& image = m_stepImages[index];
    if (!image.IsValid())
        return false;
    const std::filesystem::path path = SpillFilePath(index);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        const std::size_t length = static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
        file.write(reinterpret_cast<const char*>(image.GetData()), static_cast<std::streamsize>(length));
        file.flush();
        if (!file) {
            file.close();
            std::error_code error;
            std::filesystem::remove(path, error);
            return false;
        }
    }
    image.FreeData();
    m_spilled[index] = 1;
    return true;
}

void CMVMorvaneApp::ReloadStepImage(std::int32_t index)
{
    if (index < 0 || index > 3 || !m_spilled[index])
        return;
    CImageDataInfo& image = m_stepImages[index];
    if (!image.IsValid(false) ||
        static_cast<std::int64_t>(image.stride) <
            static_cast<std::int64_t>(image.width) * image.channels * image.bytesPerChannel)
        return;
    const std::filesystem::path path = SpillFilePath(index);
    const std::size_t length = static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(image.height);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size != length)
        return;
    CImageDataInfo loaded(image.width, image.height, image.channels, image.bytesPerChannel);
    if (!loaded.IsValid() || loaded.stride != image.stride)
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(loaded.GetData()), static_cast<std::streamsize>(length)))
        return;
    file.close();
    image = std::move(loaded);
    std::filesystem::remove(path, error);
    m_spilled[index] = 0;
}

void CMVMorvaneApp::DeleteSpillFile(std::int32_t index)
{
    if (index < 0 || index > 3 || !m_spilled[index])
        return;
    std::error_code error;
    std::filesystem::remove(SpillFilePath(index), error);
    m_spilled[index] = 0;
}

CImageDataInfo& CMVMorvaneApp::ShareStepImage(std::int32_t index, CImageDataInfo& base)
{
    if (!base.IsValid())
        return *GetStepImage(index);
    // What the image held before is of no use, spilled or not.
    DeleteSpillFile(index);
    CImageDataInfo& image = m_stepImages[index];
    // The view may be showing this image and its preview writing into it meanwhile: its old
    // pixels are let go under the lock that writer takes.
    std::optional<life_lock> hold;
    if (CVCTRL::CImageWnd* view = GetMainImageView())
        hold.emplace(view->m_imageLock);
    if (!image.ShareStorage(base))
        image = base;
    return image;
}

int CMVMorvaneApp::SetViewImages(CImageDataInfo* display, const CImageDataInfo* previewSource,
                                 const CImageDataInfo* before)
{
    if (!m_mainWindow || !display || !display->IsValid())
        return 0;
    const CImageDataInfo* mask =
        m_filterMode == kFilterRun && m_transparencyMask.IsValid() ? &m_transparencyMask : nullptr;
    return m_mainWindow->SetImages(display, previewSource, before, mask) ? 1 : 0;
}

// Live records ----------------------------------------------------------------------------

void CMVMorvaneApp::CopyLiveMakeover(ADJUST_PARAM_MAKEOVER& target) { target.CopyFrom(m_makeover); }

void CMVMorvaneApp::CopyLiveReshape(ADJUST_PARAM_RESHAPE& target) { target.CopyFrom(m_reshape); }

void CMVMorvaneApp::SetMakeoverValues(const MAKEOVER_VALUES& values, std::int32_t controlId)
{
    life_lock hold(m_makeover.lock);
    m_makeover.values = values;
    m_makeoverControl = controlId;
}

void CMVMorvaneApp::SetReshapeValues(const RESHAPE_VALUES& values, std::int32_t controlId)
{
    life_lock hold(m_reshape.lock);
    m_reshape.values = values;
    m_reshapeControl = controlId;
}

void CMVMorvaneApp::ResetLiveRecords()
{
    MAKEOVER_VALUES makeover;
    makeover.Reset();
    SetMakeoverValues(makeover, 0);
    SetReshapeValues(RESHAPE_VALUES{}, 0);
}

// Faces -----------------------------------------------------------------------------------

CFace* CMVMorvaneApp::GetCurrentFace() const
{
    const std::int32_t current = m_faces.current;
    return current >= 0 && current < m_faces.GetCount() ? m_faces.GetAt(current) : nullptr;
}

CMVMorvaneApp::FACEDATA* CMVMorvaneApp::GetCurrentFaceData() const
{
    const std::int32_t current = m_faces.current;
    return current >= 0 && current < static_cast<std::int32_t>(m_faceData.size())
               ? m_faceData[static_cast<std::size_t>(current)].get()
               : nullptr;
}

double CMVMorvaneApp::GetViewZoom()
{
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    return view && view->HasImage() && view->m_scale > 0 ? view->m_scale : 1.0;
}

void CMVMorvaneApp::UpdateViewCopy(std::int32_t index, double factor)
{
    if (index < 0 || index >= m_faces.GetCount() || index >= static_cast<std::int32_t>(m_faceData.size()))
        return;
    CFace::Scale(*m_faces.GetAt(index), m_faceData[static_cast<std::size_t>(index)]->viewFace, std::min(1.0, factor));
}

void CMVMorvaneApp::AddFaceRecord() { m_faceData.push_back(std::make_unique<FACEDATA>()); }

void CMVMorvaneApp::BuildFaces()
{
    if (m_detections.empty())
        return;
    ResetLiveRecords();
    const CImageDataInfo* image = GetStepImage(0);
    std::vector<std::pair<int, std::unique_ptr<CFace>>> prefitted;
    prefitted.swap(m_prefittedFaces);
    if (prefitted.size() != m_detections.size())
        prefitted.clear();
    for (std::size_t i = 0; i < m_detections.size(); ++i) {
        auto face = prefitted.empty() ? std::make_unique<CFace>() : std::move(prefitted[i].second);
        const int fitted = !image->IsValid()  ? 0
                           : prefitted.empty() ? face->InitFromLandmarks(m_detections[i].points, *image)
                                               : prefitted[i].first;
        if (fitted != 1)
            continue;
        m_faces.Add(face.get());
        if (m_faces.GetCount() == 0 || m_faces.GetAt(m_faces.GetCount() - 1) != face.get())
            continue;
        face.release();
        AddFaceRecord();
        PushHistory(3);
        PushHistory(4);
        ApplyPreset(defaultPresetId);
    }
    if (m_faces.GetCount() > 0) {
        m_faces.current = 0;
        FACEDATA& data = *m_faceData[0];
        if (HISTORY_RECORD* record = data.makeoverHistory.Current()) {
            m_makeover.CopyFrom(*record->params);
            m_makeoverControl = record->controlId;
        }
        if (HISTORY_RECORD* record = data.reshapeHistory.Current()) {
            m_reshape.CopyFrom(*record->params);
            m_reshapeControl = record->controlId;
        }
        m_profileFace = m_faces.GetAt(0)->profile;
    }
    if (m_mainWindow)
        m_mainWindow->FitThumbsToFaceCount();
}

bool CMVMorvaneApp::AddFaceFromKeyPoints(std::int32_t profile, std::int32_t mouthOpen, const LandmarkPoint* keyPoints)
{
    const CImageDataInfo* image = GetStepImage(0);
    if (!keyPoints || !image->IsValid())
        return false;
    auto face = std::make_unique<CFace>();
    face->InitFromKeyPoints(profile, mouthOpen, keyPoints, 6, *image, m_faceScale);
    m_faces.Add(face.get());
    if (m_faces.GetCount() == 0 || m_faces.GetAt(m_faces.GetCount() - 1) != face.get())
        return false;
    face.release();
    AddFaceRecord();
    ResetLiveRecords();
    PushHistory(3);
    PushHistory(4);
    ApplyPreset(defaultPresetId);
    if (m_mainWindow)
        m_mainWindow->FitThumbsToFaceCount();
    SetModified();
    return true;
}

int CMVMorvaneApp::SelectFace(std::int32_t index)
{
    if (index < 0)
        return 0;
    if (index == m_faces.current)
        return 1;
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    if (m_step == 2) {
        if (FACEDATA* data = GetCurrentFaceData(); data && view)
            view->RemoveTool(&data->facePointTool);
    } else if (m_step == 3) {
        ReleaseOtherToggles(0);
    }
    WaitCursor wait;
    if (index < m_faces.GetCount())
        m_faces.current = index;
    CFace* face = GetCurrentFace();
    FACEDATA* data = GetCurrentFaceData();
    if (!face || !data)
        return 0;
    if (m_mainWindow)
        m_mainWindow->RefreshFaceThumbs();
    m_profileFace = face->profile == 1 ? 1 : 0;
    if (HISTORY_RECORD* record = data->makeoverHistory.Current()) {
        m_makeover.CopyFrom(*record->params);
        m_makeoverControl = record->controlId;
    }
    if (HISTORY_RECORD* record = data->reshapeHistory.Current()) {
        m_reshape.CopyFrom(*record->params);
        m_reshapeControl = record->controlId;
    }
    UpdateViewCopy(m_faces.current, GetViewZoom());
    if (m_step >= 3 && m_mainWindow)
        m_mainWindow->RefreshStepPanel();
    if (m_step == 2) {
        if (view)
            view->AddTool(&data->facePointTool);
        data->facePointTool.SetFacePoints(face->profile, face->mouthOpen,
                                          face->profile == 1 ? face->profilePoints : face->frontalPoints, 0xFFFF);
        if (m_mainWindow)
            m_mainWindow->RefreshFacePointGuide();
    }
    FocusFace(face);
    RunViewPreview();
    return 1;
}

void CMVMorvaneApp::FocusFace(CFace* face)
{
    int rect[4] = {0, 0, 0, 0};
    if (face && face->fitted) {
        const LandmarkPoint* points = face->profile == 1 ? face->profilePoints : face->frontalPoints;
        const int count = face->profile == 1 ? (face->mouthOpen ? 48 : 43) : 83;
        int left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x);
            top = std::min(top, points[i].y);
            right = std::max(right, points[i].x);
            bottom = std::max(bottom, points[i].y);
        }
        rect[0] = left;
        rect[1] = top;
        rect[2] = right - left;
        rect[3] = bottom - top;
    }
    if (CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr; view && view->HasImage())
        view->ZoomToRect(rect);
}

void CMVMorvaneApp::DeleteCurrentFace()
{
    const std::int32_t index = m_faces.current;
    if (index < 0 || index >= m_faces.GetCount())
        return;
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    const std::int32_t count = m_faces.GetCount();
    const std::int32_t neighbour = index + 1 < count ? index + 1 : index - 1;
    if (neighbour >= 0)
        SelectFace(neighbour);
    // The record's tool must not stay on the view once the record is gone.
    FACEDATA* data = m_faceData[static_cast<std::size_t>(index)].get();
    if (view)
        view->RemoveTool(&data->facePointTool);
    delete m_faces.faces[static_cast<std::size_t>(index)];
    m_faces.faces.erase(m_faces.faces.begin() + index);
    if (m_faces.current > index || m_faces.current >= m_faces.GetCount())
        --m_faces.current;
    m_faceData.erase(m_faceData.begin() + index);

    if (m_faces.GetCount() == 0) {
        m_faces.current = -1;
        GoToStep(1);
        m_highestStep = 1;
        m_previousStep = 1;
    } else if (m_step == 4) {
        CImageDataInfo& made = *GetStepImage(2);
        m_workThread.PostProcessStep(made, *GetStepBaseImage(3));
        SetViewImages(&ShareStepImage(3, made), &made, nullptr);
    }
    if (m_mainWindow)
        m_mainWindow->FitThumbsToFaceCount();
    RunViewPreview();
}

void CMVMorvaneApp::CloseImage()
{
    m_savedOnce = 0;
    if (m_mainWindow)
        m_mainWindow->BrowseToFile(std::string(), false);
    ReleaseOtherToggles(0);
    if (m_mainWindow)
        m_mainWindow->ClearImages();
    if (m_step == 0)
        return;
    if ((m_step == 3 || m_step == 4) && m_mainWindow)
        m_stepLayout = m_mainWindow->GetDisplayLayout();
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    if (view)
        view->RemoveAllTools();
    for (std::int32_t index = 0; index < 4; ++index) {
        m_stepImages[index].Empty();
        DeleteSpillFile(index);
    }
    if (view)
        view->SetColorProfile(nullptr);
    if (CVCTRL::CImageWnd* before = m_mainWindow ? m_mainWindow->GetBeforeView() : nullptr)
        before->SetColorProfile(nullptr);
    m_detections.clear();
    m_faces.RemoveAll();
    m_faceData.clear();
    // The scratch images of this photo's sizes are of no use to the next one, nor are the
    // tile runner's idle threads, which keep their blur run buffers (tens of MiB across the
    // threads after a full-resolution make-over) until they end.
    ImageProcess::ReleaseKeptImages();
    strip_threads::ReleaseIdle();
    platform::ReturnFreeMemoryToSystem();
    if (m_keyPointTool)
        m_keyPointTool->ClearKeyPoints();
    if (m_blemishTool)
        m_blemishTool->Reset();
    ResetLiveRecords();
    m_profileFace = 0;
    m_documentName.clear();
    m_fileData.Reset();
    m_step = 0;
    m_highestStep = 0;
    m_previousStep = -1;
    if (m_filterMode != kFilterRun && GetMainHwnd())
        platform::SendMessage(GetMainHwnd(), WM_APP_STATE_CHANGED, 0, 0);
    RebuildAccelerators();
    m_modified = 0;
    UpdateCaption(std::string(), false);
    if (m_mainWindow) {
        m_mainWindow->UpdateButtons();
        m_mainWindow->ResetAdjustPanels();
    }
}
