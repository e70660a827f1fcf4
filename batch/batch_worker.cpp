#include "batch/batch_worker.h"
#include "batch/batch_process_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/dictionary.h"
#include "foundation/files.h"
#include "imagefile/description_reader.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/metadata_edit_writer.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/program_paths.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/raw_develop.h"
#include "imageprocess/raw_direct_out.h"
#include "imageprocess/resize.h"
#include "imageprocess/rotate_flip.h"
#include "platform/file/private_file.h"
#include "platform/shell/folders.h"
#include "platform/system/file_io.h"
#include "platform/window/session_watchdog.h"

namespace CVCTRL {

namespace {

using ImageProcess::ColorProfile::Profile;
namespace fs = std::filesystem;

std::mutex cacheLock;
fs::path cacheFolder;

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text != nullptr ? text : "";
}

// The system's message for an error number (the last error when 0 is given), at most 1024
// characters.
std::string SystemErrorText(int error)
{
    std::string text = std::strerror(error != 0 ? error : EIO);
    if (text.size() > 1024)
        text.resize(1024);
    return text;
}

// A refused metadata edit: edits that would make the block too big for a JPEG were not made,
// which is another thing than a photo that could not be saved.
std::string MetadataEditErrorText(ImageFile::ERR_CODE result)
{
    return result == ImageFile::ERR_METADATA_TOO_LARGE ? Text("IDS_BATCHDLG_METADATA_EDIT_TOO_LARGE_FOR_JPEG")
                                                       : GetBatchErrorText(result, false);
}

// The extensions whose files take metadata edits: JPEG, TIFF, HEIF and camera RAW.
bool TakesMetadata(const std::string& extension)
{
    static const char* const kExtensions[] = {
        ".jpg", ".jpeg", ".tif", ".tiff", ".heic", ".heics", ".heif", ".heifs", ".hif", ".3fr", ".arw",
        ".cr2", ".cr3",  ".crw", ".dcr",  ".dng",  ".erf",   ".kdc",  ".mef",   ".mos", ".mrw", ".nef",
        ".nrw", ".orf",  ".pef", ".raf",  ".raw",  ".rw2",   ".sr2",  ".srw",
    };
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return extension == e; });
}

// A file's identity, to recognise an input photo under another spelling of its path.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

