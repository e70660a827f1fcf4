// A batch run that an end of the session (a signal) reaches while it retouches its first photo:
// the progress dialog stays up until that photo is written, the run stops there, and nothing
// more is told, copied or shown (no file manager on the output folder). An end cannot be undone
// in a process: the run is made in a process of its own, this program started again with the
// role (AppRun::RunInOtherProcess).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/batch_process_dlg.h"
#include "imageprocess/color_convert.h"
#include "platform/appkit/dialog.h"
#include "platform/window/session_signals.h"
#include "tests/app/app_run_fixture.h"
#include "tests/batch/pass_through_processor.h"
#include "tests/support/photo_files.h"
#include "uiframework/multi_task_progress_dlg.h"

namespace {

using namespace apprun;
using namespace CVCTRL;
using ImageProcess::ColorProfile::Profile;

// Retouches nothing but converts as a processor must; the first photo it is handed raises the
// signal and goes on only once the progress dialog has shown after the end.
class EndingProcessor : public PassThroughProcessor {
public:
    explicit EndingProcessor(int signal) : signal(signal) {}
    bool ProcessImage(CImageDataInfo& image, ImageFile::IMAGE_FILE_DATA& data, bool sixteenBit,
                      const Profile* outputProfile, StepCallback, TileProgressCallback) override
    {
        if (++processed == 1) {
            raise(signal);
            WaitFor([this] { return progressAfterEnd.load(); });
        }
        return Convert(image, data, sixteenBit, outputProfile, nullptr);
    }

    const int signal;
    std::atomic<int> processed{0};
    std::atomic<bool> progressAfterEnd{false};
};

// The run over two photos, ended by the signal named: what was written to the output folder
// (and whether it reads back whole), how many photos were processed, whether the progress
// showed after the end, and what the user was asked or shown.
std::string BatchEnd(const fs::path& folder, const std::string& how)
{
    const fs::path base = folder / how; // each run's photos and output its own
    const int signal = EndSignalNamed(how);
    if (signal == 0)
        return "no such signal";
    if (!platform::EndSessionOnSignals())
        return "no signal handlers";
    if (!platform::UseHeadlessBackend())
        return "no backend";
    platform::SetMonitors({});
    setenv("MORVANE_DATA_DIR", (base / "data").c_str(), 1);
    SetBatchFeatures(7);
    SetBatchCacheFolder(base / "cache");
    std::vector<std::string> photos;
    for (const char* name : {"a.png", "b.png"}) {
        const fs::path photo = base / "in" / name;
        fs::create_directories(photo.parent_path());
        testsupport::WritePhoto(photo, platform::codecs::Container::Png, 16, 8);
        photos.push_back(photo.string());
    }
    const fs::path out = base / "out";
    fs::create_directories(out);

    EndingProcessor processor(signal);
    CBatchProcessDlg dialog;
    dialog.processor = &processor;
    dialog.params->mode = BATCH_MODE_EDIT;
    dialog.params->output.folder = out.string();
    dialog.params->output.filename = "*";
    dialog.params->show_folder_after_batch = true;
    std::vector<std::string> asked, shown;
    dialog.ask = [&asked](const std::string& text, UINT) {
        asked.push_back(text);
        return std::intptr_t(IDOK);
    };
    dialog.showFolder = [&shown](const std::string& folder) { shown.push_back(folder); };
    bool started = false;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        if (modal == dialog.m_hWnd && !std::exchange(started, true)) {
            dialog.inputList.AddFiles(photos);
            dialog.OnStartBatch();
            dialog.EndDialog(IDCANCEL);
            return;
        }
        if (dynamic_cast<CMultiTaskProgressDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal)) &&
            platform::SessionEnding())
            processor.progressAfterEnd.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    dialog.RunModal(nullptr);
    platform::appkit::SetModalIdleHook({});

    std::string written;
    std::error_code error;
    for (fs::directory_iterator it(out, error), end; !error && it != end; it.increment(error))
        written += (written.empty() ? "" : " ") + it->path().filename().string();
    // Whole: every pixel of its 16 x 8 decodes.
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels(16 * 8 * 4);
    const auto decoder = testsupport::DecodePhoto(out / "a.jpg", platform::codecs::Container::Jpeg);
    const bool whole = decoder && decoder->GetSize(width, height) >= 0 && width == 16 && height == 8 &&
                       decoder->CopyPixels(nullptr, 16 * 4, static_cast<std::uint32_t>(pixels.size()),
                                           pixels.data()) >= 0;
    std::ostringstream answer;
    answer << "started " << (started ? "yes" : "no") << ", ended " << platform::SessionEndCode() << ", written "
           << written << (whole ? " (whole)" : " (damaged)") << ", processed " << processor.processed.load()
           << ", progress after the end " << (processor.progressAfterEnd.load() ? "yes" : "no") << ", asked "
           << asked.size() << ", folders shown " << shown.size();
    SetBatchFeatures(0);
    return answer.str();
}

TEST(OtherProcess, RunsTheRoleItIsGiven)
{
    const char* role = std::getenv("MORVANE_CHILD_ROLE");
    const char* answerPath = std::getenv("MORVANE_CHILD_ANSWER");
    const char* base = std::getenv("MORVANE_CHILD_DIR");
    const char* args = std::getenv("MORVANE_CHILD_ARGS");
    if (!role || !answerPath || !base || !args)
        return; // a run of its own: nothing to do
    std::string how = args;
    if (!how.empty() && how.back() == '\x1f')
        how.pop_back();
    const std::string answer = std::string(role) == "batch-end" ? BatchEnd(base, how) : "unknown role";
    std::ofstream(answerPath, std::ios::binary) << answer;
}

class BatchSessionEnd : public AppRun {};

TEST_F(BatchSessionEnd, ASignalStopsTheRunAfterThePhotoBeingWrittenAndShowsNoFolder)
{
    for (const int signal : {SIGTERM, SIGHUP})
        EXPECT_EQ(RunInOtherProcess("batch-end", {signal == SIGTERM ? "SIGTERM" : "SIGHUP"}),
                  "started yes, ended " + std::to_string(128 + signal) +
                      ", written a.jpg (whole), processed 1, progress after the end yes, asked 0, folders shown 0")
            << signal;
}

} // namespace
