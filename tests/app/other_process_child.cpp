// The other process of the two-process tests (AppRun::RunInOtherProcess starts this program
// again with only this test and the role in its environment): a second start of the program,
// a raw hand-over message, a cancel posted by a stranger, a running instance that loses its
// display, or an echo of what it was given. Without a role it does nothing.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include "app_run_fixture.h"
#include "imagefile/photo_reader.h"
#include "platform/appkit/dialog.h"
#include "platform/ipc/message_endpoint.h"
#include "platform/ipc/named_mutex.h"
#include "platform/ipc/shared_block.h"
#include "platform/system/code_pages.h"
#include "platform/window/session_signals.h"
#include "platform/window/session_watchdog.h"

namespace {

using namespace apprun;

std::vector<std::string> Arguments()
{
    std::vector<std::string> out;
    std::stringstream in(std::getenv("MORVANE_CHILD_ARGS") ? std::getenv("MORVANE_CHILD_ARGS") : "");
    for (std::string item; std::getline(in, item, '\x1f');)
        out.push_back(item);
    return out;
}

// A second start from `folder`: its command line is given to it by `setUp`.
std::string SecondStart(const fs::path& base, const std::string& folder, const std::function<void(TestApp&)>& setUp)
{
    if (!platform::UseHeadlessBackend())
        return "no backend";
    platform::SetMonitors({});
    platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, base / "profile");
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<RecordingMainWindow>(); });
    fs::current_path(folder);
    auto second = std::make_unique<TestApp>();
    second->SetProgramFolder(base / "program");
    setUp(*second);
    const bool ran = second->InitInstance();
    const std::string answer = ran ? "ran" : second->messages.empty() ? "quiet" : second->messages[0];
    // A start that handed over ended in order: anything but 0 says "failed" to a script.
    const int status = second->ExitInstance() & 0xFF;
    return answer == "quiet" && status != 0 ? answer + ", exit status " + std::to_string(status) : answer;
}

// Hands over a path in a block whose message claims `extra` bytes more than the block holds.
std::string RawSend(const std::string& window, std::int64_t extra)
{
    const std::u16string line = platform::Utf8ToUtf16("/photos/x.jpg");
    platform::SharedBlock block;
    const int index = block.CreateNumbered(window, 2 * line.size() + 4);
    if (!index)
        return "no block";
    block.data()[0] = 'x';
    platform::WriteUtf16Text(block.data() + 2, line);
    const auto answer = platform::SendEndpointMessage(
        window, {WM_USER + 2, index, static_cast<std::int64_t>(block.size()) + extra});
    return answer ? std::string(1, static_cast<char>(block.data()[0])) : std::string("no answer");
}

// A running instance whose session ends from outside while its about box waits for an
// answer, by the way named ("display": its display goes away; "SIGTERM", "SIGHUP", "SIGINT":
// that signal reaches the process): its loop's exit code, the boxes shown, and what is left
// of it once the loop ended. Then a dialog started after the end: how often it waited for an
// answer, and its result. (An end cannot be undone in a process, hence a process of its own.)
std::string SessionEnd(const fs::path& base, const std::string& how)
{
    const int signal = EndSignalNamed(how);
    if (how != "display" && signal == 0)
        return "no such end";
    if (signal != 0 && !platform::EndSessionOnSignals())
        return "no signal handlers";
    if (!platform::UseHeadlessBackend())
        return "no backend";
    platform::SetMonitors({});
    platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, base / "profile");
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<RecordingMainWindow>(); });
    auto app = std::make_unique<TestApp>();
    app->SetProgramFolder(base / "program");
    if (!app->InitInstance())
        return "no start";
    const fs::path spill = app->m_tempFolder / "step-1.spill";
    std::ofstream(spill, std::ios::binary) << "pixels";
    int boxes = 0;
    CVCTRL::SetAboutDialogRunner([&boxes](HWND parent) {
        ++boxes;
        platform::appkit::CDialog box(1000, platform::appkit::CWnd::FromHandlePermanent(parent));
        box.DoModal();
    });
    bool ended = false;
    platform::appkit::SetModalIdleHook([&](HWND) {
        if (!std::exchange(ended, true)) {
            if (signal == 0)
                platform::MarkDisplayLost();
            else
                raise(signal);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the signal's end comes from its thread
    });
    platform::PostMessage(app->GetMainHwnd(), WM_COMMAND, 403, 0);
    const int code = app->Run();
    CVCTRL::SetAboutDialogRunner({});
    std::ostringstream out;
    out << "code " << code << ", boxes " << boxes << ", messages " << app->messages.size() << ", lock "
        << (platform::NamedMutex::Exists("MV Morvane") ? "held" : "free") << ", endpoint "
        << (platform::EndpointExists(app->GetMessageWindowName()) ? "open" : "gone") << ", spill "
        << (fs::exists(spill) ? "kept" : "gone") << ", settings "
        << (fs::exists(app->m_settingsPath) ? "saved" : "missing");

    platform::Message left;
    while (platform::PeekMessage(left, 0, 0, 0, PM_REMOVE)) {
    }
    int waits = 0;
    platform::appkit::SetModalIdleHook([&waits](HWND modal) {
        ++waits;
        platform::SendMessage(modal, WM_COMMAND, IDOK, 0);
    });
    platform::appkit::CDialog late(1000, nullptr);
    const std::intptr_t result = late.DoModal();
    platform::appkit::SetModalIdleHook({});
    out << "; late dialog: waits " << waits << ", result " << result;
    app.reset();
    return out.str();
}

