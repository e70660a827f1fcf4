// The work thread's requests: posting, waiting with the progress window, and the handlers.
#include "app/work_thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "foundation/startup_marks.h"
#include "imagefile/info_texts.h"
#include "imagefile/photo_reader.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/resize.h"
#include "imageview/blemish_tool.h"
#include "imageview/image_wnd.h"
#include "platform/system/debug_output.h"
#include "platform/system/large_pages.h"
#include "platform/window/window.h"
#include "uiframework/progress_wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wakes the poster when a handler finishes.
std::mutex g_doneMutex;
std::condition_variable g_doneSignal;

void FinishRequest()
{
    CVCTRL::SetProgressDone();
    { std::lock_guard<std::mutex> hold(g_doneMutex); }
    g_doneSignal.notify_all();
}

// Sets `done` when the handler leaves, whatever way it leaves.
struct DoneOnExit {
    DoneOnExit() = default;
    ~DoneOnExit() { FinishRequest(); }
    DoneOnExit(const DoneOnExit&) = delete;
    DoneOnExit& operator=(const DoneOnExit&) = delete;
};

// Blocks until `done` or the time is up (in short slices, so a writer that sets `done`
// without the signal is seen too); true when done.
bool WaitDone(int milliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    std::unique_lock<std::mutex> hold(g_doneMutex);
    while (!CVCTRL::IsProgressDone()) {
        const auto now = Clock::now();
        if (milliseconds >= 0 && now >= deadline)
            return false;
        auto slice = std::chrono::milliseconds(10);
        if (milliseconds >= 0)
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                        std::chrono::milliseconds(1));
        g_doneSignal.wait_for(hold, slice);
    }
    return true;
}

void DebugLine(const std::string& text) { platform::WriteDebugOutput(text + "\r\n"); }

// The face region of a face (slot 0).
const CSelectedRegion& FaceRegion(const CFace& face) { return face.partRegions[PART_FACE]; }

// The faces' make-over area is made once for the tiles of one request and dropped after it.
class MakeoverAreaForTiles {
public:
    MakeoverAreaForTiles(CMVMorvaneApp& app, bool tiled) : area(app.m_makeoverArea)
    {
        area.active = tiled;
        area.made = false;
    }
    ~MakeoverAreaForTiles()
    {
        area.active = false;
        area.made = false;
        area.image.Empty();
    }
    MakeoverAreaForTiles(const MakeoverAreaForTiles&) = delete;
    MakeoverAreaForTiles& operator=(const MakeoverAreaForTiles&) = delete;

private:
    CMVMorvaneApp::MAKEOVER_AREA& area;
};

// Every request works on the photo at full resolution: its scratch images are freed as soon
// as their stage is done rather than kept for a next stage (they would add up to the store's
// bound on top of its peak), the store's images of view-scale sizes go as well, and when the
// request ends, however it ends, so does the free memory its small blocks left in the
// allocator. No preview runs meanwhile.
class FullResolutionRequest {
public:
    FullResolutionRequest() = default;
    ~FullResolutionRequest() { platform::ReturnFreeMemoryToSystem(); }
    FullResolutionRequest(const FullResolutionRequest&) = delete;
    FullResolutionRequest& operator=(const FullResolutionRequest&) = delete;

private:
    const ImageProcess::CKeptImagesBoundScope nothingKept{0};
};

} // namespace

CWorkThread::~CWorkThread() { Stop(); }

std::int32_t CWorkThread::TileSide(std::int32_t bytesPerPixel) const
{
    return forcedTileSide > 0 ? forcedTileSide : GetTileSizeForMemory(bytesPerPixel, 8);
}

bool CWorkThread::PostAndWait(std::uint32_t message, std::uintptr_t wParam, void* request, int milliseconds)
{
    m_app.m_requestRunning.store(1);
    if (!PostThreadMessage(message, wParam, reinterpret_cast<std::intptr_t>(request))) {
        m_app.m_requestRunning.store(0);
        FinishRequest();
        return false;
    }
    m_app.WaitForWork(milliseconds);
    m_app.m_requestRunning.store(0);
    return true;
}

