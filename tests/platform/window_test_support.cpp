#include "window_test_support.h"

#include <algorithm>

namespace windowtest {

Record& Record::Get()
{
    static Record record;
    return record;
}

void Record::Add(const Logged& entry)
{
    std::lock_guard<std::mutex> hold(mutex_);
    log_.push_back(entry);
}

std::vector<Logged> Record::All()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return log_;
}

std::vector<UINT> Record::Messages(HWND window, std::vector<UINT> skip)
{
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<UINT> out;
    for (const Logged& l : log_)
        if ((window == 0 || l.window == window) && std::find(skip.begin(), skip.end(), l.message) == skip.end())
            out.push_back(l.message);
    return out;
}

void Record::Clear()
{
    std::lock_guard<std::mutex> hold(mutex_);
    log_.clear();
}

void Record::SetHandler(HWND window, Handler handler)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (handler)
        handlers_[window] = std::move(handler);
    else
        handlers_.erase(window);
}

std::optional<LRESULT> Record::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = handlers_.find(window);
        if (it == handlers_.end())
            it = handlers_.find(0);
        if (it == handlers_.end())
            return std::nullopt;
        handler = it->second;
    }
    return handler(window, message, wParam, lParam);
}

void Record::Reset()
{
    std::lock_guard<std::mutex> hold(mutex_);
    log_.clear();
    handlers_.clear();
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record::Get().Add(Logged{window, message, wParam, lParam, platform::CurrentThreadId()});
    if (auto answer = Record::Get().Handle(window, message, wParam, lParam))
        return *answer;
    return platform::DefWindowProc(window, message, wParam, lParam);
}

void RegisterTestClasses()
{
    platform::RegisterClass(platform::WNDCLASS{CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, RecordingProcedure,
                                               platform::LoadCursor(IDC_ARROW), "TestWnd"});
    platform::RegisterClass(platform::WNDCLASS{0, RecordingProcedure, 0, "PlainWnd"});
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(platform::UseHeadlessBackend());
    oldClock_ = platform::SetClockForTesting([] { return now_.load(); });
    RegisterTestClasses();
    platform::SetMonitors({});
    Record::Get().Reset();
}

void WindowTest::TearDown()
{
    for (HWND w : made_)
        if (platform::IsWindow(w) && platform::GetWindowThreadId(w) == platform::CurrentThreadId())
            platform::DestroyWindow(w);
    platform::DispatchPendingMessages();
    Record::Get().Reset();
    platform::SetClockForTesting(oldClock_);
}

HWND WindowTest::Top(RECT rect, UINT style, const char* cls)
{
    HWND w = platform::CreateWindowEx(0, cls, "top", style, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, 0, 0);
    made_.push_back(w);
    return w;
}

HWND WindowTest::Child(HWND parent, RECT rect, UINT style, const char* cls)
{
    HWND w = platform::CreateWindowEx(0, cls, "child", style, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, parent, 7);
    made_.push_back(w);
    return w;
}

} // namespace windowtest