// A save in progress when the session ends, the watchdog's grace made short: the process
// outlives that grace many times over while the save runs, then ends by the watchdog (status
// 4) once a grace has passed after it. The answer is written before that end.
std::string WatchdogDuringASave(const std::string& answerPath)
{
    constexpr auto kGrace = std::chrono::milliseconds(100);
    platform::SetSessionEndGraceForTesting(kGrace);
    {
        const platform::SaveInProgress saving;
        platform::EndSession(7, "a test ended the session");
        std::this_thread::sleep_for(20 * kGrace); // the stand-in for a long save
    }
    std::ofstream(answerPath, std::ios::binary) << "alive through the save";
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return "not ended after the save";
}

// The program on a retouched photo whose save the signal interrupts: the window thread raises
// it as the save's progress shows, and the save's work goes on only once that loop has taken
// the end's quit message (the marker posted behind it has come through).
class SlowSaveApp : public TestApp {
public:
    static constexpr UINT kMarker = WM_USER + 0x3A0; // a thread message nothing else posts
    explicit SlowSaveApp(int signal) : signal(signal) {}
    bool InitLibraries() override { return CMVMorvaneApp::InitLibraries(); }
    // Work thread.
    std::int32_t NextProgressStage() override
    {
        if (const int now = stage.load(); now == 1 || now == 2)
            WaitFor([this] { return stage.load() == 3; });
        return TestApp::NextProgressStage();
    }
    void ShowProgressAndWait() override
    {
        int armed = 1;
        if (stage.compare_exchange_strong(armed, 2)) {
            raise(signal);
            platform::Message quit;
            WaitFor([&] { return platform::PeekMessage(quit, platform::kQuitMessage, platform::kQuitMessage, false); });
            platform::PostThreadMessage(platform::CurrentThreadId(), kMarker, 0, 0);
        }
        TestApp::ShowProgressAndWait();
    }
    bool PreTranslateMessage(platform::Message& message) override
    {
        if (message.message == kMarker && message.window == 0) {
            stage.store(3);
            return true;
        }
        return TestApp::PreTranslateMessage(message);
    }
    const int signal;
    // 0 before the save, 1 the save asked for, 2 the signal raised, 3 its quit message taken.
    std::atomic<int> stage{0};
};

