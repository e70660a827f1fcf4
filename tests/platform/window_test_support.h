// Shared by the window tests: a window class whose procedure records every message (and
// lets a test answer some), a fixture on the headless display with a clock the test moves,
// and helpers to make windows and read the record.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "platform/window/backend.h"
#include "platform/window/headless.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace windowtest {

struct Logged {
    HWND window = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    platform::ThreadId thread = 0;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class Record {
public:
    static Record& Get();
    void Add(const Logged& entry);
    std::vector<Logged> All();
    // The message numbers one window received (0: every window), leaving out those given.
    std::vector<UINT> Messages(HWND window, std::vector<UINT> skip = {});
    void Clear();
    void SetHandler(HWND window, Handler handler);
    std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Reset();

private:
    std::mutex mutex_;
    std::vector<Logged> log_;
    std::map<HWND, Handler> handlers_;
};

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// "TestWnd" has CS_DBLCLKS and the arrow cursor; "PlainWnd" neither.
void RegisterTestClasses();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Top(RECT rect, UINT style = WS_VISIBLE, const char* cls = "TestWnd");
    HWND Child(HWND parent, RECT rect, UINT style = WS_CHILD | WS_VISIBLE, const char* cls = "TestWnd");
    void Advance(std::int64_t milliseconds) { now_ += milliseconds; }
    static std::int64_t Now() { return now_.load(); }

    std::vector<HWND> made_;
    inline static std::atomic<std::int64_t> now_{1000};
    platform::ClockSource oldClock_ = nullptr;
};

} // namespace windowtest