bool CWorkThread::OnThreadMessage(const platform::Message& message)
{
    void* record = reinterpret_cast<void*>(message.lParam);
    switch (message.message) {
    case WM_WORK_LOAD_IMAGE: OnLoadImage(static_cast<LOAD_IMAGE_REQUEST*>(record)); return true;
    case WM_WORK_PROCESS_STEP: OnProcessStep(static_cast<PROCESS_STEP_REQUEST*>(record)); return true;
    case WM_WORK_PROCESS_OUTPUT: OnProcessOutput(static_cast<PROCESS_OUTPUT_REQUEST*>(record)); return true;
    case WM_WORK_BUILD_FACE_REGIONS: OnBuildFaceRegions(); return true;
    case WM_WORK_FACE_REGION: OnFaceRegion(static_cast<FACE_REGION_REQUEST*>(record)); return true;
    case WM_WORK_UPDATE_FACE: OnUpdateFace(static_cast<UPDATE_FACE_REQUEST*>(record)); return true;
    case WM_WORK_BLEMISH: OnBlemish(); return true;
    case WM_WORK_PLUGIN_DATA: OnPluginData(message.wParam); return true;
    case WM_WORK_PREPARE_PHOTO: OnPreparePhoto(static_cast<std::string*>(record)); return true;
    default: return false;
    }
}

// Posting ---------------------------------------------------------------------------------

bool CWorkThread::PostProcessStep(CImageDataInfo& destination, const CImageDataInfo& source)
{
    fast_array<IntRect, 1> tiles;
    const std::int32_t count =
        SplitImageIntoTiles(tiles, TileSide(source.channels * source.bytesPerChannel), source.width, source.height);
    const std::int32_t faces = m_app.m_faces.GetCount();
    CVCTRL::BeginProgress(faces > 0 ? count * (7 * faces + 3) : count);
    PROCESS_STEP_REQUEST request;
    request.source = &source;
    request.destination = &destination;
    request.stepSelector = 0;
    request.tiles = tiles.data();
    request.tileCount = count;
    if (!PostAndWait(WM_WORK_PROCESS_STEP, 0, &request, 500))
        return false;
    return request.result == 0;
}

bool CWorkThread::PostProcessOutput(CImageDataInfo& output, const CVCTRL::SAVE_OPTIONS* saveOptions)
{
    const CImageDataInfo* source = m_app.GetStepBaseImage(m_app.m_step);
    fast_array<IntRect, 1> tiles;
    const std::int32_t count = SplitImageIntoTiles(tiles, TileSide(6), source->width, source->height);
    const std::int32_t faces = m_app.m_faces.GetCount();
    const std::int32_t makeover = m_app.m_step <= 3 ? (faces > 0 ? 7 * faces + 3 : 1) : 0;
    std::int64_t stages = faces > 0 ? std::int64_t{count} * (makeover + 3 * faces + 4) : 0;
    if (saveOptions && (saveOptions->width != source->width || saveOptions->height != source->height))
        ++stages;
    CVCTRL::BeginProgress(static_cast<std::int32_t>(std::clamp<std::int64_t>(stages, 1, INT32_MAX)));
    PROCESS_OUTPUT_REQUEST request;
    request.output = &output;
    request.source = source;
    request.saveOptions = saveOptions;
    request.tiles = tiles.data();
    request.tileCount = count;
    if (!PostAndWait(WM_WORK_PROCESS_OUTPUT, 0, &request, 500))
        return false;
    return output.IsValid();
}

std::int32_t CWorkThread::FaceRegionStages(std::int32_t index) const
{
    if (index < 0 || index >= m_app.m_faces.GetCount() || index >= static_cast<std::int32_t>(m_app.m_faceData.size()))
        return 0;
    const CFace& face = *m_app.m_faces.GetAt(index);
    const CMVMorvaneApp::FACEDATA& data = *m_app.m_faceData[static_cast<std::size_t>(index)];
    const bool affected = face.onlyOneFace && m_app.m_faces.GetCount() > 1 && !data.maskEdited;
    if (FaceRegion(face).IsValid() && !data.facePointTool.m_editState.pointsEdited && !affected)
        return 0;
    return data.maskEdited ? 4 : 8;
}

