// Turning the document into pixels: opening a photo, the per-step processing of a region, the
// blemish healing, the two preview callbacks, and the export to a file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/face_reshape_items.h"
#include "app/makeover.h"
#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "imagefile/photo_writer.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/pixel_ops.h"
#include "imageview/blemish_tool.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/system/debug_output.h"
#include "platform/system/file_content.h"
#include "platform/system/large_pages.h"
#include "platform/window/session_watchdog.h"
#include "platform/window/window.h"
#include "uiframework/file_types.h"
#include "uiframework/ui_texts.h"

namespace {

struct WaitCursor {
    WaitCursor() { platform::appkit::BeginWaitCursor(); }
    ~WaitCursor() { platform::appkit::EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string Text(const char* key) { return localization::GetDictionary().GetText(key); }

// The extension from the last dot of the file name, lower-cased, with the dot; empty without.
std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Why the file at `path` was not opened, naming it: several files may have been handed over
// at once, and the reason alone would not tell which one it was.
std::string NotOpened(const std::string& path, const std::string& reason)
{
    return localization::FormatText(Text("IDS_MSG_OPEN_FAILED").c_str(), {path, reason});
}

} // namespace

// Opening -----------------------------------------------------------------------------------

bool CMVMorvaneApp::IsOpenableName(const std::string& path)
{
    // Compared with the supported extensions one by one, so that a part of one (".jp") does
    // not pass.
    const std::string extension = LowerExtension(path);
    std::vector<std::string> supported;
    CVCTRL::GetFileExtensionList(supported, 0xFF);
    return !extension.empty() && std::find(supported.begin(), supported.end(), extension) != supported.end();
}

bool CMVMorvaneApp::OpenImage(const std::string& path, bool fromBrowser)
{
    return AskToSaveChanges() && ReadImage(path, fromBrowser);
}

bool CMVMorvaneApp::ReadImage(const std::string& givenPath, bool fromBrowser)
{
    std::string path = givenPath;
    if (!path.empty()) {
        // A name that names no file is told as such, whatever its extension.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            ShowMessage(NotOpened(path, Text("IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE")), CVCTRL::kMbIconHand);
            return false;
        }
        if (!IsOpenableName(path)) {
            ShowMessage(NotOpened(path, Text("IDS_MSG_FILE_FORMAT_NOT_SUPPORT")), CVCTRL::kMbIconInformation);
            return false;
        }
    } else {
        const std::string folder = m_lastOpenFolder.string();
        if (!CVCTRL::ShowOpenImageDialog(path, m_mainWindow ? m_mainWindow->GetWnd() : nullptr, folder.c_str()))
            return false;
    }

    CloseImage();
    m_lastOpenFolder = FolderOf(path);
    WaitCursor wait;
    CVCTRL::BeginProgress(3);
    LOAD_IMAGE_REQUEST request;
    request.path = path.c_str();
    request.fileData = &m_fileData;
    if (!m_workThread.PostAndWait(WM_WORK_LOAD_IMAGE, 0, &request, 1000))
        request.result = -1;

    if (request.result != 0) {
        m_fileData.Reset();
        const std::string text = CVCTRL::GetErrorText(request.result, true);
        if (!text.empty())
            ShowMessage(NotOpened(path, text), CVCTRL::kMbIconHand);
        if (m_mainWindow)
            m_mainWindow->SetEmpty(true);
        return false;
    }