bool GetFileId(const std::string& path, FileId& id)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return true;
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A file the user may replace: one that grants writing at all (a file made read-only stays
// read-only, also for the superuser) and that this process may write.
bool IsWritableTarget(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return true;
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(path.c_str(), W_OK) == 0;
}

// Publishes the run's progress and the kernels' progress function for the length of a pass.
class CurrentProgressScope {
public:
    explicit CurrentProgressScope(IBatchProgress* progress) : previous(GetCurrentBatchProgress())
    {
        SetCurrentBatchProgress(progress);
        ImageProcess::SetBatchProgressFunction(CBatchProcessDlg::ReportItemProgress);
    }
    ~CurrentProgressScope()
    {
        ImageProcess::SetBatchProgressFunction(nullptr);
        SetCurrentBatchProgress(previous);
    }
    CurrentProgressScope(const CurrentProgressScope&) = delete;
    CurrentProgressScope& operator=(const CurrentProgressScope&) = delete;

private:
    IBatchProgress* previous;
};

// What one item came to.
struct ITEM_STATE {
    std::string inputPath;
    std::string outputPath;
    std::string context;
    std::string error;
    bool skip = false;
    bool noFace = false;
    bool metadata = false;
    bool saved = false;

    bool Failed() const { return !error.empty(); }
    void Fail(std::string text, const std::string& where)
    {
        error = std::move(text);
        context = where;
    }
};

// Converts the image into a new 3-channel image at the save options' depth and profile.
bool ConvertForSaving(CImageDataInfo& image, const Profile& sourceProfile, const SAVE_OPTIONS& options)
{
    const Profile& source = sourceProfile.IsValid() ? sourceProfile : ImageProcess::ColorProfile::GetStandardProfile(0);
    const Profile& target = options.profile != nullptr && options.profile->IsValid()
                                ? *options.profile
                                : ImageProcess::ColorProfile::GetStandardProfile(0);
    CImageDataInfo converted;
    if (!converted.New(image.width, image.height, 3, options.sixteenBit ? 2 : 1))
        return false;
    if (!ImageProcess::ColorProfile::ConvertImageBetweenProfiles(converted, image, 0, 0, source, target, nullptr,
                                                                 BatchTileProgress))
        return false;
    image.Swap(converted);
    return true;
}

class Worker {
public:
    explicit Worker(BATCH_RUN& run) : run(run), params(*run.params), progress(*run.progress) {}

    void Run()
    {
        for (const BATCH_INPUT_ITEM& input : run.inputs)
            if (FileId id; GetFileId(InputPath(input), id))
                inputIds.insert(id);
        const std::int32_t count = static_cast<std::int32_t>(run.inputs.size());
        for (std::int32_t i = 0; i < count; ++i) {
            if (progress.StopRequested())
                break;
            ProcessItem(i, count);
        }
    }

private:
    void ProcessItem(std::int32_t i, std::int32_t count)
    {
        BATCH_INPUT_ITEM& input = run.inputs[i];
        const BATCH_OUTPUT_ITEM& output = run.outputs[i];
        ITEM_STATE item;
        item.inputPath = InputPath(input);
        item.outputPath = OutputPath(output);
        // Counted before anything can fail, so a photo refused before its pipeline began is
        // still one of the run's count.
        progress.BeginTask(i + 1, count, 1, item.inputPath);
        if (input.done) {
            progress.StepProgress(1, 1);
            return;
        }
        item.metadata = params.HasMetadataEdits() && TakesMetadata(output.extension);

        if (output.name.empty())
            item.Fail(Text("Invalid output file name"), item.inputPath);
        else
            ResolveTarget(output, item);
        if (!item.Failed()) {
            std::error_code ec;
            const fs::path folder = fs::path(item.outputPath).parent_path();
            if (!folder.empty() && !fs::create_directories(folder, ec) && !fs::is_directory(folder, ec))
                item.Fail(Text("Failed to create output directory"), output.folder);
        }
        if (!item.skip && !item.Failed()) {
            // An end of the session lets the photo under way be written; the run stops after it.
            const platform::SaveInProgress saving;
            try {
                if (params.mode == BATCH_MODE_EDIT)
                    EditPipeline(i, count, input, item);
                else if (params.mode == BATCH_MODE_CONVERT)
                    ConvertPipeline(i, count, item);
                else if (params.mode == BATCH_MODE_RENAME)
                    RenamePipeline(i, count, output, item);
                else
                    item.skip = true; // a mode this program does not know writes nothing
                if (params.mode != BATCH_MODE_RENAME && !item.Failed() && !item.noFace && item.metadata)
                    MetadataStep(item);
            } catch (...) {
                item.Fail(Text("IDS_MSG_UNKNOWN_ERROR"), item.inputPath);
            }
        }
        if (item.saved)
            run.written.insert(item.outputPath);

        if (item.Failed()) {
            progress.AddError(BatchPhotoErrorLine(item.inputPath, item.error, item.context));
            return;
        }
        input.done = true;
        if (item.skip)
            return;
        if (item.noFace) {
            run.noFaceInputs[item.inputPath] = i;
            return;
        }
        run.foldersWritten[output.folder] = i;
        if (params.remove_processed && run.itemProcessed)
            run.itemProcessed(item.inputPath);
    }

    // Decides where an existing target leads: a free "(n)" name, the target itself, a skip or
    // an error.
    void ResolveTarget(const BATCH_OUTPUT_ITEM& output, ITEM_STATE& item)
    {
        if (PathExists(item.outputPath)) {
            const bool ownOutput = run.written.count(item.outputPath) != 0;
            const std::int32_t option = params.overwrite_option;
            if (ownOutput || option == BATCH_OVERWRITE_ASK || option == BATCH_OVERWRITE_RENAME) {
                for (std::int32_t n = 1;; ++n) {
                    item.outputPath = NumberedPath(output.folder, output.name, n, output.extension);
                    if (!PathExists(item.outputPath))
                        break;
                }
            } else if (option == BATCH_OVERWRITE_SKIP) {
                item.skip = true;
                return;
            }
        }
        if (!PathExists(item.outputPath))
            return;
        if (FileId id; GetFileId(item.outputPath, id) && inputIds.count(id) != 0)
            item.Fail(Text("The output would replace a photo of this batch"), item.outputPath);
        else if (!IsWritableTarget(item.outputPath))
            item.Fail(GetBatchErrorText(ImageFile::ERR_FILE_NOT_ACCESSIBLE, false), item.outputPath);
    }

    void EditPipeline(std::int32_t i, std::int32_t count, const BATCH_INPUT_ITEM& input, ITEM_STATE& item)
    {
        progress.BeginTask(i + 1, count, 1, item.inputPath);
        IBatchEditProcessor* processor = run.processor;
        const bool active = processor != nullptr && processor->IsActive();
        const bool rawState = active && processor->UsesRawState();

        CImageDataInfo image;
        ImageFile::IMAGE_FILE_DATA data;
        ImageProcess::RawDevelopState state;
        if (std::string error = rawState ? LoadBatchRawState(item.inputPath, image, data, state)
                                         : LoadBatchImage(item.inputPath, image, data);
            !error.empty())
            item.Fail(std::move(error), item.inputPath);
        if (active && !item.Failed()) {
            const BatchPrepareResult prepared = processor->Prepare(image, data);
            if (prepared == BatchPrepareResult::NoFace) {
                item.noFace = true;
                return;
            }
            if (prepared != BatchPrepareResult::Ready) {
                item.Fail(Text("face detection unavailable"), item.inputPath);
                return;
            }
        }

        const BATCH_BASIC_EDIT& edit = params.basic_edit;
        const bool rotate = edit.rotateFlip && edit.rotate != 0;
        const bool flip = edit.rotateFlip && edit.flip != 0;
        const bool quarterTurn = rotate && (edit.rotate == 1 || edit.rotate == 2);
        const std::int32_t recordedWidth = quarterTurn ? input.height : input.width;
        const std::int32_t recordedHeight = quarterTurn ? input.width : input.height;
        std::int32_t steps = 2 + (rotate ? 1 : 0) + (flip ? 1 : 0) + (edit.resizeEnabled ? 1 : 0) +
                             (item.metadata ? 1 : 0);
        if (active)
            steps += processor->GetProgressUnits(recordedWidth, recordedHeight) +
                     processor->GetExtraProgressUnits(recordedWidth, recordedHeight);
        else
            steps += 1;
        progress.BeginTask(i + 1, count, steps, item.inputPath);
        progress.NextStep();
        if (item.Failed())
            return;

        if (rotate) {
            progress.NextStep();
            CImageDataInfo turned;
            const bool ok = edit.rotate == 3 ? image.Rotate180(turned)
                                             : image.Rotate90(turned, edit.rotate == 2, BatchTileProgress);
            if (!ok) {
                item.Fail(Text("IDS_BATCHDLG_FAILED_ROTATE_IMAGE"), item.inputPath);
                return;
            }
            image.Swap(turned);
        }
        if (flip) {
            progress.NextStep();
            if (!image.Flip(edit.flip == 2, BatchTileProgress)) {
                item.Fail(Text("IDS_BATCHDLG_FAILED_FLIP_IMAGE"), item.inputPath);
                return;
            }
        }
        // A size the start could not record (0 × 0) is not checked.
        if ((input.width != 0 || input.height != 0) &&
            (image.width != recordedWidth || image.height != recordedHeight)) {
            item.Fail(Text("IDS_MSG_UNKNOWN_ERROR"), item.inputPath);
            return;
        }

        SAVE_OPTIONS options;
        MakeBatchSaveOptions(options, params.output.format, data.resolution,
                             static_cast<std::int32_t>(data.resolutionUnit));
        if (active) {
            const bool ok = rawState ? processor->ProcessImageWithRawState(image, data, state, options.sixteenBit,
                                                                           options.profile, BatchNextStep,
                                                                           BatchTileProgress)
                                     : processor->ProcessImage(image, data, options.sixteenBit, options.profile,
                                                               BatchNextStep, BatchTileProgress);
            if (!ok) {
                item.Fail(Text("IDS_BATCHDLG_FAILED_PROCESS_IMAGE"), item.inputPath);
                return;
            }
        } else {
            progress.NextStep();
            if (!ConvertForSaving(image, data.profile, options)) {
                item.Fail(Text("IDS_MSG_UNKNOWN_ERROR"), item.inputPath);
                return;
            }
        }
        if (edit.resizeEnabled) {
            if (edit.resize.setResolution) {
                options.resolution = edit.resize.resolution;
                options.resolutionUnit = edit.resize.resolutionUnit;
            }
            progress.NextStep();
            if (std::string error = ResizeBatchImage(image, edit.resize, data); !error.empty()) {
                item.Fail(std::move(error), item.inputPath);
                return;
            }
        }
        if (active) {
            progress.NextStep();
            if (!processor->FinishImage(image, data, item.outputPath, options.profile, BatchNextStep,
                                        BatchTileProgress)) {
                item.Fail(Text("IDS_BATCHDLG_FAILED_PROCESS_IMAGE"), item.inputPath);
                return;
            }
        }
        Save(image, data, options, item);
    }

    void ConvertPipeline(std::int32_t i, std::int32_t count, ITEM_STATE& item)
    {
        progress.BeginTask(i + 1, count, 2 + (item.metadata ? 1 : 0), item.inputPath);
        progress.NextStep();
        CImageDataInfo image;
        ImageFile::IMAGE_FILE_DATA data;
        if (std::string error = LoadBatchImage(item.inputPath, image, data); !error.empty()) {
            item.Fail(std::move(error), item.inputPath);
            return;
        }
        SAVE_OPTIONS options;
        MakeBatchSaveOptions(options, params.output.format, data.resolution,
                             static_cast<std::int32_t>(data.resolutionUnit));
        if (!ConvertForSaving(image, data.profile, options)) {
            item.Fail(Text("IDS_MSG_UNKNOWN_ERROR"), item.inputPath);
            return;
        }
        progress.NextStep();
        Save(image, data, options, item);
    }

    void Save(const CImageDataInfo& image, const ImageFile::IMAGE_FILE_DATA& data, const SAVE_OPTIONS& options,
              ITEM_STATE& item)
    {
        ImageFile::SaveNotes notes;
        const ImageFile::ERR_CODE result =
            ImageFile::SaveImageFile(image, data.metadata, options, item.outputPath, data.path, &notes);
        if (result != ImageFile::ERR_OK) {
            item.Fail(GetBatchErrorText(result, false), item.outputPath);
            return;
        }
        // Told once the run has ended; the photo is saved all the same.
        if (notes.makerNotesLeftOut)
            run.makerNotesLeftOut.push_back(item.outputPath);
        if (notes.makerNotesNotCopied)
            run.makerNotesNotCopied.push_back(item.outputPath);
        item.saved = true;
        this->options = options;
    }

    void MetadataStep(ITEM_STATE& item)
    {
        progress.NextStep();
        // A change of the capture time starts from the photo's own capture time.
        ImageFile::IMAGE_FILE_DATA data;
        const auto& captureTime = params.metadataItems[ImageFile::ModifyCapTime];
        if (captureTime && captureTime->IsEnabled())
            ImageFile::ReadImageFileMetadata(data, item.inputPath);
        data.path = item.outputPath;
        const std::uint32_t removal =
            options.removeAllMetadata ? 0xFFu : static_cast<std::uint32_t>(options.removeMetadata);
        const ImageFile::ERR_CODE result = ImageFile::WriteMetadataWithExifTool(
            data, params.metadataItems, removal, true, [](int step, int total) { BatchStepProgress(step, total); });
        if (result != ImageFile::ERR_OK)
            item.Fail(MetadataEditErrorText(result), item.outputPath);
    }

    // The file copied unchanged under its new name: through a private copy (where the metadata
    // edits go) that replaces the target in one step, so a failure leaves the old target.
    void RenamePipeline(std::int32_t i, std::int32_t count, const BATCH_OUTPUT_ITEM& output, ITEM_STATE& item)
    {
        progress.SetProgress(i + 1, count, item.inputPath);
        const fs::path cache = GetBatchCacheFolder();
        fs::path copyPath;
        std::FILE* copyFile = nullptr;
        if (cache.empty() || !platform::MakePrivateFolder(cache) ||
            !GetUniqueFileName(copyPath, cache, output.extension.c_str(), &copyFile)) {
            item.Fail(SystemErrorText(errno), item.inputPath);
            return;
        }
        ImageFile::TempFilePath holder(copyPath);
        const bool copied = CopyInto(item.inputPath, copyFile);
        const int copyError = errno;
        if (std::fclose(copyFile) != 0 || !copied) {
            item.Fail(SystemErrorText(copied ? errno : copyError), item.inputPath);
            return;
        }
        if (item.metadata) {
            ImageFile::IMAGE_FILE_DATA data;
            ImageFile::ERR_CODE result = ImageFile::ReadImageFileMetadata(data, copyPath.string());
            if (result == ImageFile::ERR_OK) {
                data.path = copyPath.string();
                result = ImageFile::WriteMetadataWithExifTool(data, params.metadataItems, 0, false);
            }
            // The private copy is gone when the error is read: the error is the output's.
            if (result != ImageFile::ERR_OK) {
                item.Fail(MetadataEditErrorText(result), item.outputPath);
                return;
            }
        }
        errno = 0;
        if (!CopyFileData(copyPath, item.outputPath, true)) {
            item.Fail(SystemErrorText(errno), item.outputPath);
            return;
        }
        item.saved = true;
    }

    static bool CopyInto(const std::string& source, std::FILE* target)
    {
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::FILE* in = ::fdopen(fd, "rb");
        if (in == nullptr) {
            ::close(fd);
            return false;
        }
        std::vector<char> block(1 << 20);
        bool ok = true;
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), in);
            if (got > 0 && std::fwrite(block.data(), 1, got, target) != got) {
                ok = false;
                break;
            }
            if (got < block.size()) {
                ok = !std::ferror(in);
                break;
            }
        }
        std::fclose(in);
        return ok && std::fflush(target) == 0;
    }

    BATCH_RUN& run;
    const CBatchParams& params;
    IBatchProgress& progress;
    std::set<FileId> inputIds;
    SAVE_OPTIONS options; // of the last save, for the metadata step
};

} // namespace