void CWorkThread::PostBuildFaceRegions()
{
    std::int32_t stages = 0;
    for (std::int32_t i = 0; i < m_app.m_faces.GetCount(); ++i)
        stages += FaceRegionStages(i);
    CVCTRL::BeginProgress(stages);
    PostAndWait(WM_WORK_BUILD_FACE_REGIONS, 0, nullptr, 500);
}

void CWorkThread::PostPluginData(int save)
{
    CVCTRL::BeginProgress(1);
    PostAndWait(WM_WORK_PLUGIN_DATA, save ? 1 : 0, nullptr, 500);
}

void CWorkThread::PostPreparePhoto(const std::string& path)
{
    auto record = std::make_unique<std::string>(path);
    if (PostThreadMessage(WM_WORK_PREPARE_PHOTO, 0, reinterpret_cast<std::intptr_t>(record.get())))
        record.release(); // the handler's now
}

// Handlers --------------------------------------------------------------------------------

namespace {

// When and how big the file was: a photo read ahead stands for the open only while these hold.
bool StampOf(const std::string& path, std::filesystem::file_time_type& time, std::uintmax_t& size)
{
    std::error_code error;
    time = std::filesystem::last_write_time(path, error);
    if (error)
        return false;
    size = std::filesystem::file_size(path, error);
    return !error;
}

} // namespace

std::int32_t CWorkThread::ReadPhoto(const char* path, ImageFile::IMAGE_FILE_DATA& fileData,
                                    std::vector<FACE_DETECT_RESULT>& detections, CImageDataInfo& working,
                                    bool withProgress, std::int32_t& stage)
{
    const auto progress = [&](std::int32_t next) {
        stage = next;
        if (withProgress)
            m_app.SetProgressStage(stage);
    };
    detections.clear();
    CImageDataInfo loaded;
    const ImageFile::ERR_CODE code = ImageFile::LoadPhotoByKind(fileData, loaded, path, nullptr);
    if (code != ImageFile::ERR_OK)
        return code;
    SetStartupMark(StartupMark::PhotoRead);
    progress(3);
    const ImageProcess::ColorProfile::Profile& profile =
        fileData.profile.IsValid() ? fileData.profile : ImageProcess::ColorProfile::GetStandardProfile(0);
    // The faces are found while the photo is converted into the working space: neither needs
    // the other, and each leaves cores to spare.
    const auto detect = [&] {
        DetectFaces(m_app.m_faceScale, loaded, profile, detections);
        SetStartupMark(StartupMark::FacesDetected);
    };
    std::thread detection;
    try {
        detection = std::thread(detect);
    } catch (const std::system_error&) {
        detect();
    }
    struct JoinOnExit {
        std::thread& thread;
        ~JoinOnExit()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{detection};
    progress(4);
    // Converted into a new image first: step image 0 changes only on success.
    if (!working.New(loaded.width, loaded.height, 3, 2))
        return ImageFile::ERR_OUT_OF_MEMORY;
    if (!ImageProcess::ColorProfile::ConvertImageBetweenProfiles(working, loaded, 0, 0, profile, m_app.m_workingProfile,
                                                                 nullptr, withProgress ? ReportProgressPos : nullptr))
        return -1;
    SetStartupMark(StartupMark::PhotoConverted);
    return 0;
}

void CWorkThread::OnPreparePhoto(std::string* path)
{
    std::unique_ptr<std::string> owned(path);
    if (!owned)
        return;
    try {
        auto prepared = std::make_unique<PreparedPhoto>();
        prepared->path = *owned;
        if (!StampOf(prepared->path, prepared->time, prepared->size))
            return;
        std::int32_t stage = 2;
        prepared->result = ReadPhoto(prepared->path.c_str(), prepared->fileData, prepared->detections,
                                     prepared->working, false, stage);
        // The faces are fitted here too, as the open would fit them in the photo it keeps.
        if (prepared->result == 0)
            for (const FACE_DETECT_RESULT& detection : prepared->detections) {
                auto face = std::make_unique<CFace>();
                const int fitted = face->InitFromLandmarks(detection.points, prepared->working);
                prepared->faces.emplace_back(fitted, std::move(face));
            }
        m_prepared = std::move(prepared);
    } catch (...) {
        // The open reads it again and says what went wrong.
        m_prepared.reset();
    }
    ++photosReadAhead;
}

bool CWorkThread::TakePrepared(const char* path, LOAD_IMAGE_REQUEST& request, CImageDataInfo& working,
                               std::int32_t& stage)
{
    // Only the first open may use it; a photo read ahead of another open is let go.
    const std::unique_ptr<PreparedPhoto> prepared = std::move(m_prepared);
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    if (!prepared || prepared->result != 0 || prepared->path != path || !StampOf(path, time, size) ||
        time != prepared->time || size != prepared->size)
        return false;
    request.fileData->Swap(prepared->fileData);
    m_app.m_detections.swap(prepared->detections);
    m_app.m_prefittedFaces.swap(prepared->faces);
    working.Swap(prepared->working);
    for (stage = 2; stage <= 4; ++stage)
        m_app.SetProgressStage(stage);
    stage = 4;
    ++photosTaken;
    return true;
}

void CWorkThread::OnLoadImage(LOAD_IMAGE_REQUEST* request)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    std::int32_t stage = 2;
    m_app.SetProgressStage(stage);
    if (!request)
        return;
    try {
        if (!request->path || !*request->path || !request->fileData) {
            m_prepared.reset();
            request->result = ImageFile::ERR_BAD_ARGUMENT;
        } else {
            CImageDataInfo working;
            m_app.m_prefittedFaces.clear();
            if (TakePrepared(request->path, *request, working, stage))
                request->result = 0;
            else
                request->result =
                    ReadPhoto(request->path, *request->fileData, m_app.m_detections, working, true, stage);
            if (request->result == 0) {
                m_app.DeleteSpillFile(0);
                m_app.m_stepImages[0].Swap(working);
            }
        }
    } catch (int code) {
        request->result = code;
    } catch (...) {
        request->result = -1;
    }
    if (request->result != 0) {
        m_app.m_detections.clear();
        m_app.m_prefittedFaces.clear();
    }
    m_app.SetProgressStage(stage + 1);
}

