// Save, Save As, the question before unsaved changes go, help and the batch dialog: what is
// written where, with which options. The pixel work and the file writing are ExportImage's.
#include <tinyxml.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "app/app_dialogs.h"
#include "app/free_file_name.h"
#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "foundation/xml_file.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/image_file.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/file_dialog.h"
#include "platform/shell/folders.h"
#include "platform/shell/launch.h"
#include "platform/system/debug_output.h"
#include "uiframework/file_types.h"
#include "uiframework/message_box.h"

namespace {

struct DialogSeams {
    std::mutex mutex;
    SaveOptionsRunner saveOptions;
    BatchRunner batch;
};

DialogSeams& TheDialogSeams()
{
    static auto* seams = new DialogSeams; // lives until the process ends
    return *seams;
}

bool IsWritableContainer(const GUID& container)
{
    return container == GUID_ContainerFormatJpeg || container == GUID_ContainerFormatTiff ||
           container == GUID_ContainerFormatPng || container == GUID_ContainerFormatBmp;
}

// The save dialog's kind for the container (0 JPEG, 1 TIFF, 3 PNG, 4 BMP).
int SaveDialogKind(const GUID& container)
{
    if (container == GUID_ContainerFormatTiff)
        return 1;
    if (container == GUID_ContainerFormatPng)
        return 3;
    if (container == GUID_ContainerFormatBmp)
        return 4;
    return 0;
}

// Where Save As opens: the last save folder, else the photo's own folder, or the nearest one
// above it that still exists when it went with the photo (the root aside), else the user's
// home; never the folder the program happens to run in.
std::string SaveAsStartFolder(const std::string& lastSaveFolder, const std::string& documentPath)
{
    std::error_code error;
    if (!lastSaveFolder.empty() && std::filesystem::is_directory(lastSaveFolder, error))
        return lastSaveFolder;
    std::filesystem::path own = std::filesystem::path(documentPath).parent_path();
    if (own.is_absolute())
        for (; own.has_relative_path(); own = own.parent_path())
            if (std::filesystem::is_directory(own, error))
                return own.string();
    return platform::GetUserFolder(platform::UserFolder::Home).string();
}

// Why the opened file cannot take the retouched photo: what writing over it would lose, the
// notice that sends Save to a new file, and the loss as the question names it when that new
// file is the opened one after all.
struct KeptReason {
    std::uint32_t holds; // an ImageFile::FILE_HOLDS_* or FILE_CHANGED_SINCE_READ bit
    const char* notice;
    const char* loss;
};

constexpr KeptReason kKeptReasons[] = {
    {ImageFile::FILE_HOLDS_PAGES, "IDS_MSG_SAVE_AS_OTHER_PAGES", "IDS_MSG_SAVE_OVER_OTHER_PAGES"},
    {ImageFile::FILE_HOLDS_TRANSPARENCY, "IDS_MSG_SAVE_AS_TRANSPARENCY", "IDS_MSG_SAVE_OVER_TRANSPARENCY"},
    {ImageFile::FILE_CHANGED_SINCE_READ, "IDS_MSG_SAVE_AS_FILE_CHANGED", "IDS_MSG_SAVE_OVER_FILE_CHANGED"},
};

// The first reason the file holds, or null when it may be written over.
const KeptReason* KeptOnlyByANewFile(std::uint32_t holdsMore)
{
    for (const KeptReason& reason : kKeptReasons)
        if (holdsMore & reason.holds)
            return &reason;
    return nullptr;
}

const char* Text(const char* key) { return localization::GetDictionary().GetText(key); }

// The pages the file holds as it is now; 0 when it cannot be read.
std::uint32_t PageCount(const std::string& path)
{
    ImageFile::OPENED_FRAME opened;
    if (ImageFile::OpenPhotoFrame(path, &platform::ImagingFactory::Instance(), opened) != ImageFile::ERR_OK ||
        !opened.decoder)
        return 0;
    return opened.decoder->FrameCount();
}

// The loss of the file's pages after the first, counted in the file as it is now.
std::string PagesLoss(const std::string& path)
{
    const std::uint32_t pages = PageCount(path);
    if (pages == 2)
        return Text("IDS_MSG_SAVE_OVER_SECOND_PAGE");
    if (pages < 2)
        return Text("IDS_MSG_SAVE_OVER_LATER_PAGES");
    return localization::FormatText(Text("IDS_MSG_SAVE_OVER_OTHER_PAGES"), {std::to_string(pages)});
}

// The question before the retouched photo is written over the opened file at `path`: every
// loss the file holds, one a line; `metadataChunks`: a PNG's metadata chunks among them.
std::string WriteOverQuestion(std::uint32_t holdsMore, bool metadataChunks, const std::string& path)
{
    std::string losses;
    for (const KeptReason& reason : kKeptReasons) {
        if (!(holdsMore & reason.holds))
            continue;
        if (!losses.empty())
            losses += '\n';
        losses += reason.holds == ImageFile::FILE_HOLDS_PAGES ? PagesLoss(path) : Text(reason.loss);
    }
    if (metadataChunks) {
        if (!losses.empty())
            losses += '\n';
        losses += Text("IDS_MSG_SAVE_OVER_PNG_METADATA");
    }
    const std::string name = std::filesystem::path(path).filename().string();
    return localization::FormatText(Text("IDS_MSG_SAVE_OVER"), {name, losses});
}

// Why Save sends the retouched photo to a new file: the notice of the one reason the file
// holds, or every loss writing over it would bring, one a line, when it holds more than one.
std::string NewFileNotice(std::uint32_t holdsMore, const std::string& path)
{
    std::vector<const KeptReason*> held;
    for (const KeptReason& reason : kKeptReasons)
        if (holdsMore & reason.holds)
            held.push_back(&reason);
    if (held.size() == 1)
        return Text(held.front()->notice);
    std::string losses;
    for (const KeptReason* reason : held) {
        if (!losses.empty())
            losses += '\n';
        losses += reason->holds == ImageFile::FILE_HOLDS_PAGES ? PagesLoss(path) : Text(reason->loss);
    }
    return localization::FormatText(Text("IDS_MSG_SAVE_AS_LOSSES"), {losses});
}

// Where the symbolic link at `path` leads, as a whole path; the link's own text when it cannot
// be read.
std::string LinkTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error)
        return path;
    return (target.is_absolute() ? target : (fs::path(path).parent_path() / target)).lexically_normal().string();
}

