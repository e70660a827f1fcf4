// The program as the benchmarks that run it whole make it: headless, its application (every
// question answered as the benchmark chose) and main window started in a temporary folder of
// their own, which goes again with them; its window thread's messages run until it settles.
// The benchmarks that include it define MORVANE_SOURCE_ROOT.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/makeover.h"
#include "app/morvane_app.h"
#include "bench/quiet_app.h"
#include "mainwindow/main_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"

class HeadlessProgram {
public:
    // `name` goes into the temporary folder's name; `problem` says what failed, if anything.
    HeadlessProgram(const char* name, int answer)
    {
        std::string pattern = std::string("/tmp/morvane-") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            problem = "no temporary folder";
            return;
        }
        folder = pattern;
        setenv("MORVANE_DATA_DIR", (folder / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, folder / "profile");
        CMVMorvaneApp::SetMainWindowFactory([](bool normalRun) { return std::make_unique<CMainWnd>(normalRun); });
        app = std::make_unique<QuietApp>(answer);
        if (!app->InitInstance()) {
            problem = "start-up failed: " + app->problem;
            return;
        }
        platform::appkit::PumpPendingMessages();
        window = dynamic_cast<CMainWnd*>(app->GetMainWindow());
        if (!window)
            problem = "no main window";
    }

    virtual ~HeadlessProgram()
    {
        if (app) {
            app->ExitInstance();
            app.reset();
            platform::appkit::PumpPendingMessages();
        }
        CMVMorvaneApp::SetMainWindowFactory({});
        platform::SetRegistryFolder(platform::RegistryRoot::CurrentUser, {});
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    // A photo of the shared fixtures.
    static std::filesystem::path FixturePhoto(const char* file)
    {
        const char* source = std::getenv("MORVANE_SOURCE_DIR");
        const std::filesystem::path root = source != nullptr ? source : MORVANE_SOURCE_ROOT;
        return root / ".." / "shared" / "fixtures" / "photos" / file;
    }

    // Takes and dispatches the window thread's messages until none is ready, as the message
    // loop does; how many ran.
    int Pump()
    {
        int count = 0;
        platform::Message m;
        while (platform::PeekMessage(m, 0, 0, 0, PM_NOREMOVE) && m.message != platform::kQuitMessage) {
            if (!platform::PeekMessage(m, 0, 0, 0, PM_REMOVE))
                break;
            ++count;
            Dispatched(m);
            if (!platform::appkit::PreTranslateInput(m))
                platform::DispatchMessage(m);
        }
        return count;
    }

    // Runs the window thread's messages until none came for `quiet` (timers and deferred
    // previews included).
    void Settle(std::chrono::milliseconds quiet)
    {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        while (Clock::now() - last < quiet) {
            if (Pump() > 0)
                last = Clock::now();
            else
                platform::WaitForMessage(10);
        }
    }

    // A typical make-over record: smoothing and detail work on the skin, lips and eyes.
    static MAKEOVER_VALUES TypicalMakeover()
    {
        MAKEOVER_VALUES values;
        values.Reset();
        values.smoothing = 50;
        values.pores = 30;
        values.wrinkles = 30;
        values.shine = 20;
        values.redness = 20;
        values.eye_bag = 40;
        values.dark_circles = 30;
        values.texture_amount = 30;
        values.eye_sharpen_l = values.eye_sharpen_r = 30;
        values.whites_l = values.whites_r = 30;
        values.teeth_whiten = 40;
        values.lip_saturation = 20;
        return values;
    }

    std::filesystem::path folder;
    std::unique_ptr<QuietApp> app;
    CMainWnd* window = nullptr;
    std::string problem;

protected:
    // Each message just before it is dispatched.
    virtual void Dispatched(const platform::Message&) {}
};