void CWorkThread::OnProcessStep(PROCESS_STEP_REQUEST* request)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    if (!request || !request->source || !request->destination)
        return;
    CImageDataInfo& destination = *request->destination;
    const CImageDataInfo& source = *request->source;
    request->result = 0;
    MakeoverAreaForTiles area(m_app, request->tileCount > 1);
    try {
        // The make-over step's image shares its base's pixels until written, and the base is
        // the source here: the step writes into pixels of the destination's own.
        if (!destination.IsValid() || !destination.OwnStorage())
            destination.Empty();
        if (!destination.IsValid() &&
            !destination.New(source.width, source.height, source.channels, source.bytesPerChannel)) {
            request->result = -1;
            return;
        }
        for (std::int32_t i = 0; i < request->tileCount; ++i) {
            const IntRect& tile = request->tiles[i];
            const std::int32_t w = tile.Width(), h = tile.Height();
            CImageDataInfo temporary;
            CImageDataInfo* work = &destination;
            if (request->tileCount >= 2) {
                // A tile that cannot be made fails the request: a block left unretouched
                // must not pass for a result.
                if (!temporary.New(w, h, source.channels, source.bytesPerChannel))
                    throw std::bad_alloc();
                work = &temporary;
            }
            source.CopyRect(*work, 0, 0, tile.left, tile.top, w, h);
            if ((request->stepSelector == 0 || request->stepSelector == 1) &&
                !m_app.ProcessImage(*work, source, request->stepSelector == 0 ? 3 : 4, 1.0, tile.left, tile.top, true))
                throw std::bad_alloc();
            if (work == &temporary)
                temporary.CopyRect(destination, tile.left, tile.top, 0, 0, w, h);
        }
    } catch (...) {
        DebugLine("[CWorkThread::OnProcessStep] failed");
        request->result = -1;
        destination.Empty();
    }
}

