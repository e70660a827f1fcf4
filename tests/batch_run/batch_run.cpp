// batch_run: drives a batch run end to end without windows, the way the batch dialog does, so
// that tests can run the engine on real photos. Not installed.
//
//   batch_run --preset FILE.mvqp --out FOLDER [--settings FILE] [--no-face FOLDER]
//             [--overwrite rename|overwrite|skip] PHOTO|FOLDER ...
//
// --settings reads a "batch_settings" element (as in "batch.xml") or a ".mvqbat" batch preset
// for the name pattern, start number, format, date folders, overwrite and no-face settings;
// the options given on the command line win. Without --settings photos without a face are
// copied only when --no-face names a folder. A folder adds its photos (not hidden, of the
// batch's input types, in natural order). Prints "i/n path" per photo, every error line and
// every notice (which is no error); exits 0 without errors, 1 with any, 2 for a usage error.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/mvq_batch_params.h"
#include "app/preset.h"
#include "batch/batch_items.h"
#include "batch/batch_worker.h"
#include "face/face_detection.h"
#include "foundation/strings.h"
#include "foundation/xml_file.h"
#include "imageprocess/ip_configs.h"
#include "imageprocess/library_startup.h"
#include "platform/shell/folders.h"
#include "uiframework/file_types.h"
#include "uiframework/ui_texts.h"

namespace {

namespace fs = std::filesystem;
using namespace CVCTRL;

int Usage(const char* problem)
{
    std::fprintf(stderr,
                 "batch_run: %s\n"
                 "usage: batch_run --preset FILE.mvqp --out FOLDER [--settings FILE] [--no-face FOLDER]\n"
                 "                 [--overwrite rename|overwrite|skip] PHOTO|FOLDER ...\n",
                 problem);
    return 2;
}

// Prints each photo as its task begins and every error and notice line as it comes.
class PrintingProgress : public CBatchProgressState {
public:
    void BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                   const std::string& text) override
    {
        CBatchProgressState::BeginTask(task, taskCount, stepCount, text);
        if (task != lastTask) {
            lastTask = task;
            std::printf("%d/%d %s\n", task, taskCount, text.c_str());
            std::fflush(stdout);
        }
    }
    void AddError(const std::string& line) override
    {
        CBatchProgressState::AddError(line);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    void AddNotice(const std::string& line) override
    {
        CBatchProgressState::AddNotice(line);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    std::int32_t lastTask = 0;
};

// The input-format mask of the input type setting.
std::uint32_t InputMask(std::int32_t inputType)
{
    static const std::uint32_t kMasks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
    return inputType >= 1 && inputType <= 6 ? kMasks[inputType - 1] : kAllFileKinds;
}

struct Options {
    std::string preset, out, settings, noFace;
    std::int32_t overwrite = -1;
    std::vector<std::string> inputs;
};

// 0, or the exit code of a usage error.
int Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--preset") {
            if (!value(options.preset))
                return Usage("--preset needs a file");
        } else if (arg == "--out") {
            if (!value(options.out))
                return Usage("--out needs a folder");
        } else if (arg == "--settings") {
            if (!value(options.settings))
                return Usage("--settings needs a file");
        } else if (arg == "--no-face") {
            if (!value(options.noFace))
                return Usage("--no-face needs a folder");
        } else if (arg == "--overwrite") {
            std::string word;
            if (!value(word))
                return Usage("--overwrite needs rename, overwrite or skip");
            if (word == "rename")
                options.overwrite = BATCH_OVERWRITE_RENAME;
            else if (word == "overwrite")
                options.overwrite = BATCH_OVERWRITE_REPLACE;
            else if (word == "skip")
                options.overwrite = BATCH_OVERWRITE_SKIP;
            else
                return Usage("--overwrite takes rename, overwrite or skip");
        } else if (arg.starts_with("--")) {
            return Usage(("unknown option " + arg).c_str());
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.preset.empty())
        return Usage("no --preset");
    if (options.out.empty())
        return Usage("no --out");
    if (options.inputs.empty())
        return Usage("no photo or folder");
    return 0;
}