int RunBatchWorker(BATCH_RUN& run)
{
    if (run.params == nullptr || run.progress == nullptr || run.inputs.size() != run.outputs.size())
        return 0;
    CurrentProgressScope scope(run.progress);
    Worker(run).Run();
    return 0;
}

namespace {

// A photo's file name as a notice lists it: a name longer than a line of the message box
// (which does not wrap) keeps its start and its end, cut between characters, "…" between.
std::string NoticeName(const std::string& path)
{
    constexpr std::size_t kStart = 48, kEnd = 24;
    const std::string name = fs::path(path).filename().string();
    if (name.size() <= kStart + kEnd + 3)
        return name;
    std::size_t end = name.size() - kEnd;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        ++end;
    return platform::ShortenName(name, kStart) + "\u2026" + name.substr(end);
}

} // namespace

void TellBatchNotices(BATCH_RUN& run)
{
    if (run.progress == nullptr)
        return;
    auto tell = [&](const std::vector<std::string>& photos, const char* key) {
        if (photos.empty())
            return;
        const std::string count = std::to_string(photos.size());
        std::string notice = Text(key) + "\n" +
                             localization::FormatText(Text("IDS_BATCHDLG_NOTICE_PHOTOS").c_str(), {count});
        const std::size_t shown = std::min(photos.size(), kNoticeNamesShown);
        for (std::size_t i = 0; i < shown; ++i)
            notice += "\n    " + NoticeName(photos[i]);
        if (shown < photos.size())
            notice += "\n    " + localization::FormatText(Text("IDS_BATCHDLG_NOTICE_MORE_PHOTOS").c_str(),
                                                          {std::to_string(photos.size() - shown)});
        run.progress->AddNotice(notice);
    };
    tell(run.makerNotesLeftOut, "IDS_BATCHDLG_MAKER_NOTES_LEFT_OUT");
    tell(run.makerNotesNotCopied, "IDS_BATCHDLG_MAKER_NOTES_NOT_COPIED");
}