void CWorkThread::OnProcessOutput(PROCESS_OUTPUT_REQUEST* request)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    if (!request || !request->output || !request->source)
        return;
    CImageDataInfo& output = *request->output;
    const CImageDataInfo& source = *request->source;
    MakeoverAreaForTiles area(m_app, request->tileCount > 1);
    try {
        output.Empty();
        output = source;
        if (!output.IsValid())
            return;
        const std::int32_t step = m_app.m_step;
        if (m_app.m_highestStep >= 3) {
            if (request->tileCount > 1) {
                if (step <= 3)
                    for (std::int32_t i = 0; i < request->tileCount; ++i) {
                        const IntRect& tile = request->tiles[i];
                        CImageDataInfo temporary;
                        if (!temporary.New(tile.Width(), tile.Height(), source.channels, source.bytesPerChannel))
                            throw std::bad_alloc();
                        source.CopyRect(temporary, 0, 0, tile.left, tile.top, tile.Width(), tile.Height());
                        if (!m_app.ProcessImage(temporary, source, 3, 1.0, tile.left, tile.top, true))
                            throw std::bad_alloc();
                        temporary.CopyRect(output, tile.left, tile.top, 0, 0, tile.Width(), tile.Height());
                        m_app.NextProgressStage();
                    }
                // The warps and the sharpening after them read past a tile's edge in ways a
                // tile cannot reproduce, so the reshape runs over the whole image in place,
                // as with one tile; the tiles' stages still count.
                if (!m_app.ProcessImage(output, output, 4, 1.0, 0, 0, true))
                    throw std::bad_alloc();
                for (std::int32_t i = 1; i < request->tileCount; ++i)
                    m_app.NextProgressStage();
            } else {
                if (step <= 3) {
                    if (!m_app.ProcessImage(output, source, 3, 1.0, 0, 0, true))
                        throw std::bad_alloc();
                    m_app.NextProgressStage();
                }
                if (!m_app.ProcessImage(output, output, 4, 1.0, 0, 0, true))
                    throw std::bad_alloc();
            }
        }
        const CVCTRL::SAVE_OPTIONS* options = request->saveOptions;
        if (options && (options->width != source.width || options->height != source.height)) {
            m_app.NextProgressStage();
            CImageDataInfo resized;
            if (ImageProcess::ResizeImage(output, resized, options->width, options->height, 6, ReportProgressPos) &&
                resized.IsValid())
                output.Swap(resized);
            else
                output.Empty();
        }
    } catch (...) {
        DebugLine("[CWorkThread::OnProcessOutput] failed");
        output.Empty();
    }
}

void CWorkThread::OnBuildFaceRegions()
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    try {
        CImageDataInfo* healed = m_app.GetStepImage(1);
        const CImageDataInfo& image = healed->IsValid() ? *healed : *m_app.GetStepImage(0);
        const std::int32_t count = m_app.m_faces.GetCount();
        std::int32_t n = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (FaceRegionStages(i) == 0)
                continue;
            CFace& face = *m_app.m_faces.GetAt(i);
            CMVMorvaneApp::FACEDATA& data = *m_app.m_faceData[static_cast<std::size_t>(i)];
            m_app.SetProgressStage(n + 1);
            face.CalcMeasures();
            face.GenerateEyebrowRegions(image);
            face.GenerateEyeRegions(image);
            face.GenerateNoseRegion(image);
            face.GenerateMouthRegions(image);
            m_app.SetProgressStage(n + 2);
            std::int32_t d = n + 2;
            if (!data.maskEdited) {
                face.GenerateFaceRegion(nullptr, image, count == 1 ? 1 : 0, ReportNextStage);
                m_app.SetProgressStage(n + 3);
                d = n + 3;
            }
            face.GenerateEyeBagRegions(image);
            face.GenerateCheekRegion();
            face.GenerateFaceContourRegions();
            m_app.SetProgressStage(d + 1);
            face.SampleSkinColors(image);
            n = d + 2;
            m_app.SetProgressStage(n);
            CFace::Scale(face, data.viewFace, std::min(1.0, m_app.GetViewZoom()));
            face.GenerateThumbnail(image);
        }
    } catch (...) {
        DebugLine("[CWorkThread::OnBuildFaceRegions] failed");
    }
}

