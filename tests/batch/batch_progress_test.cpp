// The progress a batch reports: the record's clamping rules, and the callbacks that reach the
// progress of the run being shown, or nothing.
#include "batch/batch_progress.h"
#include "batch/batch_process_dlg.h"

#include <gtest/gtest.h>

namespace {

using namespace CVCTRL;

TEST(BatchProgress, TasksStepsAndPositionsStayInRange)
{
    CBatchProgressState state;
    state.BeginTask(9, 3, 2, "/in/a.jpg");
    auto s = state.Get();
    EXPECT_EQ(s.task, 3);
    EXPECT_EQ(s.taskCount, 3);
    EXPECT_EQ(s.text, "/in/a.jpg");

    state.StepProgress(7, 5);
    EXPECT_EQ(state.Get().position, 5);
    state.StepProgress(-2, 0);
    EXPECT_EQ(state.Get().position, 0);
    EXPECT_EQ(state.Get().range, 1);
    for (int i = 0; i < 4; ++i)
        state.NextStep();
    EXPECT_EQ(state.Get().step, 2);

    state.BeginTask(0, 0, 0, "");
    s = state.Get();
    EXPECT_EQ(s.task, 1);
    EXPECT_EQ(s.taskCount, 1);
    EXPECT_EQ(s.stepCount, 1);

    state.SetProgress(12, 10, "/in/b.jpg");
    s = state.Get();
    EXPECT_EQ(s.position, 10);
    EXPECT_EQ(s.stepCount, 1);
}

TEST(BatchProgress, CallbacksReachOnlyTheCurrentRun)
{
    CBatchProgressState state;
    state.BeginTask(1, 1, 3, "");
    BatchNextStep(); // no run shown: nothing happens
    EXPECT_EQ(state.Get().step, 0);

    SetCurrentBatchProgress(&state);
    BatchNextStep();
    BatchTileProgress(3, 4);
    CBatchProcessDlg::ReportItemProgress(2, 4);
    SetCurrentBatchProgress(nullptr);
    const auto s = state.Get();
    EXPECT_EQ(s.step, 1);
    EXPECT_EQ(s.position, 2);
    EXPECT_EQ(s.range, 4);
}

} // namespace