// The settings file's record: a "batch_settings" element or a batch preset. False for any
// other file.
bool ReadSettings(const std::string& file, CMVQBatchParams& params)
{
    const XmlElementPtr root = LoadXmlRootElement(file);
    if (!root)
        return false;
    const std::string name = root->Value();
    if (name == "batch_settings")
        params.FromXml(root.get(), false);
    else if (name == BatchPresetTypeName)
        params.FromXml(root.get(), true);
    else
        return false;
    return true;
}

// The photos of the arguments: files as named, folders by their photos in natural order.
std::vector<BATCH_PHOTO> ListPhotos(const std::vector<std::string>& inputs, std::int32_t inputType)
{
    std::vector<std::string> extensions;
    GetFileExtensionList(extensions, InputMask(inputType));
    std::vector<BATCH_PHOTO> photos;
    for (const std::string& input : inputs) {
        std::vector<std::string> paths;
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            FindImageFiles(input.c_str(), extensions, paths, false);
            std::sort(paths.begin(), paths.end(),
                      [](const std::string& a, const std::string& b) { return CompareLogicalW(a, b) < 0; });
        } else {
            paths.push_back(fs::absolute(input, ec).lexically_normal().string());
        }
        for (const std::string& path : paths) {
            BATCH_PHOTO photo;
            ReadBatchPhoto(photo, path); // an unreadable file is listed all the same: its load fails
            photos.push_back(photo);
        }
    }
    return photos;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int usage = Parse(argc, argv, options); usage != 0)
        return usage;

    SetBatchFeatures(7);
    CMVQBatchParams params;
    params.copyNoFaceFiles = false;
    if (!options.settings.empty() && !ReadSettings(options.settings, params))
        return Usage(("cannot read the settings " + options.settings).c_str());
    params.mode = BATCH_MODE_EDIT;
    params.output.to_source_folder = false;
    params.output.folder = fs::absolute(options.out).lexically_normal().string();
    params.remove_processed = false;
    if (!options.noFace.empty()) {
        params.copyNoFaceFiles = true;
        params.noFaceDir = fs::absolute(options.noFace).lexically_normal().string();
    }
    if (options.overwrite >= 0)
        params.overwrite_option = options.overwrite;

    try {
        LoadStringDictionaries(platform::ProgramFolder() / "dict");
    } catch (const std::exception&) {
        // Without language files the messages show their keys.
    }
    ImageProcess::IPConfigs configs;
    try {
        ImageProcess::Initialize(&configs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "batch_run: the image library cannot start: %s\n", e.what());
        return 1;
    }
    FACE_DETECT_SCALE scale;
    LoadNivraLibrary(scale);

    CPresets presets;
    std::unique_ptr<CAdjustmentPreset> preset = std::make_unique<CPreset>();
    if (!preset->LoadFromFile(options.preset, false))
        return Usage(("cannot read the preset " + options.preset).c_str());
    const UniqueID presetId = preset->id;
    presets.Insert(preset);
    CMVQBatchProcessor processor(&scale);
    OnPresetSelected(processor, params, presets, presetId);

    PrintingProgress progress;
    BATCH_RUN run;
    run.params = &params;
    run.processor = &processor;
    run.progress = &progress;
    BuildBatchItems(params, ListPhotos(options.inputs, params.input_file_type), run.inputs, run.outputs);
    RunBatchWorker(run);
    TellBatchNotices(run);

    if (params.copyNoFaceFiles && !run.noFaceInputs.empty()) {
        // A missing folder is made (one level, as the dialog offers it).
        const std::string& folder = params.noFaceDir;
        std::error_code ec;
        if (!fs::is_directory(folder, ec) && ::mkdir(folder.c_str(), 0755) != 0)
            progress.AddError(BatchErrorLine(std::strerror(errno), folder));
        else
            CopyNoFaceFilesWorker(run, folder, progress);
    }
    ImageProcess::Release();
    return progress.Get().errors.empty() ? 0 : 1;
}