void CWorkThread::OnFaceRegion(FACE_REGION_REQUEST* request)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    if (!request || !request->face || !request->region)
        return;
    try {
        CImageDataInfo* healed = m_app.GetStepImage(1);
        const CImageDataInfo& image = healed->IsValid() ? *healed : *m_app.GetStepImage(0);
        request->face->GenerateFaceRegion(request->region, image, m_app.m_faces.GetCount() == 1 ? 1 : 0,
                                          ReportNextStage);
    } catch (...) {
        DebugLine("[CWorkThread::OnFaceRegion] failed");
    }
}

void CWorkThread::OnUpdateFace(UPDATE_FACE_REQUEST* request)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    if (!request || !request->face || !request->region || !request->region->IsValid())
        return;
    try {
        const auto& faces = m_app.m_faces.faces;
        const auto it = std::find(faces.begin(), faces.end(), request->face);
        if (it == faces.end())
            return;
        const std::size_t index = static_cast<std::size_t>(it - faces.begin());
        CImageDataInfo* healed = m_app.GetStepImage(1);
        const CImageDataInfo& image = healed->IsValid() ? *healed : *m_app.GetStepImage(0);
        CFace& face = *request->face;
        CSelectedRegion& region = face.partRegions[PART_FACE];
        region.CopyFrom(*request->region);
        region.Trim();
        face.faceRegionRect = FACE_RECT{region.x, region.y, region.mask.width, region.mask.height};
        face.CalcSkinToneStats(image);
        m_app.SetProgressPos(1, 4);
        face.GenerateEyeBagRegions(image);
        face.GenerateCheekRegion();
        face.GenerateFaceContourRegions();
        m_app.SetProgressPos(2, 4);
        face.SampleSkinColors(image);
        m_app.SetProgressPos(3, 4);
        if (index < m_app.m_faceData.size())
            CFace::Scale(face, m_app.m_faceData[index]->viewFace, std::min(1.0, m_app.GetViewZoom()));
        m_app.SetProgressPos(4, 4);
    } catch (...) {
        DebugLine("[CWorkThread::OnUpdateFace] failed");
    }
}

void CWorkThread::OnBlemish()
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    try {
        CImageDataInfo& healed = m_app.m_stepImages[1];
        const CImageDataInfo& photo = *m_app.GetStepImage(0);
        const bool spots = m_app.m_blemishTool && !m_app.m_blemishTool->m_blemishes.empty();
        if (!spots) {
            m_app.DeleteSpillFile(1);
            healed.Empty();
            return;
        }
        CImageDataInfo made;
        if (!made.New(photo.width, photo.height, photo.channels, photo.bytesPerChannel))
            return;
        made = photo;
        if (!m_app.ApplyBlemishes(made, photo, 1.0, 0, 0))
            return;
        m_app.DeleteSpillFile(1);
        healed.Swap(made);
        m_app.NextProgressStage();
        for (CFace* face : m_app.m_faces.faces) {
            face->SampleSkinColors(healed);
            m_app.NextProgressStage();
        }
    } catch (...) {
        DebugLine("[CWorkThread::OnBlemish] failed");
    }
}

void CWorkThread::OnPluginData(std::uintptr_t save)
{
    DoneOnExit done;
    const FullResolutionRequest fullResolution; // ends before the caller is let go
    try {
        if (save == 1)
            m_app.SavePluginData();
        else
            m_app.LoadPluginData();
    } catch (...) {
        DebugLine("[CWorkThread::OnPluginData] failed");
    }
}

// The application's side ------------------------------------------------------------------

void ReportProgressPos(std::uint32_t position, std::uint32_t range)
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->SetProgressPos(static_cast<std::int32_t>(std::min<std::uint32_t>(position, INT32_MAX)),
                            static_cast<std::int32_t>(std::min<std::uint32_t>(range, INT32_MAX)));
}

