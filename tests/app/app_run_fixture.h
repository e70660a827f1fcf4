// The application object started headless in a temporary data and program folder (with the
// English texts the build installs), a temporary user profile and ipc folder, with a least
// main window that records what it is sent and hands its menu commands to the application,
// as the program's main window does, and the message box recorded.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/morvane_app.h"
#include "platform/appkit/wnd.h"
#include "platform/registry/registry.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace apprun {

namespace fs = std::filesystem;

// The ending signal of that name (SIGTERM, SIGHUP, SIGINT), 0 for any other name.
inline int EndSignalNamed(const std::string& name)
{
    return name == "SIGTERM" ? SIGTERM : name == "SIGHUP" ? SIGHUP : name == "SIGINT" ? SIGINT : 0;
}

// Waits for the state with the limit of the window tests' waits; true once it holds.
inline bool WaitFor(const std::function<bool()>& holds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RecordingMainWindow : public platform::appkit::CWnd, public IMainWindow {
public:
    platform::appkit::CWnd* GetWnd() override { return this; }
    bool CreateMainWnd(const RECT& rect, const std::string& title, HWND owner) override
    {
        return platform::appkit::RegisterWndClass("PanelHost", 0, IDC_ARROW) &&
               CreateEx(0, "PanelHost", title, WS_OVERLAPPEDWINDOW, rect, owner, 0);
    }
    void SetEmpty(bool) override {}
    void UpdateButtons() override {}
    void FitThumbsToFaceCount() override {}
    int GetDisplayLayout() override { return 0; }
    void SetDisplayLayout(int) override {}
    bool HasZoomableView() override { return false; }
    void SetViewZoom(int) override {}
    void ZoomViewStep(bool) override {}
    CVCTRL::CImageWnd* GetAfterView() override { return nullptr; }
    CVCTRL::CImageWnd* GetBeforeView() override { return nullptr; }
    bool SetImages(CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*, const CImageDataInfo*) override
    {
        return false;
    }
    void ClearImages() override {}
    void SetPreviewFunction(CVCTRL::ImageWndPreviewFunc) override {}
    ~RecordingMainWindow() override { DestroyWindow(); }

    // Messages of the program's own range and commands, in order.
    inline static std::vector<UINT> received;
    // What the window does when it is to open the first file named (the program's opens it).
    inline static std::function<void()> onOpenFirstFile;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == WM_APP_OPEN_FIRST_FILE)
            received.push_back(message);
        if (message == WM_APP_OPEN_FIRST_FILE && onOpenFirstFile)
            onOpenFirstFile();
        if (message == WM_COMMAND && LOWORD(wParam) >= 100 && lParam == 0)
            if (CMVMorvaneApp* app = GetMorvaneApp())
                app->OnAppCommand(LOWORD(wParam));
        if (message == WM_CLOSE) {
            platform::PostQuitMessage(0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TestApp : public CMVMorvaneApp {
public:
    bool InitLibraries() override { return true; }
    int ShowMessage(const std::string& text, UINT) override
    {
        messages.push_back(text);
        return CVCTRL::kIdOk;
    }
    std::vector<std::string> messages;
};

class AppRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        savedFolder = fs::current_path();
        fs::create_directories(programFolder());
        fs::copy(platform::ProgramFolder() / "dict", programFolder() / "dict", fs::copy_options::recursive);
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, dir / "profile");
        CMVMorvaneApp::SetMainWindowFactory([](bool) { return std::make_unique<RecordingMainWindow>(); });
        RecordingMainWindow::received.clear();
    }
    void TearDown() override
    {
        CMVMorvaneApp::SetMainWindowFactory({});
        RecordingMainWindow::onOpenFirstFile = {};
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        platform::DispatchPendingMessages();
        fs::current_path(savedFolder);
    }
    fs::path programFolder() const { return dir / "program"; }
    fs::path dataFolder() const { return dir / "data"; }
    std::unique_ptr<TestApp> MakeApp()
    {
        auto app = std::make_unique<TestApp>();
        app->SetProgramFolder(programFolder());
        return app;
    }
    static void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Runs a role of OtherProcess.RunsTheRoleItIsGiven (other_process_child.cpp) in a fresh
    // copy of this test program (never a fork of this process, whose other threads may hold
    // locks), serving this thread's windows until it ends; answers what the role wrote. The
    // role reaches the child in an environment of its own: this process's environment is
    // never written, since the program's threads read it at any time.
    std::string RunInOtherProcess(const std::string& role, const std::vector<std::string>& arguments)
    {
        const fs::path answer = AnswerPath(role);
        fs::remove(answer);
        std::string joined;
        for (const std::string& argument : arguments)
            joined += argument + '\x1f';
        std::vector<std::string> environment =
            ChildEnvironment({{"MORVANE_CHILD_ROLE", role},
                              {"MORVANE_CHILD_ARGS", joined},
                              {"MORVANE_CHILD_DIR", dir.path().string()},
                              {"MORVANE_CHILD_ANSWER", answer.string()}});
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=OtherProcess.RunsTheRoleItIsGiven";
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t child = 0;
        if (atSpawn)
            atSpawn();
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return "not started";
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            platform::DispatchPendingMessages();
            poll(nullptr, 0, 5);
        }
        otherProcessStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(answer, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Called just before the other process is started (the fixture's own test looks at the
    // environment then).
    std::function<void()> atSpawn;
    // The exit status of the last other process (-1: it did not end normally).
    int otherProcessStatus = -1;
    // Where the role's answer is written, once it has ended its work.
    fs::path AnswerPath(const std::string& role) const { return dir / ("answer-" + role); }
    // This process's environment with the given variables set (in place of any of that name).
    static std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set)
    {
        std::vector<std::string> out;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (std::none_of(set.begin(), set.end(), [&](const auto& variable) { return variable.first == name; }))
                out.push_back(text);
        }
        for (const auto& [name, value] : set)
            out.push_back(name + "=" + value);
        return out;
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    fs::path savedFolder;
};

} // namespace apprun