// A running instance that the signal named asks to end while Ctrl+S saves the retouched photo:
// its exit code, whether the save's work saw the end come, the photo as it is afterwards (as
// the save wrote it: its pixels read back), the temp folder's files, the settings.
std::string SignalDuringASave(const fs::path& base, const std::string& how, const std::string& photo)
{
    const int signal = EndSignalNamed(how);
    if (signal == 0)
        return "no such signal";
    if (!platform::EndSessionOnSignals())
        return "no signal handlers";
    if (!platform::UseHeadlessBackend())
        return "no backend";
    platform::SetMonitors({});
    platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, base / "profile");
    CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<RecordingMainWindow>(); });
    const fs::path portrait = base / "portrait.png";
    fs::copy_file(photo, portrait, fs::copy_options::overwrite_existing);
    const std::string before = ReadText(portrait);
    auto app = std::make_unique<SlowSaveApp>(signal);
    app->SetProgramFolder(base / "program");
    if (!app->InitInstance())
        return "no start";
    if (!app->OpenImage(portrait.string(), false) || app->m_faces.GetCount() != 1 || app->GoToStep(3) != 3)
        return "the photo's face was not found";
    app->m_makeover.values.smoothing = 80;
    app->PushHistory(0);
    // The photo's text chunks would be lost in a PNG: that question is answered beforehand too.
    app->m_dontAskOverwrite = 1;
    app->m_dontAskPngMetadataLoss = 1;
    app->stage.store(1);
    platform::PostMessage(app->GetMainHwnd(), WM_COMMAND, 102, 0);
    const int code = app->Run();
    CImageDataInfo saved;
    ImageFile::IMAGE_FILE_DATA data;
    const bool whole = ImageFile::LoadPhotoByKind(data, saved, portrait.string(), nullptr) == ImageFile::ERR_OK &&
                       saved.width == 512 && saved.height == 512;
    std::size_t left = 0;
    std::error_code error;
    for (fs::directory_iterator it(app->m_tempFolder, error), end; !error && it != end; it.increment(error))
        ++left;
    std::ostringstream out;
    out << "code " << code << ", end seen " << (app->stage.load() == 3 ? "yes" : "no") << ", photo "
        << (ReadText(portrait) == before ? "old" : whole ? "new" : "damaged") << ", temp files " << left
        << ", settings " << (fs::exists(app->m_settingsPath) ? "saved" : "missing");
    app.reset();
    return out.str();
}

TEST(OtherProcess, RunsTheRoleItIsGiven)
{
    const char* role = std::getenv("MORVANE_CHILD_ROLE");
    const char* answerPath = std::getenv("MORVANE_CHILD_ANSWER");
    const char* base = std::getenv("MORVANE_CHILD_DIR");
    if (!role || !answerPath || !base)
        return; // a run of its own: nothing to do
    const std::vector<std::string> args = Arguments();
    std::string answer = "unknown role";
    const std::string name = role;
    if (name == "second-start" && args.size() >= 1) {
        // The command line as one text.
        const std::string text = args.size() >= 2 ? args[1] : std::string();
        answer = SecondStart(base, args[0], [&](TestApp& app) { app.m_lpCmdLine = text; });
    } else if (name == "second-start-arguments" && args.size() >= 2) {
        // The arguments one by one, as the program gets them; how long to wait for an answer.
        const std::vector<std::string> arguments(args.begin() + 2, args.end());
        answer = SecondStart(base, args[0], [&](TestApp& app) {
            app.SetArguments(arguments);
            app.m_handOverTimeout = std::chrono::milliseconds(std::stoll(args[1]));
        });
    }
    else if (name == "raw-send" && args.size() == 2)
        answer = RawSend(args[0], std::stoll(args[1]));
    else if (name == "session-end" && args.size() == 1)
        answer = SessionEnd(base, args[0]);
    else if (name == "watchdog-save")
        answer = WatchdogDuringASave(answerPath);
    else if (name == "signal-save" && args.size() == 2)
        answer = SignalDuringASave(base, args[0], args[1]);
    else if (name == "echo") {
        // Its arguments, and the folders it inherited.
        answer.clear();
        for (const std::string& argument : args)
            answer += argument + "|";
        const char* data = std::getenv("MORVANE_DATA_DIR");
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        answer += std::string("data ") + (data ? data : "") + "|runtime " + (runtime ? runtime : "");
    } else if (name == "post-cancel" && args.size() == 1)
        answer = platform::PostEndpointMessage(args[0], {WM_USER + 4, 0, 0}) ? "posted" : "no";
    std::ofstream(answerPath, std::ios::binary) << answer;
}

} // namespace