const ImageProcess::ColorProfile::Profile& Srgb() { return ImageProcess::ColorProfile::GetStandardProfile(0); }

// The name without its extension: the text before the last dot, unless that dot comes first.
std::string WithoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The proposal as the save dialog of the kind shows it (with the kind's extension), made a
// name nothing in the folder has yet: "name-1.png", "name-2.png", ... once "name.png" is taken.
std::string FreeProposal(const std::string& proposed, int kind, const std::string& folder)
{
    std::string filter;
    CVCTRL::GetFileFilter(filter, kind);
    const std::string named =
        platform::appkit::WithFilterExtension(proposed, platform::appkit::ParseFileFilter(filter));
    const std::string base = WithoutExtension(named);
    const std::filesystem::path free = FreeFileName(folder, base, named.substr(base.size()));
    return free.empty() ? named : free.filename().string();
}

} // namespace

void SetSaveOptionsRunner(SaveOptionsRunner runner)
{
    std::lock_guard<std::mutex> hold(TheDialogSeams().mutex);
    TheDialogSeams().saveOptions = std::move(runner);
}

void SetBatchRunner(BatchRunner runner)
{
    std::lock_guard<std::mutex> hold(TheDialogSeams().mutex);
    TheDialogSeams().batch = std::move(runner);
}

SaveOptionsRunner GetSaveOptionsRunner()
{
    std::lock_guard<std::mutex> hold(TheDialogSeams().mutex);
    return TheDialogSeams().saveOptions;
}

BatchRunner GetBatchRunner()
{
    std::lock_guard<std::mutex> hold(TheDialogSeams().mutex);
    return TheDialogSeams().batch;
}

int CMVMorvaneApp::AskWithCheckBox(const std::string& text, UINT flags, std::int32_t* flag)
{
    const std::intptr_t answer = CVCTRL::ShowMessageBox(text, flags, flag);
    return answer > 0 ? static_cast<int>(answer) : CVCTRL::kIdNo;
}

