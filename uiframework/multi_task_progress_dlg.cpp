#include "uiframework/multi_task_progress_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/dictionary.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "uiframework/taskbar_progress.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

// A text set only when it changes, so an unchanged label is not drawn again.
void SetText(HWND window, const std::string& text)
{
    if (window && platform::GetWindowText(window) != text)
        platform::SetWindowText(window, text);
}

} // namespace

CMultiTaskProgressDlg::CMultiTaskProgressDlg(bool twoBars, bool errorList, bool retryAllowed, CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent),
      twoBars(twoBars),
      errorList(errorList),
      retryAllowed(retryAllowed)
{
}

CMultiTaskProgressDlg::~CMultiTaskProgressDlg()
{
    // The worker reports to this object: it must be gone before the object is.
    StopWorker();
}

void CMultiTaskProgressDlg::StopWorker()
{
    if (!workerThread.Started())
        return;
    {
        life_lock hold(lock);
        stopRequested = 1;
    }
    workerThread.Wait(-1);
    workerThread.Close();
    workerRunning = false;
}

std::intptr_t CMultiTaskProgressDlg::Run(const std::string& text, MULTITASK_WORKER function, void* data)
{
    caption = text;
    worker = function;
    workerParam.dialog = this;
    workerParam.data = data;
    {
        life_lock hold(lock);
        stopRequested = 0;
    }
    const std::intptr_t result = DoModal();
    // A dialog that could not be made may have started nothing; one that was made waited.
    StopWorker();
    return result;
}

void CMultiTaskProgressDlg::BeginTask(std::int32_t newTask, std::int32_t newTaskCount, std::int32_t newStepCount,
                                      const std::string& text)
{
    life_lock hold(lock);
    taskCount = std::max(newTaskCount, 1);
    task = newTask < 1 ? 1 : std::min(newTask, taskCount);
    stepCount = std::max(newStepCount, 1);
    range = 1;
    stepDone = 0;
    position = 0;
    statusText = text;
}

void CMultiTaskProgressDlg::SetProgress(std::int32_t newPosition, std::int32_t newRange, const std::string& text)
{
    life_lock hold(lock);
    task = taskCount = stepCount = 1;
    stepDone = 0;
    range = std::max(newRange, 1);
    position = std::clamp(newPosition, 0, range);
    statusText = text;
}

void CMultiTaskProgressDlg::NextStep()
{
    life_lock hold(lock);
    position = 0;
    range = 1;
    stepDone = std::min(stepDone + 1, stepCount);
}

void CMultiTaskProgressDlg::SetStepProgress(std::int32_t newPosition, std::int32_t newRange)
{
    life_lock hold(lock);
    range = std::max(newRange, 1);
    position = std::clamp(newPosition, 0, range);
}

void CMultiTaskProgressDlg::SetStatusText(const std::string& text)
{
    life_lock hold(lock);
    statusText = text;
}

void CMultiTaskProgressDlg::AddError(const std::string& text)
{
    life_lock hold(lock);
    pendingErrors.push_back(text);
}

bool CMultiTaskProgressDlg::IsStopRequested()
{
    if (platform::SessionEnding())
        return true;
    life_lock hold(lock);
    return stopRequested != 0;
}

std::int32_t CMultiTaskProgressDlg::StepPosition(std::int32_t position, std::int32_t range, std::int32_t stepDone,
                                                 std::int32_t stepCount)
{
    const double inStep = std::nearbyint(double(position) * 1000.0 / double(std::max(range, 1))); // halves to even
    const double total = double(stepCount) * 1000.0;
    return static_cast<std::int32_t>(std::clamp(inStep + double(stepDone) * 1000.0, 0.0, total));
}

int CMultiTaskProgressDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, caption);
    {
        life_lock hold(lock);
        range = 1;
        stepDone = 0;
        position = 0;
        stepCount = 1;
        taskCount = 1;
        task = 1;
        statusText.clear();
    }
    SetTaskbarProgress(0, 1, false);

    const RECT start{0, 0, 10, 10};
    constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
    statusLabel.Create("", kChild | SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS | SS_CENTERIMAGE | SS_NOPREFIX, start, this);
    counterLabel.Create("", kChild | SS_CENTERIMAGE | SS_NOPREFIX | (twoBars ? SS_LEFT : SS_RIGHT), start, this);
    if (twoBars)
        upperBar.Create(kChild | PBS_SMOOTH, start, this, 0xFFFF);
    lowerBar.Create(kChild | PBS_SMOOTH, start, this, 0xFFFF);
    {
        life_lock hold(lock);
        pendingErrors.clear();
    }
    if (errorList) {
        // One column of messages, no header to name it.
        errorListCtrl.Create(kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                             start, this, 1000);
        errorListCtrl.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        errorListCtrl.InsertColumn(0, "");
    }
    stopButton.Create(Text("IDS_STOP"), kChild | WS_TABSTOP | BS_PUSHBUTTON, start, this, kStopId);
    if (errorList)
        retryButton.Create(Text("IDS_RETRY"), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, start, this, kRetryId);

    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();

    workerRunning = worker && workerThread.Start([this] { return worker(&workerParam); }, false,
                                                 platform::kPriorityNormal);
    if (!workerRunning) {
        // Nothing runs, so nothing can be shown or stopped: the caller learns it from -1.
        EndDialog(-1);
        return 0;
    }
    platform::SetTimer(m_hWnd, kTimerId, kTimerMilliseconds);
    return 1;
}

SIZE CMultiTaskProgressDlg::GetLayoutSize(const UI_METRICS* m) const
{
    const int h = m->controlHeight, margin = m->dialogMargin;
    int height = twoBars ? 4 * margin + 5 * h : 3 * (h + margin);
    if (errorList)
        height += margin + 5 * h;
    return {25 * h, height};
}

void CMultiTaskProgressDlg::OnLayout(int width, int height, const UI_METRICS* m)
{
    if (!m || !stopButton.m_hWnd)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const SIZE wanted = GetLayoutSize(m);
    if (width != wanted.cx || height != wanted.cy) {
        SetDialogClientSize(this, wanted.cx, wanted.cy); // lays out again once resized
        return;
    }
    const int h = m->controlHeight, margin = m->dialogMargin;
    const int inner = 25 * h - 2 * margin;
    const auto place = [](CWnd& control, int x, int y, int cx, int cy) {
        if (control.m_hWnd)
            platform::MoveWindow(control.m_hWnd, x, y, cx, cy, true);
    };
    int listTop = 0;
    if (twoBars) {
        place(statusLabel, margin, margin, inner, h);
        place(upperBar, margin, h + margin, inner, h);
        place(counterLabel, margin, 2 * (h + margin), inner, h);
        place(lowerBar, margin, 3 * h + 2 * margin, inner, h);
        listTop = 3 * margin + 4 * h;
    } else {
        place(statusLabel, margin, margin, inner, h);
        place(counterLabel, margin, margin, inner, h);
        place(lowerBar, margin, h + margin, inner, h);
        listTop = 2 * margin + 2 * h;
    }
    if (errorListCtrl.m_hWnd) {
        place(errorListCtrl, margin, listTop, inner, 5 * h);
        errorListCtrl.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
        PlaceErrorTips();
    }
    const int buttonTop = height - margin - h;
    const int stopLeft = 25 * h - margin - m->wideButtonWidth;
    place(stopButton, stopLeft, buttonTop, m->wideButtonWidth, h);
    place(retryButton, stopLeft - m->gap - m->wideButtonWidth, buttonTop, m->wideButtonWidth, h);
}