    AddToRecentFileList(path);
    const CImageDataInfo& photo = *GetStepImage(0);
    m_fileData.texts.tagTexts[256] = std::to_string(photo.width);
    m_fileData.texts.tagTexts[257] = std::to_string(photo.height);
    m_documentName = FileStem(path);
    // The photo browser's strip follows the faces: listing and drawing it are no part of the
    // way to them.
    if (m_filterMode != kFilterRun && m_mainWindow)
        m_mainWindow->BrowseToFileLater(path, !fromBrowser);
    if (m_mainWindow)
        m_mainWindow->SetEmpty(false);
    if (!m_detections.empty())
        GoToStep(2);
    else
        NextStep(0);
    UpdateCaption(path, false);
    // The faces are built and the views hold their copies: what the open's work on this thread
    // freed (the faces' fitting, the views' first copies) goes back rather than stay in the
    // heap's free top.
    platform::ReturnFreeMemoryToSystem();
    return true;
}

// Export --------------------------------------------------------------------------------------

bool CMVMorvaneApp::ExportImage(const char* path, const CVCTRL::SAVE_OPTIONS* options)
{
    // An end of the session that comes meanwhile lets the save finish, its work before the
    // file's write included, and ends the program after it.
    const platform::SaveInProgress saving;
    if (m_step == 2)
        m_workThread.PostBuildFaceRegions();
    else if (m_step == 3 && IsToggleOn(kBlemishToggle))
        OnAppCommand(kBlemishToggle);

    if (m_filterMode == kFilterRun) {
        WaitCursor wait;
        m_workThread.PostProcessOutput(m_outputImage, nullptr);
        m_hostInputCopy.Empty();
        m_hostInputCopy = *GetStepImage(0);
        m_workThread.PostPluginData(1);
        ClearModified();
        if (const HWND main = GetMainHwnd())
            platform::PostMessage(main, WM_CLOSE, 0, 0);
        return true;
    }
    if (!path || !options)
        return false;

    // The target as it stands before the photo is made: a change another program makes to it
    // meanwhile is not written over unasked (the writer looks again just before its last write).
    const ImageFile::TargetAsFound found = ImageFile::FindTarget(path);
    m_workThread.PostProcessOutput(m_outputImage, options);
    m_convertedOutput.Empty();
    if (!m_outputImage.IsValid()) {
        m_outputImage.Empty();
        ShowMessage(CVCTRL::GetErrorText(ImageFile::ERR_OUT_OF_MEMORY, false), CVCTRL::kMbIconHand);
        return false;
    }
    // The metadata tool copies from the photo's file only while it is the file that was read: one
    // changed or gone since gives the metadata the photo was read with, never a mix of the two.
    const bool fileAsRead = !m_fileData.path.empty() &&
                            ImageFile::CompareWithFileAsRead(m_fileData) == ImageFile::FileSinceRead::Unchanged;
    const std::string source = fileAsRead ? m_fileData.path : std::string();
    // The bytes of the photo's own file as read, to know it again after a save into it that fails.
    std::error_code error;
    platform::FileContent asRead;
    const bool ownFileMarked = fileAsRead && std::filesystem::equivalent(path, m_fileData.path, error) &&
                               platform::GetFileContent(m_fileData.path, asRead);
    int code = ImageFile::ERR_OK;
    ImageFile::SaveNotes notes;
    {
        WaitCursor wait;
        const ImageProcess::ColorProfile::Profile& target = options->profile && options->profile->IsValid()
                                                                 ? *options->profile
                                                                 : ImageProcess::ColorProfile::GetStandardProfile(0);
        // Converted in the output's own storage, strip by strip: a full-resolution photo and its
        // converted copy side by side would be the save's largest cost. A conversion that fails
        // must not be saved.
        m_convertedOutput.Swap(m_outputImage);
        const bool converted = ImageProcess::ColorProfile::ConvertImageInPlaceBetweenProfiles(
            m_convertedOutput, options->sixteenBit ? 2 : 1, m_workingProfile, target);
        if (!converted) {
            code = ImageFile::ERR_UNEXPECTED;
        } else {
            try {
                code = ImageFile::SaveImageFile(m_convertedOutput, m_fileData.metadata, *options, path, source, &notes,
                                                found);
            } catch (int thrown) {
                code = thrown != 0 ? thrown : ImageFile::ERR_UNEXPECTED;
            } catch (...) {
                code = ImageFile::ERR_UNEXPECTED;
            }
        }
        m_convertedOutput.Empty();
    }
    if (code != ImageFile::ERR_OK) {
        // The save's own traces on the file it failed to write (the tool's private name, a write
        // put back) move its times, not its bytes: a file that still holds the bytes read is
        // the file read, and the next save takes it for no other program's change.
        if (ownFileMarked)
            m_fileData.TakeFileStampIfContentIs(asRead);
        // A torn photo's message names the very copy that holds its old content.
        ShowMessage(code == ImageFile::ERR_FILE_NOT_PUT_BACK && !notes.oldContentKept.empty()
                        ? CVCTRL::GetNotPutBackText(notes.oldContentKept)
                        : CVCTRL::GetErrorText(code, false),
                    CVCTRL::kMbIconHand);
        return false;
    }
    // The photo's own file written: the record describes that file as it now is, so that the
    // next save copies from it again.
    if (!m_fileData.path.empty() && std::filesystem::equivalent(path, m_fileData.path, error))
        m_fileData.TakeFileStamp(m_fileData.path);
    // Every save that left part of the photo's metadata out says what, in one notice.
    std::string leftOut;
    if (notes.makerNotesLeftOut || notes.makerNotesNotCopied)
        leftOut = Text(notes.makerNotesLeftOut ? "IDS_MSG_MAKER_NOTES_LEFT_OUT" : "IDS_MSG_MAKER_NOTES_NOT_COPIED");
    if (notes.furtherExifLeftOut > 0) {
        const std::string further =
            notes.furtherExifLeftOut == 1
                ? Text("IDS_MSG_SECOND_EXIF_LEFT_OUT")
                : localization::FormatText(Text("IDS_MSG_FURTHER_EXIF_LEFT_OUT").c_str(),
                                           {std::to_string(notes.furtherExifLeftOut)});
        leftOut += (leftOut.empty() ? "" : "\n\n") + further;
    }
    if (!leftOut.empty())
        ShowMessage(leftOut, CVCTRL::kMbIconInformation);
    // The modified flag is the save commands' to clear: a copy written elsewhere leaves the
    // document's changes unsaved.
    m_lastSaveFolder = FolderOf(path);
    m_documentName = FileStem(path);
    return true;
}

// Processing ----------------------------------------------------------------------------------

bool CMVMorvaneApp::ProcessImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t step,
                                 double scale, std::int32_t x, std::int32_t y, bool withProgress)
{
    const auto start = std::chrono::steady_clock::now();
    if (step < 0)
        step = m_step;
    const StepCallback next = withProgress ? ReportNextStage : nullptr;
    const TileProgressCallback position = withProgress ? ReportProgressPos : nullptr;
    const std::size_t count = std::min(m_faces.faces.size(), m_faceData.size());
    std::vector<CFace*> faces(count);
    for (std::size_t i = 0; i < count; ++i)
        faces[i] = scale >= 1.0 ? m_faces.faces[i] : &m_faceData[i]->viewFace;
    const std::size_t current = static_cast<std::size_t>(m_faces.current);

    bool ok = true;
    if (step == 3) {
        std::vector<std::unique_ptr<ADJUST_PARAM_MAKEOVER>> records(count);
        std::vector<const ADJUST_PARAM_MAKEOVER*> pointers(count);
        for (std::size_t i = 0; i < count; ++i) {
            records[i] = std::make_unique<ADJUST_PARAM_MAKEOVER>();
            records[i]->values.Reset();
            if (i == current)
                records[i]->CopyFrom(m_makeover);
            else if (const HISTORY_RECORD* snapshot = m_faceData[i]->makeoverHistory.Current())
                records[i]->CopyFrom(*snapshot->params);
            pointers[i] = records[i].get();
        }
        if (scale >= 1.0 && m_makeoverArea.active)
            ok = MakeoverFromArea(destination, source, x, y, faces, pointers, next, position);
        else
            MVQProcessMakeover(destination, source, x, y, faces, pointers, next, position);
    } else if (step == 4) {
        std::vector<FACE_RESHAPE_ITEMS> items(count);
        for (std::size_t i = 0; i < count; ++i) {
            ADJUST_PARAM_RESHAPE record;
            if (i == current)
                record.CopyFrom(m_reshape);
            else if (const HISTORY_RECORD* snapshot = m_faceData[i]->reshapeHistory.Current())
                record.CopyFrom(*snapshot->params);
            MVQCalcFaceReshape(items[i], *faces[i], record);
        }
        ok = MVQProcessReshape(destination, source, x, y, items, next, position);
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > 20) {
        char line[96];
        std::snprintf(line, sizeof line, "[DEBUG][CMVMorvaneApp::ProcessImage]Time Cost: %dms\n",
                      static_cast<int>(elapsed));
        platform::WriteDebugOutput(line);
    }
    return ok;
}

