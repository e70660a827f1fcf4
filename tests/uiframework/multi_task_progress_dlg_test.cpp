// The multi-task progress dialog driven headless: a worker thread reports through the
// dialog's operations while the test moves the timers' clock and reads the controls back.
#include "uiframework/multi_task_progress_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <deque>
#include <functional>
#include <string>

#include "foundation/dictionary.h"
#include "platform/appkit/tooltip.h"
#include "platform/shell/taskbar.h"
#include "platform/system/clock.h"
#include "platform/thread/thread.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "uiframework/group_box.h"
#include "uiframework/ui_metrics.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using platform::appkit::CWnd;

using windowtest::g_now;

// The worker's part of a test: what it reports, then it waits to be let go (or, with
// untilStop, reports on until the dialog asks it to stop).
struct Work {
    std::function<void(CMultiTaskProgressDlg&)> report;
    bool untilStop = false;
    win32_signal reported;
    win32_signal release;
    std::atomic<int> reports{0};
};

std::uint32_t Worker(MULTITASK_WORKER_PARAM* param)
{
    auto* work = static_cast<Work*>(param->data);
    CMultiTaskProgressDlg& dialog = *param->dialog;
    if (work->report)
        work->report(dialog);
    work->reported.set();
    if (work->untilStop) {
        while (!dialog.IsStopRequested()) {
            dialog.SetStepProgress(work->reports++ % 100, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        work->release.wait(-1);
    }
    return 0;
}

// A step of the test inside the modal loop; true moves on to the next.
using Step = std::function<bool(CMultiTaskProgressDlg&)>;

class MultiTaskProgress : public windowtest::ClockedWindowTest {
protected:
    void SetUp() override
    {
        ClockedWindowTest::SetUp();
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_STOP"] = "Stop";
        texts["IDS_RETRY"] = "Retry";
        texts["IDS_CLOSE"] = "Close";
        texts["IDS_PROGRESS"] = "Progress";
        platform::ResetTaskbarProgressForTesting();
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        ClockedWindowTest::TearDown();
    }
    // Runs the dialog; each idle turn runs the current step, and once the steps are done
    // the clock moves a timer period each turn until the dialog ends (-99 if it never does).
    static std::intptr_t Run(CMultiTaskProgressDlg& dialog, Work& work, std::deque<Step> steps)
    {
        int idle = 0;
        platform::appkit::SetModalIdleHook([&](HWND) {
            if (++idle > 20000) {
                work.release.set();
                dialog.EndDialog(-99);
                return;
            }
            if (!steps.empty()) {
                if (steps.front()(dialog))
                    steps.pop_front();
                return;
            }
            g_now += CMultiTaskProgressDlg::kTimerMilliseconds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        const std::intptr_t result = dialog.Run("Copying photos", &Worker, &work);
        platform::appkit::SetModalIdleHook({});
        work.release.set();
        return result;
    }
    static Step WaitReported(Work& work)
    {
        return [&work](CMultiTaskProgressDlg&) { return work.reported.wait(1) == 0; };
    }
    static Step Tick(int milliseconds = CMultiTaskProgressDlg::kTimerMilliseconds)
    {
        return [milliseconds](CMultiTaskProgressDlg&) {
            g_now += milliseconds;
            return true;
        };
    }
    static Step Check(std::function<void(CMultiTaskProgressDlg&)> check)
    {
        return [check](CMultiTaskProgressDlg& dialog) {
            check(dialog);
            return true;
        };
    }
    static Step Release(Work& work)
    {
        return [&work](CMultiTaskProgressDlg&) {
            work.release.set();
            return true;
        };
    }
    static RECT ClientRect(CWnd& dialog, CWnd& control)
    {
        RECT r;
        platform::GetWindowRect(control.m_hWnd, r);
        POINT at{r.left, r.top};
        platform::ScreenToClient(dialog.m_hWnd, at);
        return {at.x, at.y, at.x + r.right - r.left, at.y + r.bottom - r.top};
    }
};

struct CounterCase {
    const char* name;
    bool twoBars;
    std::function<void(CMultiTaskProgressDlg&)> report;
    std::string counter;
    std::int32_t stepTotal, stepPos; // the step bar: upper with two bars, else lower
    std::int32_t taskCount = 0, task = 0; // the lower bar with two bars
};

void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.name; }

class MultiTaskCounters : public MultiTaskProgress, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(MultiTaskCounters, TheControlsShowTheReportAfterTheNextTick)
{
    const CounterCase& c = GetParam();
    CMultiTaskProgressDlg dialog(c.twoBars, false, false, nullptr);
    Work work;
    work.report = c.report;
    const std::intptr_t result = Run(dialog, work, {WaitReported(work), Check([](CMultiTaskProgressDlg& d) {
        EXPECT_EQ(d.updatePasses, 0); // nothing shown before the timer
    }), Tick(), Check([&](CMultiTaskProgressDlg& d) {
        EXPECT_EQ(d.counterLabel.GetWindowText(), c.counter);
        EXPECT_EQ(d.statusLabel.GetWindowText(), "photo.jpg");
        platform::appkit::CProgressCtrl& stepBar = c.twoBars ? d.upperBar : d.lowerBar;
        std::int32_t low = -1, high = -1;
        stepBar.GetRange(low, high);
        EXPECT_EQ(high, c.stepTotal);
        EXPECT_EQ(stepBar.GetPos(), c.stepPos);
        if (c.twoBars) {
            d.lowerBar.GetRange(low, high);
            EXPECT_EQ(high, c.taskCount);
            EXPECT_EQ(d.lowerBar.GetPos(), c.task);
        } else {
            // The counter is fitted against the right edge, the status line ends a margin before it.
            const UI_METRICS* m = d.context.metrics;
            const RECT counter = ClientRect(d, d.counterLabel), status = ClientRect(d, d.statusLabel);
            EXPECT_EQ(counter.right, 25 * m->controlHeight - m->dialogMargin);
            EXPECT_LT(counter.right - counter.left, 10 * m->controlHeight);
            EXPECT_EQ(status.right, counter.left - m->dialogMargin);
        }
        const platform::TaskbarProgress taskbar = platform::LastTaskbarProgressForTesting();
        EXPECT_EQ(taskbar.state, platform::TaskbarProgressState::Normal);
        EXPECT_EQ(taskbar.range, static_cast<std::uint64_t>(c.twoBars ? c.taskCount : c.stepTotal));
    }), Release(work)});
    EXPECT_EQ(result, CMultiTaskProgressDlg::kClosedByItself);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiTaskCounters,
    ::testing::Values(
        CounterCase{"TaskBeyondTheCountShowsTheLast", true,
                    [](CMultiTaskProgressDlg& d) { d.BeginTask(5, 3, 0, "photo.jpg"); }, "Progress: 3/3", 1000, 0, 3, 3},
        CounterCase{"TaskZeroShowsTheFirst", true, [](CMultiTaskProgressDlg& d) { d.BeginTask(0, 4, 2, "photo.jpg"); },
                    "Progress: 1/4", 2000, 0, 4, 1},
        CounterCase{"StepsAndThePositionInTheStep", true,
                    [](CMultiTaskProgressDlg& d) {
                        d.BeginTask(2, 4, 4, "photo.jpg");
                        d.NextStep();
                        d.SetStepProgress(1, 2);
                    },
                    "Progress: 2/4", 4000, 1500, 4, 2},
        CounterCase{"StepsNeverPassTheirCount", true,
                    [](CMultiTaskProgressDlg& d) {
                        d.BeginTask(1, 1, 2, "photo.jpg");
                        for (int i = 0; i < 5; ++i)
                            d.NextStep();
                        d.SetStepProgress(5, 5);
                    },
                    "Progress: 1/1", 2000, 2000, 1, 1},
        CounterCase{"PositionBeyondTheRangeShowsTheRange", false,
                    [](CMultiTaskProgressDlg& d) { d.SetProgress(150, 100, "photo.jpg"); }, "(100/100)", 1000, 1000, 0, 0},
        CounterCase{"RangeZeroCountsAsOne", false, [](CMultiTaskProgressDlg& d) { d.SetProgress(5, 0, "photo.jpg"); },
                    "(1/1)", 1000, 1000, 0, 0},
        CounterCase{"HalfAThousandthRoundsToEvenDown", false,
                    [](CMultiTaskProgressDlg& d) { d.SetProgress(1, 2000, "photo.jpg"); }, "(1/2000)", 1000, 0, 0, 0},
        CounterCase{"HalfAThousandthRoundsToEvenUp", false,
                    [](CMultiTaskProgressDlg& d) { d.SetProgress(3, 2000, "photo.jpg"); }, "(3/2000)", 1000, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    bool twoBars, errorList, retryAllowed;
    int errors;
    int press; // 0: nothing, else the button pressed once the work ended
    std::intptr_t result;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class MultiTaskEnd : public MultiTaskProgress, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MultiTaskEnd, TheDialogClosesByItselfUnlessErrorsAreLeftToRead)
{
    const EndCase& c = GetParam();
    CMultiTaskProgressDlg dialog(c.twoBars, c.errorList, c.retryAllowed, nullptr);
    Work work;
    work.report = [&](CMultiTaskProgressDlg& d) {
        d.BeginTask(1, 2, 1, "photo.jpg");
        for (int i = 0; i < c.errors; ++i)
            d.AddError("photo" + std::to_string(i) + ".jpg: the file could not be read.");
    };
    std::deque<Step> steps{WaitReported(work), Release(work)};
    if (c.press) {
        // Ticks until the work is seen to have ended, then a look and the press.
        steps.push_back([](CMultiTaskProgressDlg& d) {
            g_now += CMultiTaskProgressDlg::kTimerMilliseconds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return d.stopButton.GetWindowText() == "Close";
        });
        steps.push_back(Check([&](CMultiTaskProgressDlg& d) {
            EXPECT_TRUE(platform::IsWindowEnabled(d.stopButton.m_hWnd));
            EXPECT_EQ(platform::IsWindowVisible(d.retryButton.m_hWnd), c.retryAllowed);
            ASSERT_EQ(d.errorListCtrl.GetItemCount(), c.errors);
            EXPECT_EQ(d.errorListCtrl.GetItemText(0, 0), "photo0.jpg: the file could not be read.");
            EXPECT_EQ(platform::LastTaskbarProgressForTesting().state, platform::TaskbarProgressState::Error);
            const HWND button = c.press == CMultiTaskProgressDlg::kRetryId ? d.retryButton.m_hWnd : d.stopButton.m_hWnd;
            platform::SendMessage(button, BM_CLICK, 0, 0);
        }));
    }
    EXPECT_EQ(Run(dialog, work, steps), c.result);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().state, platform::TaskbarProgressState::NoProgress);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().connections, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiTaskEnd,
    ::testing::Values(EndCase{"OneBar", false, false, false, 0, 0, 1},
                      EndCase{"TwoBarsAndAnEmptyErrorList", true, true, true, 0, 0, 1},
                      EndCase{"OneBarWithErrorsStillClosesByItself", false, true, true, 2, 0, 1},
                      EndCase{"ErrorsKeepItOpenForRetry", true, true, true, 2, CMultiTaskProgressDlg::kRetryId, 4},
                      EndCase{"ErrorsKeepItOpenForClose", true, true, false, 1, CMultiTaskProgressDlg::kStopId, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A row cut at the list's end is read whole in the tip of the row the pointer rests on; the
// tip follows the pointer from row to row.
TEST_F(MultiTaskProgress, AnErrorRowsTipTellsTheRowsWholeText)
{
    CMultiTaskProgressDlg dialog(true, true, false, nullptr);
    Work work;
    const std::string cut = "the photo at the end of a long path.png: The file cannot be read. \u2014 /photos" +
                            std::string(60, 'x') + "/the photo at the end of a long path.png";
    work.report = [&](CMultiTaskProgressDlg& d) {
        d.BeginTask(1, 2, 1, "photo.jpg");
        d.AddError("a.jpg: The file cannot be read. \u2014 /photos/a.jpg");
        d.AddError(cut);
    };
    std::int64_t pointerTime = 0;
    const auto restOnRow = [&](int row) {
        return [&, row](CMultiTaskProgressDlg& d) {
            RECT rect{};
            EXPECT_TRUE(d.errorListCtrl.GetRowRect(row, rect));
            POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            platform::ClientToScreen(d.errorListCtrl.m_hWnd, at);
            platform::InputPointer(platform::PointerButton::None, false, at, pointerTime += 10);
            return true;
        };
    };
    // Waits, the clock moving on, until the tip shows the text.
    const auto tipShows = [&](const std::string& text) {
        return [&, text](CMultiTaskProgressDlg& d) {
            g_now += platform::appkit::CToolTipCtrl::kWatchMilliseconds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return d.toolTip.GetShownText() == text;
        };
    };
    std::deque<Step> steps{WaitReported(work), Tick(), Check([&](CMultiTaskProgressDlg& d) {
                               ASSERT_EQ(d.errorListCtrl.GetItemCount(), 2);
                               EXPECT_EQ(d.toolTip.GetShownText(), "");
                           }),
                           Release(work), restOnRow(1), tipShows(cut), restOnRow(0),
                           tipShows("a.jpg: The file cannot be read. \u2014 /photos/a.jpg"), Check([](CMultiTaskProgressDlg& d) {
                               d.EndDialog(CMultiTaskProgressDlg::kClosed);
                           })};
    EXPECT_EQ(Run(dialog, work, steps), CMultiTaskProgressDlg::kClosed);
}

TEST_F(MultiTaskProgress, StopAsksTheWorkerToEndAndTheDialogClosesWhenItHas)
{
    CMultiTaskProgressDlg dialog(true, true, true, nullptr);
    Work work;
    work.untilStop = true;
    const std::intptr_t result = Run(dialog, work, {WaitReported(work), Tick(), Check([](CMultiTaskProgressDlg& d) {
        EXPECT_FALSE(d.IsStopRequested());
        platform::SendMessage(d.stopButton.m_hWnd, BM_CLICK, 0, 0);
        EXPECT_TRUE(d.IsStopRequested());
        EXPECT_FALSE(platform::IsWindowEnabled(d.stopButton.m_hWnd));
        EXPECT_TRUE(platform::IsWindow(d.m_hWnd)); // open until the worker is seen to end
    })});
    EXPECT_EQ(result, CMultiTaskProgressDlg::kClosedByItself);
}

TEST_F(MultiTaskProgress, TheControlsChangeAtMostTwentyTimesASecondHoweverOftenTheWorkerReports)
{
    CMultiTaskProgressDlg dialog(false, false, false, nullptr);
    Work work;
    work.untilStop = true;
    work.report = [](CMultiTaskProgressDlg& d) {
        for (int i = 0; i < 10000; ++i)
            d.SetProgress(i % 100, 100, "photo.jpg");
    };
    std::deque<Step> steps{WaitReported(work)};
    for (int i = 0; i < 100; ++i) // one second in steps of 10 ms
        steps.push_back(Tick(10));
    steps.push_back(Check([](CMultiTaskProgressDlg& d) {
        EXPECT_GT(d.updatePasses, 0);
        EXPECT_LE(d.updatePasses, 20);
        d.OnCancel();
    }));
    EXPECT_EQ(Run(dialog, work, steps), CMultiTaskProgressDlg::kClosedByItself);
}

struct LayoutCase {
    bool twoBars, errorList;
    unsigned dpi;
};

TEST_F(MultiTaskProgress, TheLayoutFollowsTheMetricsOfTheDialogsMonitor)
{
    const LayoutCase cases[] = {{false, false, 96}, {true, false, 96}, {false, true, 96}, {true, true, 96},
                                {true, true, 144}, {false, false, 144}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.twoBars) + " " + std::to_string(c.errorList) + " " + std::to_string(c.dpi));
        platform::SetMonitors({{"ONLY", {0, 0, 1600, 1000}, {0, 0, 1600, 960}, true, c.dpi, ""}});
        CMultiTaskProgressDlg dialog(c.twoBars, c.errorList, true, nullptr);
        Work work;
        Run(dialog, work, {WaitReported(work), Check([&](CMultiTaskProgressDlg& d) {
            const UI_METRICS* m = d.context.metrics;
            ASSERT_EQ(m->dpiX, c.dpi);
            const int h = m->controlHeight, margin = m->dialogMargin;
            RECT client;
            platform::GetClientRect(d.m_hWnd, client);
            EXPECT_EQ(client.right, 25 * h);
            const int rows = (c.twoBars ? 4 * margin + 5 * h : 3 * (h + margin)) + (c.errorList ? margin + 5 * h : 0);
            EXPECT_EQ(client.bottom, rows);
            const RECT stop = ClientRect(d, d.stopButton);
            EXPECT_EQ(stop, (RECT{25 * h - margin - m->wideButtonWidth, rows - margin - h, 25 * h - margin, rows - margin}));
            const RECT bar = ClientRect(d, d.lowerBar);
            EXPECT_EQ(bar, (RECT{margin, c.twoBars ? 3 * h + 2 * margin : h + margin, 25 * h - margin,
                                 c.twoBars ? 4 * h + 2 * margin : 2 * h + margin}));
            if (c.errorList) {
                const RECT list = ClientRect(d, d.errorListCtrl);
                EXPECT_EQ(list.top, c.twoBars ? 3 * margin + 4 * h : 2 * margin + 2 * h);
                EXPECT_EQ(list.bottom - list.top, 5 * h);
                const RECT retry = ClientRect(d, d.retryButton);
                EXPECT_EQ(retry.right, stop.left - m->gap);
                EXPECT_FALSE(platform::IsWindowVisible(d.retryButton.m_hWnd));
            }
        }), Release(work)});
    }
}

TEST_F(MultiTaskProgress, AWorkerThreadThatCannotStartEndsTheRunWithMinusOne)
{
    CMultiTaskProgressDlg dialog(true, true, true, nullptr);
    Work work;
    platform::FailThreadCreationsForTesting(1);
    EXPECT_EQ(Run(dialog, work, {}), -1);
    platform::FailThreadCreationsForTesting(0);
    EXPECT_FALSE(work.reported.isSet());
    EXPECT_EQ(dialog.m_hWnd, 0u);
}

TEST_F(MultiTaskProgress, AGroupBoxErasesWithTheButtonFace)
{
    CBaseWnd parent;
    ASSERT_TRUE(parent.CreateWnd(WS_VISIBLE, {10, 10, 310, 210}, "dialog", 0, 0));
    CGroupBox box;
    ASSERT_TRUE(box.Create("Output", {10, 10, 200, 120}, &parent, 1010));
    EXPECT_EQ(box.GetStyle() & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_TRUE(platform::IsWindowVisible(box.m_hWnd));
    EXPECT_EQ(box.SendMessage(WM_ERASEBKGND), 1);
    const std::uint32_t face = platform::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(Pixel(parent.m_hWnd, 100, 100) & 0xFFFFFF,
              ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF));
}

} // namespace