void SetBatchCacheFolder(const fs::path& folder)
{
    std::lock_guard<std::mutex> hold(cacheLock);
    cacheFolder = folder;
}

fs::path GetBatchCacheFolder()
{
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        if (!cacheFolder.empty())
            return cacheFolder;
    }
    const fs::path data = platform::DataFolder();
    return data.empty() ? fs::path() : data / "cache";
}

std::string GetBatchErrorText(std::int32_t code, bool reading)
{
    switch (code) {
    case 0:
        return {};
    case 2:
        return Text(reading ? "IDS_MSG_FILE_NOT_EXIST_OR_NOT_READABLE" : "IDS_MSG_FILE_NOT_WRITABLE");
    case 3:
        return Text("IDS_MSG_FILE_FORMAT_NOT_IDENTIFIED");
    case 4:
        return Text("IDS_MSG_FILE_FORMAT_NOT_SUPPORT");
    case 5:
        return Text("IDS_MSG_READ_IMAGE_DATA_ERROR");
    case 6:
        return Text("IDS_MSG_WRITE_IMAGE_DATA_ERROR");
    case 7:
        return Text("IDS_MSG_READ_IMAGE_METADATA_ERROR");
    case 8:
        return Text("IDS_MSG_WRITE_IMAGE_METADATA_ERROR");
    case 9:
        return Text("IDS_MSG_NOT_ENOUGH_MEMORY");
    case 10:
        return Text("IDS_MSG_DISK_FULL");
    case 11:
        return Text("IDS_BATCHDLG_METADATA_TOO_LARGE_FOR_JPEG");
    case 12:
        return Text("IDS_MSG_FILE_NAME_TOO_LONG");
    case 13:
        return localization::FormatText(Text("IDS_MSG_TEMP_FOLDER_FULL").c_str(),
                                        {ImageFile::GetTempFolder().string()});
    case 14:
        return Text("IDS_MSG_FILE_READ_ONLY");
    case 15:
        return Text("IDS_MSG_PATH_TOO_LONG");
    default:
        return Text("IDS_MSG_UNKNOWN_ERROR");
    }
}