void CMultiTaskProgressDlg::UpdateFromWorker()
{
    // Whether the worker had ended is seen before the pass, so that everything it reported
    // before it returned reaches the controls in this pass.
    const bool ended = workerRunning && workerThread.Wait(0) == platform::WaitResult::Signaled;
    const UI_METRICS* m = context.metrics;
    bool hasErrors = false;
    {
        life_lock hold(lock);
        ++updatePasses;
        const std::int32_t stepPos = StepPosition(position, range, stepDone, stepCount);
        const std::int32_t stepTotal = stepCount * 1000;
        char counter[96];
        if (twoBars) {
            std::snprintf(counter, sizeof counter, "%s: %d/%d", Text("IDS_PROGRESS").c_str(), task, taskCount);
            SetText(counterLabel.m_hWnd, counter);
            SetText(statusLabel.m_hWnd, statusText);
            upperBar.SetRange32(0, stepTotal);
            upperBar.SetPos(stepPos);
            lowerBar.SetRange32(0, taskCount);
            lowerBar.SetPos(task);
        } else {
            std::snprintf(counter, sizeof counter, "(%d/%d)", position, range);
            SetText(counterLabel.m_hWnd, counter);
            FitWndToText(&counterLabel, 0, false);
            SetText(statusLabel.m_hWnd, statusText);
            RECT counterRect, statusRect;
            platform::GetWindowRect(counterLabel.m_hWnd, counterRect);
            platform::GetWindowRect(statusLabel.m_hWnd, statusRect);
            POINT counterLeft{counterRect.left, counterRect.top}, statusLeft{statusRect.left, statusRect.top};
            platform::ScreenToClient(m_hWnd, counterLeft);
            platform::ScreenToClient(m_hWnd, statusLeft);
            const int margin = m ? m->dialogMargin : 8;
            platform::MoveWindow(statusLabel.m_hWnd, statusLeft.x, statusLeft.y,
                                 std::max(0, counterLeft.x - margin - statusLeft.x), statusRect.bottom - statusRect.top,
                                 true);
            lowerBar.SetRange32(0, stepTotal);
            lowerBar.SetPos(stepPos);
        }
        if (errorListCtrl.m_hWnd) {
            for (const std::string& error : pendingErrors) {
                errorListCtrl.InsertItem(errorListCtrl.GetItemCount(), error);
                errorListCtrl.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
            }
            if (!pendingErrors.empty())
                PlaceErrorTips();
            pendingErrors.clear();
            hasErrors = errorListCtrl.GetItemCount() > 0;
        }
        if (twoBars)
            SetTaskbarProgress(task, taskCount, hasErrors);
        else
            SetTaskbarProgress(stepPos, stepTotal, hasErrors);
    }
    if (!ended) {
        // The end of the session asked the worker to stop, as Stop does.
        if (platform::SessionEnding())
            platform::EnableWindow(stopButton.m_hWnd, false);
        return;
    }
    workerThread.Close();
    workerRunning = false;
    platform::KillTimer(m_hWnd, kTimerId);
    platform::SetWindowText(stopButton.m_hWnd, Text("IDS_CLOSE"));
    platform::EnableWindow(stopButton.m_hWnd, true);
    if (hasErrors && retryAllowed && retryButton.m_hWnd)
        platform::ShowWindow(retryButton.m_hWnd, SW_SHOW);
    if (!(twoBars && errorList && hasErrors))
        EndDialog(kClosedByItself);
}

void CMultiTaskProgressDlg::PlaceErrorTips()
{
    if (!errorListCtrl.m_hWnd || !toolTip.m_hWnd)
        return;
    // The places stay where they are as the rows scroll through them, so the tools are made
    // again only when rows come or the list is laid out; a place without a row has no area.
    const int top = errorListCtrl.GetTopIndex();
    for (int place = 0; place <= errorListCtrl.GetCountPerPage(); ++place) {
        RECT rect{};
        if (!errorListCtrl.GetRowRect(top + place, rect))
            rect = RECT{};
        toolTip.AddTool(&errorListCtrl, {}, rect, kErrorTipId + static_cast<std::uintptr_t>(place));
    }
}

void CMultiTaskProgressDlg::OnCancel()
{
    if (workerRunning) {
        {
            life_lock hold(lock);
            stopRequested = 1;
        }
        platform::EnableWindow(stopButton.m_hWnd, false);
        return;
    }
    EndDialog(kClosed);
}

LRESULT CMultiTaskProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimerId) {
            UpdateFromWorker();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kRetryId && HIWORD(wParam) == BN_CLICKED) {
            EndDialog(kRetry);
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            header && toolTip.m_hWnd && header->hwndFrom == toolTip.m_hWnd && header->code == TTN_NEEDTEXT &&
            header->idFrom >= kErrorTipId && errorListCtrl.m_hWnd) {
            auto* info = reinterpret_cast<platform::appkit::NMTTDISPINFO*>(lParam);
            const int row = errorListCtrl.GetTopIndex() + static_cast<int>(header->idFrom - kErrorTipId);
            if (row < errorListCtrl.GetItemCount())
                info->text = errorListCtrl.GetItemText(row, 0);
            return 0;
        }
        break;
    case WM_DESTROY: EndTaskbarProgress(); break;
    default: break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
