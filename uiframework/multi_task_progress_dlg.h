// The multi-task progress dialog: a long operation runs on a worker thread of its own while
// this modal dialog shows its progress (a status line, a bar for the steps of the current
// task, optionally a second bar with a task counter, optionally a list of error messages),
// with Stop, which becomes Close once the work has ended, and optionally Retry. A row of the
// error list tells its whole text in a tip when the pointer rests on it, so a line the list
// cuts at its end can still be read.
//
// The worker never touches a window: it writes the progress fields, the queued error texts
// and reads the stop request through the operations below, each under the dialog's lock. A
// 50 ms timer copies the fields into the controls and onto the main window's taskbar button,
// so the controls change at most 20 times a second however often the worker reports. The
// dialog lives on the caller's stack; the worker must not touch it after it returned.
//
// The end of the session (platform::SessionEnding) counts as Stop: the worker ends at its next
// look at the stop request, and the dialog shows its progress until then (a batch's photo
// being written is let finish), and ends with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/locks.h"
#include "platform/appkit/list_view.h"
#include "platform/appkit/progress_bar.h"
#include "platform/thread/thread.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

class CMultiTaskProgressDlg;

// What the worker is handed: the dialog to report to and the caller's data.
struct MULTITASK_WORKER_PARAM {
    CMultiTaskProgressDlg* dialog = nullptr;
    void* data = nullptr;
};
using MULTITASK_WORKER = std::uint32_t (*)(MULTITASK_WORKER_PARAM* param);

class CMultiTaskProgressDlg : public CBaseDialog {
public:
    static constexpr int kStopId = IDCANCEL;
    static constexpr int kRetryId = 4;
    static constexpr std::uintptr_t kTimerId = 100;
    static constexpr UINT kTimerMilliseconds = 50;
    // The tips of the error list's rows: one tool per row place the list shows, from here on.
    static constexpr std::uintptr_t kErrorTipId = 1000;
    // Run's results besides -1 (the dialog or its worker thread could not be made).
    static constexpr int kClosedByItself = 1;
    static constexpr int kClosed = 2;
    static constexpr int kRetry = 4;

    CMultiTaskProgressDlg(bool twoBars, bool errorList, bool retryAllowed, platform::appkit::CWnd* parent);
    ~CMultiTaskProgressDlg() override;

    // Shows the dialog modally while the worker runs on its thread; the modal result.
    virtual std::intptr_t Run(const std::string& caption, MULTITASK_WORKER worker, void* data);

    // The worker's side; each takes the lock and lets it go before returning.
    // A new task: task kept inside 1 ... task count, at least one task and one step.
    void BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount, const std::string& text);
    // One task of one step at the position (kept inside 0 ... range; range at least 1).
    void SetProgress(std::int32_t position, std::int32_t range, const std::string& text);
    // The next step of the task (no further than the step count), at its start.
    void NextStep();
    // The position within the current step (kept inside 0 ... range; range at least 1).
    void SetStepProgress(std::int32_t position, std::int32_t range);
    void SetStatusText(const std::string& text);
    void AddError(const std::string& text);
    bool IsStopRequested();

    int OnInitDialog() override;
    void OnCancel() override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;

    // The client size the layout asks for with the options at the metrics.
    SIZE GetLayoutSize(const UI_METRICS* metrics) const;
    // The timer's work: the fields into the controls and the taskbar; then, once the worker
    // has ended, Close (and Retry), and the dialog's end unless errors are to be read.
    void UpdateFromWorker();
    // The step bar's position and total: thousandths of a step.
    static std::int32_t StepPosition(std::int32_t position, std::int32_t range, std::int32_t stepDone,
                                     std::int32_t stepCount);

    CStaticDef statusLabel, counterLabel;
    platform::appkit::CProgressCtrl upperBar, lowerBar;
    platform::appkit::CListCtrl errorListCtrl;
    CButtonDef retryButton, stopButton;
    bool twoBars;
    bool errorList;
    bool retryAllowed;
    std::string caption;
    platform::Thread workerThread;
    bool workerRunning = false;
    MULTITASK_WORKER worker = nullptr;
    MULTITASK_WORKER_PARAM workerParam;
    std::int32_t position = 0, range = 1;
    std::int32_t stepDone = 0, stepCount = 1;
    std::int32_t task = 1, taskCount = 1;
    std::string statusText;
    std::vector<std::string> pendingErrors;
    win32_lock lock;
    std::int32_t stopRequested = 0;
    // Timer passes that updated the controls.
    int updatePasses = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool StaysAtTheSessionEnd() const override { return workerRunning; }

private:
    void StopWorker();
    // A tool over each row place of the error list; the text is asked for when a tip shows.
    void PlaceErrorTips();
};

} // namespace CVCTRL