std::string LoadBatchImage(const std::string& path, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data)
{
    if (path.empty())
        return GetBatchErrorText(1, true);
    return GetBatchErrorText(ImageFile::LoadPhotoByKind(data, image, path, nullptr), true);
}

std::string LoadBatchRawState(const std::string& path, CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data,
                              ImageProcess::RawDevelopState& state)
{
    if (path.empty())
        return GetBatchErrorText(1, true);
    CImageDataInfo linear;
    if (ImageFile::IsRawFileName(path)) {
        if (const ImageFile::ERR_CODE result = ImageFile::LoadRawFile(data, image, path); result != ImageFile::ERR_OK)
            return GetBatchErrorText(result, true);
        if (!ImageProcess::DevelopRawImage(linear, state, image, data.rawNumbers,
                                           data.preview.IsValid() ? &data.preview : nullptr, &data.previewProfile))
            return Text("IDS_MSG_FILE_FORMAT_NOT_SUPPORT");
    } else {
        if (const ImageFile::ERR_CODE result = ImageFile::LoadPhotoByKind(data, image, path, nullptr);
            result != ImageFile::ERR_OK)
            return GetBatchErrorText(result, true);
        CImageDataInfo working;
        const Profile& source =
            data.profile.IsValid() ? data.profile : ImageProcess::ColorProfile::GetStandardProfile(0);
        if (!working.New(image.width, image.height, 3, 2) ||
            !ImageProcess::ColorProfile::ConvertImageBetweenProfiles(working, image, 0, 0, source,
                                                                     ImageProcess::ColorProfile::CameraRGBProfile,
                                                                     nullptr, BatchTileProgress) ||
            !ImageProcess::ConvertWorkingImageToFakeRaw(linear, state, working, false))
            return Text("IDS_MSG_FILE_FORMAT_NOT_SUPPORT");
    }
    image.Swap(linear);
    return {};
}

