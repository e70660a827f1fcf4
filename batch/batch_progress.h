// How a batch run reports: the progress interface the worker drives (one task per photo, a
// number of steps per task, a position inside the current step, the error list, the notices
// and the stop request), the progress dialog behind that interface, a thread-safe record that keeps those
// values by the progress dialog's rules, and the process-wide callbacks through which
// processors and image kernels reach the progress of the run being shown. The callbacks find
// the current progress through one pointer that is set only while a run (or the copy of photos
// without a face) is under way; without it they do nothing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace CVCTRL {

class IBatchProgress {
public:
    virtual ~IBatchProgress() = default;
    // A new task: task clamped to 1..count, count and steps at least 1, step 0, sub-progress
    // 0 of 1, the status text.
    virtual void BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                           const std::string& text) = 0;
    // One task of one step whose sub-progress is position of range (range at least 1,
    // position clamped to 0..range), with the status text.
    virtual void SetProgress(std::int32_t position, std::int32_t range, const std::string& text) = 0;
    // The next step of the task, never past the step count; sub-progress 0 of 1.
    virtual void NextStep() = 0;
    // The position inside the current step (range at least 1, position clamped).
    virtual void StepProgress(std::int32_t position, std::int32_t range) = 0;
    // One line of the error list, as BatchErrorLine makes it.
    virtual void AddError(const std::string& line) = 0;
    // A text the user is told when the run has ended: something to know about photos that
    // were written all the same. It is no failure: the run's result, the taskbar's error state
    // and Retry follow the error list alone.
    virtual void AddNotice(const std::string& line) = 0;
    // Read by the worker between photos only.
    virtual bool StopRequested() = 0;
};

// A line of the error list: the message first, then the path concerned, so that the reason
// stays in sight however long the path ("The file cannot be written. — /photos/a.jpg").
std::string BatchErrorLine(const std::string& message, const std::string& path);
// A photo's line of the error list: the photo's file name before the message and the path, so
// that the row says which photo failed even where the path concerned is its output's ("a.jpg:
// The file cannot be written. — /out/a.jpg"). The list's tip shows a line that is cut whole.
std::string BatchPhotoErrorLine(const std::string& photo, const std::string& message, const std::string& path);

class CMultiTaskProgressDlg;

// The progress dialog as the worker's progress: every report goes straight to the dialog but
// the notices, which it keeps for the batch dialog to show once the run has ended.
class CProgressDlgAdapter : public IBatchProgress {
public:
    explicit CProgressDlgAdapter(CMultiTaskProgressDlg& dialog) : dialog_(dialog) {}
    void BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                   const std::string& text) override;
    void SetProgress(std::int32_t position, std::int32_t range, const std::string& text) override;
    void NextStep() override;
    void StepProgress(std::int32_t position, std::int32_t range) override;
    void AddError(const std::string& line) override;
    void AddNotice(const std::string& line) override;
    bool StopRequested() override;

    std::vector<std::string> Notices() const;

private:
    CMultiTaskProgressDlg& dialog_;
    mutable std::mutex lock;
    std::vector<std::string> notices;
};

// The values of a run's progress under one lock, kept by the rules above. The progress dialog
// shows them; tests read them back.
class CBatchProgressState : public IBatchProgress {
public:
    struct Snapshot {
        std::int32_t taskCount = 1;
        std::int32_t task = 0;
        std::int32_t stepCount = 1;
        std::int32_t step = 0;
        std::int32_t position = 0;
        std::int32_t range = 1;
        std::string text;
        std::vector<std::string> errors;
        std::vector<std::string> notices;
        bool stop = false;
    };

    void BeginTask(std::int32_t task, std::int32_t taskCount, std::int32_t stepCount,
                   const std::string& text) override;
    void SetProgress(std::int32_t position, std::int32_t range, const std::string& text) override;
    void NextStep() override;
    void StepProgress(std::int32_t position, std::int32_t range) override;
    void AddError(const std::string& line) override;
    void AddNotice(const std::string& line) override;
    bool StopRequested() override;

    // What the dialog's Stop button does.
    void RequestStop(bool stop = true);
    // A new pass of the same run: stop cleared, the error list emptied (the notices are the
    // run's and stay).
    void ResetForPass();
    Snapshot Get() const;

private:
    mutable std::mutex lock;
    Snapshot state;
};

// The progress that the callbacks below report to; null when no run is shown. Written by the
// window thread before and after a run, read by the worker's callbacks.
void SetCurrentBatchProgress(IBatchProgress* progress);
IBatchProgress* GetCurrentBatchProgress();

// The next-step callback of processors (face/step_callback.h's form).
void BatchNextStep();
// The position inside the current step.
void BatchStepProgress(std::int32_t position, std::int32_t range);
// The same in the tile runner's form, for image kernels.
void BatchTileProgress(std::uint32_t position, std::uint32_t range);

// The batch's progress function in the tile runner's (position, range) form,
// CBatchProcessDlg::ReportItemProgress, is declared with the batch dialog
// (batch/batch_process_dlg.h).

} // namespace CVCTRL
