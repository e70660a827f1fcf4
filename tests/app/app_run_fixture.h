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

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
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

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == WM_APP_OPEN_FIRST_FILE)
            received.push_back(message);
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
    // locks), serving this thread's windows until it ends; answers what the role wrote.
    std::string RunInOtherProcess(const std::string& role, const std::vector<std::string>& arguments)
    {
        const fs::path answer = dir / ("answer-" + role);
        fs::remove(answer);
        std::string joined;
        for (const std::string& argument : arguments)
            joined += argument + '\x1f';
        setenv("MORVANE_CHILD_ROLE", role.c_str(), 1);
        setenv("MORVANE_CHILD_ARGS", joined.c_str(), 1);
        setenv("MORVANE_CHILD_DIR", dir.path().c_str(), 1);
        setenv("MORVANE_CHILD_ANSWER", answer.c_str(), 1);
        std::string program = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=OtherProcess.RunsTheRoleItIsGiven";
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t child = 0;
        const int started = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
        for (const char* name : {"MORVANE_CHILD_ROLE", "MORVANE_CHILD_ARGS", "MORVANE_CHILD_DIR", "MORVANE_CHILD_ANSWER"})
            unsetenv(name);
        if (started != 0)
            return "not started";
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            platform::DispatchPendingMessages();
            poll(nullptr, 0, 5);
        }
        std::ifstream in(answer, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    fs::path savedFolder;
};

} // namespace apprun