void MakeBatchSaveOptions(SAVE_OPTIONS& options, const BATCH_FILE_FORMAT& format, double resolution,
                          std::int32_t resolutionUnit)
{
    const Profile& srgb = ImageProcess::ColorProfile::GetStandardProfile(0);
    options = SAVE_OPTIONS{};
    options.sixteenBit = format.sixteenBit;
    options.quality = format.quality;
    options.compression = format.compression;
    options.removeMetadata = format.remove_metadata;
    options.removeAllMetadata = format.remove_all_metadata;
    options.resolution = resolution;
    options.resolutionUnit = resolutionUnit;
    options.profile = format.profile != nullptr && format.profile->IsValid() ? format.profile : &srgb;
    switch (format.file_type) {
    case BATCH_FILE_JPEG:
        options.container = GUID_ContainerFormatJpeg;
        options.sixteenBit = false;
        break;
    case BATCH_FILE_TIFF:
        options.container = GUID_ContainerFormatTiff;
        break;
    case BATCH_FILE_PNG:
        options.container = GUID_ContainerFormatPng;
        break;
    case BATCH_FILE_BMP:
        options.container = GUID_ContainerFormatBmp;
        options.sixteenBit = false;
        options.profile = &srgb;
        break;
    default:
        break;
    }
}

std::string ResizeBatchImage(CImageDataInfo& image, const RESIZE_OPTIONS& options,
                             const ImageFile::IMAGE_FILE_DATA& data)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    ComputeResizeTarget(options, image.width, image.height, data.resolution,
                        static_cast<std::int32_t>(data.resolutionUnit), width, height);
    if (width == image.width && height == image.height)
        return {};
    CImageDataInfo resized;
    if (!ImageProcess::ResizeImage(image, resized, width, height, ImageProcess::RESAMPLE_AUTO_LANCZOS,
                                   BatchTileProgress))
        return localization::FormatText(Text("IDS_BATCHDLG_FAILED_RESIZE_IMAGE").c_str(),
                                        {std::to_string(width), std::to_string(height)});
    image.Swap(resized);
    return {};
}

} // namespace CVCTRL