void ReportNextStage()
{
    if (CMVMorvaneApp* app = GetMorvaneApp())
        app->NextProgressStage();
}

void CMVMorvaneApp::StartWorkThread()
{
    if (!m_workThread.IsRunning())
        m_workThread.CreateThread();
    // The photo named on the command line is read, its faces found and converted while the
    // window is built; its open then takes the result. A filter run ("|" in its command line)
    // gets its image from the host.
    if (m_workThread.IsRunning() && !m_fileList.empty() && m_lpCmdLine.find('|') == std::string::npos &&
        IsOpenableName(m_fileList.front())) {
        // The read asks the metadata tool for the photo's texts, and a tool that is not running
        // yet takes longer to start than the photo to decode: the same request goes to it now.
        ImageFile::AskToolForInfoTextsAhead(m_fileList.front());
        m_workThread.PostPreparePhoto(m_fileList.front());
    }
}

void CMVMorvaneApp::StopWorkThread() { m_workThread.Stop(); }

void CMVMorvaneApp::SetProgressStage(std::int32_t stage) { CVCTRL::SetProgressStage(stage); }

std::int32_t CMVMorvaneApp::NextProgressStage()
{
    CVCTRL::NextProgressStage();
    life_lock hold(CVCTRL::GetProgressLock());
    return CVCTRL::GetProgressRecord().stage;
}

void CMVMorvaneApp::SetProgressPos(std::int32_t position, std::int32_t range)
{
    CVCTRL::SetProgressPos(position, range);
}

void CMVMorvaneApp::WaitForWork(int milliseconds)
{
    if (WaitDone(milliseconds))
        return;
    ShowProgressAndWait();
}

void CMVMorvaneApp::ShowProgressAndWait()
{
    const HWND main = GetMainHwnd();
    if (!main) {
        // Nothing to show it over: wait for the request alone.
        WaitDone(-1);
        return;
    }
    platform::EnableWindow(main, false);
    if (m_progressWnd) {
        m_progressWnd->DestroyWindow();
        m_progressWnd.reset();
    }
    const UINT dpi = std::max<UINT>(platform::GetDpiForWindow(main), 1);
    const auto scaled = [dpi](int value) { return static_cast<int>((value * static_cast<long>(dpi) + 48) / 96); };
    const int inset = scaled(15), height = scaled(20), minimum = scaled(10);
    RECT area{0, 0, 0, 0};
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    if (!view || !view->GetSafeHwnd() || !platform::GetWindowRect(view->GetSafeHwnd(), area))
        platform::GetWindowRect(main, area);
    RECT rect{area.left + inset, 0, area.right - inset, 0};
    rect.top = (area.top + area.bottom - height) / 2;
    rect.bottom = rect.top + height;
    if (rect.right - rect.left < minimum)
        rect.right = rect.left + minimum;
    if (rect.bottom - rect.top < minimum)
        rect.bottom = rect.top + minimum;
    m_progressWnd = std::make_unique<CVCTRL::CProgressWnd>();
    m_progressWnd->placement = rect;
    // The end of the session waits for the request (a save among them), its progress in sight:
    // the quit message is kept for the loop outside until the request is done.
    bool quit = false;
    std::uintptr_t quitCode = 0;
    if (m_progressWnd->CreateWndEx(WS_POPUP | WS_VISIBLE, 0, rect, "ProgressWnd", main, 0)) {
        while (m_progressWnd->GetSafeHwnd() && platform::IsWindow(m_progressWnd->GetSafeHwnd())) {
            platform::Message message;
            bool any = false;
            while (platform::PeekMessage(message, 0, 0, 0, PM_REMOVE)) {
                any = true;
                if (message.message == platform::kQuitMessage) {
                    quit = true;
                    quitCode = message.wParam;
                    continue;
                }
                if (!PreTranslateMessage(message))
                    platform::DispatchMessage(message);
            }
            // Done: the window's own timer closes it within its period.
            if (!any && WaitDone(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        WaitDone(-1);
    }
    m_progressWnd.reset();
    platform::EnableWindow(main, true);
    if (quit)
        platform::PostQuitMessage(static_cast<int>(quitCode));
}