bool CMVMorvaneApp::MakeoverFromArea(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x,
                                     std::int32_t y, const std::vector<CFace*>& faces,
                                     const std::vector<const ADJUST_PARAM_MAKEOVER*>& records, StepCallback next,
                                     TileProgressCallback position)
{
    MAKEOVER_AREA& area = m_makeoverArea;
    if (!area.made) {
        IntRect work;
        MakeoverAreas(IntRect{0, 0, source.width, source.height}, IntRect{0, 0, source.width, source.height}, faces,
                      records, work, area.rect);
        area.image.Empty();
        if (!area.rect.IsEmpty()) {
            if (!area.image.New(area.rect.Width(), area.rect.Height(), destination.channels,
                                destination.bytesPerChannel) ||
                !source.CopyRect(area.image, 0, 0, area.rect.left, area.rect.top, area.rect.Width(),
                                 area.rect.Height()))
                return false;
            MVQProcessMakeover(area.image, source, area.rect.left, area.rect.top, faces, records, next, position);
        }
        area.made = true;
    }
    IntRect part;
    if (area.rect.IsEmpty() ||
        !IntersectIntRect(part, area.rect, IntRect{x, y, x + destination.width, y + destination.height}))
        return true;
    return area.image.CopyRect(destination, part.left - x, part.top - y, part.left - area.rect.left,
                               part.top - area.rect.top, part.Width(), part.Height());
}