std::string CMVMorvaneApp::ProposeSaveName(const std::string& documentPath, const std::string& prefix,
                                           const std::string& suffix)
{
    const auto slash = documentPath.find_last_of('/');
    std::string name = WithoutExtension(slash == std::string::npos ? documentPath : documentPath.substr(slash + 1));
    if (!prefix.empty())
        name = prefix + "-" + name;
    if (!suffix.empty())
        name += "-" + suffix;
    return name;
}

void CMVMorvaneApp::ShownImageSize(std::int32_t& width, std::int32_t& height)
{
    if (CVCTRL::CImageWnd* view = GetMainImageView(); view && view->HasImage()) {
        width = view->m_imageWidth;
        height = view->m_imageHeight;
        return;
    }
    const CImageDataInfo* image = GetStepBaseImage(m_step);
    width = image ? image->width : 0;
    height = image ? image->height : 0;
}

void CMVMorvaneApp::OnFileRenamed(const std::string& from, const std::string& to)
{
    if (m_step == 0 || m_filterMode == kFilterRun || m_fileData.path.empty())
        return;
    namespace fs = std::filesystem;
    // The old name is gone from the disk: compare the paths as written, made absolute.
    std::error_code error;
    const fs::path document = fs::absolute(m_fileData.path, error).lexically_normal();
    const fs::path oldPath = fs::absolute(from, error).lexically_normal();
    const fs::path inside = document.lexically_relative(oldPath);
    if (inside.empty() || *inside.begin() == "..")
        return;
    fs::path renamed = fs::absolute(to, error).lexically_normal();
    if (inside != ".")
        renamed /= inside; // a folder above the photo was renamed
    m_fileData.path = renamed.string();
    // The rename moved the file's change time; a file changed otherwise still counts as changed.
    m_fileData.TakeChangeTimeAfterRename();
    m_documentName = renamed.stem().string();
    UpdateCaption(m_fileData.path, m_modified != 0);
    if (m_mainWindow)
        m_mainWindow->BrowseToFile(m_fileData.path, false);
}

void CMVMorvaneApp::SaveImage()
{
    if (m_step == 0)
        return;
    if (m_fileData.isRaw || !IsWritableContainer(m_fileData.containerFormat)) {
        SaveImageAs();
        return;
    }
    // The working image is one picture of three channels: a file that holds more (pages after
    // the first, transparency) or was changed since it was read is never written over, it goes
    // to a new file.
    if (KeptOnlyByANewFile(m_fileData.holdsMore)) {
        ShowMessage(NewFileNotice(m_fileData.holdsMore, m_fileData.path), CVCTRL::kMbIconInformation);
        SaveImageAs(true);
        return;
    }
    CVCTRL::SAVE_OPTIONS options;
    options.container = m_fileData.containerFormat;
    options.compression = static_cast<std::int32_t>(m_fileData.tiffCompression);
    options.resolution = m_fileData.resolution;
    options.resolutionUnit = static_cast<std::int32_t>(m_fileData.resolutionUnit);
    const std::uint32_t bits = ImageFile::GetPixelFormatBits(m_fileData.pixelFormat);
    options.sixteenBit = bits == 16 || bits >= 48;
    options.profile = m_fileData.profile.IsValid() ? &m_fileData.profile : &Srgb();
    ShownImageSize(options.width, options.height);

    const std::string path = m_fileData.path;
    std::error_code error;
    if (const ImageFile::FileSinceRead since = ImageFile::CompareWithFileAsRead(m_fileData);
        since != ImageFile::FileSinceRead::Unchanged) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (since == ImageFile::FileSinceRead::Gone && !std::filesystem::is_directory(folder, error)) {
            // The file's folder went with it: nothing can be written there, Save As can.
            const std::string text = localization::FormatText(Text("IDS_MSG_SAVE_FOLDER_GONE"), {folder.string()});
            if (ShowMessage(text, CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion) == CVCTRL::kIdYes)
                SaveImageAs();
            return;
        }
        // Asked at every save, whatever was answered before: the file is not the one the photo
        // was read from.
        if (!AskAboutFileSinceRead(since, path))
            return;
    } else if (m_fileData.metadata.pngMetadataChunks && std::filesystem::exists(path, error)) {
        // A PNG is written without metadata: the question names the chunks the file would lose.
        // It has a "Don't ask me again" of its own: the plain question's does not silence it.
        if (!m_dontAskPngMetadataLoss &&
            AskWithCheckBox(WriteOverQuestion(0, true, path),
                            CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion | CVCTRL::kMbDefButton2,
                            &m_dontAskPngMetadataLoss) != CVCTRL::kIdYes)
            return;
    } else if (!m_savedOnce && !m_dontAskOverwrite && std::filesystem::exists(path, error)) {
        const std::string text =
            std::string(localization::GetDictionary().GetText("IDS_MSG_OVERWRITE_FILE")) + "\n\"" + path + "\"";
        if (AskWithCheckBox(text, CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion, &m_dontAskOverwrite) != CVCTRL::kIdYes)
            return;
    }
    ReleaseOtherToggles(0);
    if (!ExportImage(path.c_str(), &options))
        return;
    m_fileData.metadata.pngMetadataChunks = false; // the file holds what was written
    m_savedOnce = 1;
    ClearModified();
    // A file that was gone is listed again, as the open one.
    if (m_mainWindow)
        m_mainWindow->ShowSavedFile(path, false);
}

