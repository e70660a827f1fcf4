#include "batch/batch_progress.h"
#include "batch/batch_process_dlg.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "uiframework/multi_task_progress_dlg.h"

namespace CVCTRL {

std::string BatchErrorLine(const std::string& message, const std::string& path)
{
    return message + " \u2014 " + path;
}

std::string BatchPhotoErrorLine(const std::string& photo, const std::string& message, const std::string& path)
{
    const std::size_t slash = photo.rfind('/');
    return (slash == std::string::npos ? photo : photo.substr(slash + 1)) + ": " + BatchErrorLine(message, path);
}

namespace {

std::atomic<IBatchProgress*> currentProgress{nullptr};

} // namespace

void CProgressDlgAdapter::BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                                    const std::string& text)
{
    dialog_.BeginTask(task, taskCount, stepCount, text);
}

void CProgressDlgAdapter::SetProgress(std::int32_t position, std::int32_t range, const std::string& text)
{
    dialog_.SetProgress(position, range, text);
}

void CProgressDlgAdapter::NextStep() { dialog_.NextStep(); }

void CProgressDlgAdapter::StepProgress(std::int32_t position, std::int32_t range)
{
    dialog_.SetStepProgress(position, range);
}

void CProgressDlgAdapter::AddError(const std::string& line) { dialog_.AddError(line); }

void CProgressDlgAdapter::AddNotice(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    notices.push_back(line);
}

std::vector<std::string> CProgressDlgAdapter::Notices() const
{
    std::lock_guard<std::mutex> hold(lock);
    return notices;
}

bool CProgressDlgAdapter::StopRequested() { return dialog_.IsStopRequested(); }

void CBatchProgressState::BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                                    const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    state.taskCount = std::max(taskCount, 1);
    state.task = std::clamp(task, 1, state.taskCount);
    state.stepCount = std::max(stepCount, 1);
    state.step = 0;
    state.position = 0;
    state.range = 1;
    state.text = text;
}

void CBatchProgressState::SetProgress(std::int32_t position, std::int32_t range, const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    state.taskCount = 1;
    state.task = 1;
    state.stepCount = 1;
    state.step = 0;
    state.range = std::max(range, 1);
    state.position = std::clamp(position, 0, state.range);
    state.text = text;
}

void CBatchProgressState::NextStep()
{
    std::lock_guard<std::mutex> hold(lock);
    state.step = std::min(state.step + 1, state.stepCount);
    state.position = 0;
    state.range = 1;
}

void CBatchProgressState::StepProgress(std::int32_t position, std::int32_t range)
{
    std::lock_guard<std::mutex> hold(lock);
    state.range = std::max(range, 1);
    state.position = std::clamp(position, 0, state.range);
}

void CBatchProgressState::AddError(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    state.errors.push_back(line);
}

void CBatchProgressState::AddNotice(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    state.notices.push_back(line);
}

bool CBatchProgressState::StopRequested()
{
    std::lock_guard<std::mutex> hold(lock);
    return state.stop;
}

void CBatchProgressState::RequestStop(bool stop)
{
    std::lock_guard<std::mutex> hold(lock);
    state.stop = stop;
}

void CBatchProgressState::ResetForPass()
{
    std::lock_guard<std::mutex> hold(lock);
    state.stop = false;
    state.errors.clear();
}

CBatchProgressState::Snapshot CBatchProgressState::Get() const
{
    std::lock_guard<std::mutex> hold(lock);
    return state;
}

void SetCurrentBatchProgress(IBatchProgress* progress)
{
    currentProgress.store(progress);
}

IBatchProgress* GetCurrentBatchProgress()
{
    return currentProgress.load();
}

void BatchNextStep()
{
    if (IBatchProgress* progress = currentProgress.load())
        progress->NextStep();
}

void BatchStepProgress(std::int32_t position, std::int32_t range)
{
    if (IBatchProgress* progress = currentProgress.load())
        progress->StepProgress(position, range);
}

void BatchTileProgress(std::uint32_t position, std::uint32_t range)
{
    constexpr std::uint32_t kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    BatchStepProgress(static_cast<std::int32_t>(std::min(position, kMax)),
                      static_cast<std::int32_t>(std::min(range, kMax)));
}

void CBatchProcessDlg::ReportItemProgress(std::int32_t position, std::int32_t range)
{
    BatchStepProgress(position, range);
}

} // namespace CVCTRL