bool CMVMorvaneApp::ApplyBlemishes(CImageDataInfo& destination, const CImageDataInfo& source, double scale,
                                   std::int32_t x, std::int32_t y)
{
    if (!m_blemishTool)
        return true;
    std::vector<ImageProcess::BLEMISH> spots = m_blemishTool->m_blemishes;
    if (scale < 1.0)
        for (ImageProcess::BLEMISH& spot : spots) {
            // Halves go to the even neighbour.
            spot.x = static_cast<std::int32_t>(std::nearbyint(spot.x * scale));
            spot.y = static_cast<std::int32_t>(std::nearbyint(spot.y * scale));
            spot.sourceX = static_cast<std::int32_t>(std::nearbyint(spot.sourceX * scale));
            spot.sourceY = static_cast<std::int32_t>(std::nearbyint(spot.sourceY * scale));
            spot.radius *= scale;
        }
    if (spots.empty())
        return true;
    return ImageProcess::RemoveBlemishes(destination, source, x, y, spots.data(),
                                         static_cast<std::int32_t>(spots.size()));
}

void CMVMorvaneApp::RenderViewRegion(CVCTRL::CImageWnd* /*view*/, CImageDataInfo* destination,
                                     const CImageDataInfo* source, double scale, int x, int y,
                                     const CImageDataInfo* /*fullSource*/)
{
    CMVMorvaneApp* app = GetMorvaneApp();
    if (!app || !destination || !source)
        return;
    // A request on the work thread owns the document until it is done. The window thread
    // serves its messages (the views' timers among them) while it waits for that request, and
    // a preview pass it starts waits for the preview thread: so no preview waits for the
    // request here (that would wait for itself). The preview is left and runs again once the
    // request is done.
    if (app->m_requestRunning.load())
        return;
    if (app->IsToggleOn(kSkinBrushToggle))
        return;
    if (app->m_step >= 3 && scale < 1.0) {
        const std::int32_t count =
            std::min(app->m_faces.GetCount(), static_cast<std::int32_t>(app->m_faceData.size()));
        for (std::int32_t i = 0; i < count; ++i)
            if (app->m_faceData[static_cast<std::size_t>(i)]->viewFace.scale != scale)
                app->UpdateViewCopy(i, scale);
    }
    source->CopyRect(*destination, 0, 0, x, y, destination->width, destination->height);
    if (app->IsToggleOn(kBlemishToggle)) {
        app->ApplyBlemishes(*destination, *source, scale, x, y);
        return;
    }
    app->ProcessImage(*destination, *source, -1, scale, x, y, false);
}

void CMVMorvaneApp::ApplyPairBrush(CVCTRL::IMGWND_TOOL::CBrushTool* /*tool*/, CImageDataInfo* destination,
                                   const CImageDataInfo* source, CSelectedRegion* region, int x, int y)
{
    if (!destination || !source)
        return;
    source->CopyRect(*destination, 0, 0, x, y, destination->width, destination->height);
    if (!region)
        return;
    region->x = -x;
    region->y = -y;
    ImageProcess::PIXEL_OP_FILL_PARAM fill;
    fill.red = 0.0;
    fill.green = 0.0;
    fill.blue = 1.0;
    fill.opacity = 0.5;
    ImageProcess::PIXEL_OP op;
    op.type = ImageProcess::PIXEL_OP_FILL;
    op.param = &fill;
    op.region = region;
    destination->ApplyPixelOps(&op, 1, nullptr);
    region->x = 0;
    region->y = 0;
}

void CMVMorvaneApp::RunViewPreview()
{
    CVCTRL::CImageWnd* view = m_mainWindow ? m_mainWindow->GetAfterView() : nullptr;
    if (!view || !view->HasImage() || m_requestRunning.load())
        return;
    view->BeginPreview();
    view->UpdatePreview();
    view->EndPreview();
}