bool CMVMorvaneApp::AskToSaveChanges()
{
    if (!IsModified())
        return true;
    const int answer = ShowMessage(localization::GetDictionary().GetText("IDS_MSG_UNSAVE_WARNING"),
                                   CVCTRL::kMbYesNoCancel | CVCTRL::kMbIconQuestion);
    if (answer == CVCTRL::kIdNo)
        return true;
    if (answer != CVCTRL::kIdYes)
        return false; // Cancel, or a box closed without an answer: nothing is let go
    SaveImage();
    // Still modified: the save failed, was declined or cancelled, or wrote only a copy.
    return !IsModified();
}

void CMVMorvaneApp::SaveImageAs(bool toNewFile)
{
    if (m_step == 0)
        return;
    CVCTRL::SAVE_OPTIONS options = m_saveOptions;
    if (options.container == GUID{})
        options.container = m_fileData.containerFormat;
    ShownImageSize(options.width, options.height);
    options.resolution = m_fileData.resolution;
    options.resolutionUnit = static_cast<std::int32_t>(m_fileData.resolutionUnit);
    std::string colorSpace = m_saveColorSpace;
    const SaveOptionsRunner runner = GetSaveOptionsRunner();
    const HWND parent = GetMainHwnd();

    for (;;) {
        // Without the dialog the options are taken as they stand.
        const int answer = runner ? runner(parent, options, colorSpace) : kSaveOptionsSave;
        if (answer != kSaveOptionsSave && answer != kSaveOptionsSaveCopy)
            return;
        m_saveOptions = options;
        m_saveColorSpace = options.profile ? options.profile->GetDescription() : Srgb().GetDescription();

        const int kind = SaveDialogKind(options.container);
        std::string proposed = ProposeSaveName(m_fileData.path, options.prefix, options.suffix);
        // The new file that Save was sent to goes beside the photo, under a name not taken there.
        const std::string folder = SaveAsStartFolder(toNewFile ? std::string() : m_lastSaveFolder, m_fileData.path);
        if (toNewFile)
            proposed = FreeProposal(proposed, kind, folder);
        std::string path;
        bool chosen = false;
        do
            chosen = CVCTRL::ShowSaveImageDialog(path, kind, proposed, folder.c_str());
        while (chosen && !MayWriteOverOpenedFile(path));
        if (!chosen) {
            if (!runner)
                return; // no dialog to go back to
            continue;
        }
        ReleaseOtherToggles(0);
        if (options.container == GUID_ContainerFormatBmp)
            options.profile = &Srgb(); // BMP files carry no profile
        const bool saved = ExportImage(path.c_str(), &options);
        if (saved && answer != kSaveOptionsSaveCopy) {
            m_fileData.containerFormat = options.container;
            m_fileData.pixelFormat = options.sixteenBit ? GUID_WICPixelFormat48bppRGB : GUID_WICPixelFormat24bppBGR;
            m_fileData.isRaw = 0;
            m_fileData.holdsMore = 0; // the new file holds what was written, nothing more
            m_fileData.metadata.pngMetadataChunks = false;
            m_fileData.tiffCompression = static_cast<std::uint32_t>(options.compression);
            m_fileData.resolution = options.resolution;
            m_fileData.resolutionUnit = static_cast<std::uint32_t>(options.resolutionUnit);
            m_fileData.profile.Assign(options.profile ? *options.profile : Srgb());
            m_fileData.path = path;
            m_fileData.TakeFileStamp(path);
            m_savedOnce = 1;
            if (m_modified)
                ClearModified();
            else
                UpdateCaption(path, false);
            if (m_mainWindow)
                m_mainWindow->ShowSavedFile(path, true);
        }
        const auto slash = path.find_last_of('/');
        m_lastSaveFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        m_documentName = WithoutExtension(slash == std::string::npos ? path : path.substr(slash + 1));
        return;
    }
}

bool CMVMorvaneApp::MayWriteOverOpenedFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::equivalent(path, m_fileData.path, error))
        return true;
    const bool chunks = m_fileData.metadata.pngMetadataChunks;
    if ((KeptOnlyByANewFile(m_fileData.holdsMore) || chunks) &&
        ShowMessage(WriteOverQuestion(m_fileData.holdsMore, chunks, path),
                    CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion | CVCTRL::kMbDefButton2) != CVCTRL::kIdYes)
        return false;
    // A change made in the photo browser was asked about above.
    const ImageFile::FileSinceRead since = ImageFile::CompareWithFileAsRead(m_fileData);
    return since == ImageFile::FileSinceRead::Unchanged || (m_fileData.holdsMore & ImageFile::FILE_CHANGED_SINCE_READ) ||
           AskAboutFileSinceRead(since, path);
}

bool CMVMorvaneApp::AskAboutFileSinceRead(ImageFile::FileSinceRead since, const std::string& path)
{
    // Writing over a file that changed loses the change: No is the default then. A file that is
    // gone, a link's file too, loses nothing by being written again.
    const bool linkGone = since == ImageFile::FileSinceRead::LinkTargetGone;
    const bool gone = linkGone || since == ImageFile::FileSinceRead::Gone;
    const std::string text =
        linkGone ? localization::FormatText(Text("IDS_MSG_SAVE_LINK_TARGET_GONE"), {path, LinkTarget(path)})
                 : localization::FormatText(Text(gone ? "IDS_MSG_SAVE_FILE_GONE" : "IDS_MSG_OVERWRITE_CHANGED_FILE"),
                                            {path});
    const UINT flags = CVCTRL::kMbYesNo | CVCTRL::kMbIconQuestion | (gone ? 0 : CVCTRL::kMbDefButton2);
    return ShowMessage(text, flags) == CVCTRL::kIdYes;
}

void CMVMorvaneApp::ShowHelp(const char* topic)
{
    const std::string subject = topic ? topic : "";
    const std::filesystem::path local = m_helpFolder / (subject == "skin_mask" ? "adjust-skin-mask.html" : "index.html");
    std::error_code error;
    std::string target;
    if (!m_helpFolder.empty() && std::filesystem::is_regular_file(local, error)) {
        target = local.string();
    } else {
        target = GetPageAddress("help");
        if (target.empty())
            return;
        if (topic)
            target += "&help_content=" + EscapeAddressPart(subject);
    }
    // One argument of its own: nothing in a path or address is read by a shell.
    platform::SpawnDetached({"xdg-open", target});
}

void CMVMorvaneApp::RunBatch(const std::vector<std::string>* files)
{
    TiXmlElement settings("batch_settings");
    if (const BatchRunner runner = GetBatchRunner()) {
        runner(GetMainHwnd(), files ? *files : std::vector<std::string>{}, m_batchSettings.get(), settings);
    } else if (m_batchSettings) {
        // The least dialog answers Cancel and keeps the settings it was given.
        for (const TiXmlAttribute* a = m_batchSettings->FirstAttribute(); a; a = a->Next())
            settings.SetAttribute(a->Name(), a->Value());
        for (const TiXmlNode* child = m_batchSettings->FirstChild(); child; child = child->NextSibling())
            settings.LinkEndChild(child->Clone());
    }
    if (m_batchSettingsPath.empty())
        return;
    if (!SaveXmlElementToFile(&settings, m_batchSettingsPath))
        platform::WriteDebugOutput("[CMVMorvaneApp] batch.xml could not be written\r\n");
    m_batchSettings.reset(static_cast<TiXmlElement*>(settings.Clone()));
}
