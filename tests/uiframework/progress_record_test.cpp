#include "uiframework/progress_record.h"

#include <gtest/gtest.h>

namespace {

using namespace CVCTRL;

PROGRESS_RECORD ReadRecord()
{
    life_lock hold(GetProgressLock());
    return GetProgressRecord();
}

void WriteRecord(std::int32_t position, std::int32_t range, std::int32_t stage, std::int32_t stageCount)
{
    life_lock hold(GetProgressLock());
    PROGRESS_RECORD& record = GetProgressRecord();
    record.position = position;
    record.range = range;
    record.stage = stage;
    record.stageCount = stageCount;
}

class ProgressRecord : public ::testing::Test {
protected:
    void TearDown() override { ResetProgress(); }
};

TEST_F(ProgressRecord, ResetAndBeginStartAtStageOneWithNothingDone)
{
    const struct {
        std::int32_t stages, expected;
    } cases[] = {{4, 4}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SetProgressPos(7, 9);
        SetProgressStage(3);
        SetProgressDone();
        {
            life_lock hold(GetProgressLock());
            GetProgressRecord().text = "turning";
        }
        BeginProgress(c.stages);
        const PROGRESS_RECORD record = ReadRecord();
        EXPECT_EQ(record.stageCount, c.expected) << c.stages;
        EXPECT_EQ(record.stage, 1);
        EXPECT_EQ(record.position, 0);
        EXPECT_EQ(record.range, 1);
        EXPECT_EQ(record.done, 0);
        EXPECT_TRUE(record.text.empty());
    }
    BeginProgress(5);
    SetProgressDone();
    ResetProgress();
    const PROGRESS_RECORD record = ReadRecord();
    EXPECT_EQ(record.stageCount, 1);
    EXPECT_EQ(record.done, 0);
}

TEST_F(ProgressRecord, StageOperationsRestartThePositionAndPositionsAreStoredAsGiven)
{
    BeginProgress(4);
    SetProgressPos(150, 100);
    EXPECT_EQ(ReadRecord().position, 150);
    EXPECT_EQ(ReadRecord().range, 100);

    SetProgressStage(3);
    EXPECT_EQ(ReadRecord().stage, 3);
    EXPECT_EQ(ReadRecord().position, 0);
    EXPECT_EQ(ReadRecord().range, 100);

    SetProgressPos(-5, 0);
    NextProgressStage();
    EXPECT_EQ(ReadRecord().stage, 4);
    EXPECT_EQ(ReadRecord().position, 0);
    EXPECT_EQ(ReadRecord().range, 0);

    SetProgressStage(INT32_MAX);
    NextProgressStage();
    EXPECT_EQ(ReadRecord().stage, INT32_MAX);
}

TEST_F(ProgressRecord, TheSnapshotClampsWhatTheWorkWrote)
{
    const struct {
        std::int32_t position, range, stage, stageCount;
        PROGRESS_SNAPSHOT expected;
        double fraction;
    } cases[] = {
        {50, 100, 3, 4, {50, 100, 3, 4}, 0.625},
        {150, 100, 1, 2, {100, 100, 1, 2}, 0.5},   // a position beyond the range counts as the range
        {-20, 100, 2, 2, {0, 100, 2, 2}, 0.5},
        {10, 100, 6, 4, {100, 100, 4, 4}, 1.0},    // a stage beyond the count: a full bar
        {3, 0, 1, 1, {1, 1, 1, 1}, 1.0},           // range 0 counts as 1
        {0, -4, 0, 0, {0, 1, 1, 1}, 0.0},
    };
    for (const auto& c : cases) {
        WriteRecord(c.position, c.range, c.stage, c.stageCount);
        const PROGRESS_SNAPSHOT s = TakeProgressSnapshot();
        EXPECT_EQ(s.position, c.expected.position) << c.position << "/" << c.range << " stage " << c.stage;
        EXPECT_EQ(s.range, c.expected.range) << c.position << "/" << c.range << " stage " << c.stage;
        EXPECT_EQ(s.stage, c.expected.stage) << c.position << "/" << c.range << " stage " << c.stage;
        EXPECT_EQ(s.stageCount, c.expected.stageCount) << c.position << "/" << c.range << " stage " << c.stage;
        EXPECT_DOUBLE_EQ(ProgressFraction(s), c.fraction) << c.position << "/" << c.range << " stage " << c.stage;
    }
}

TEST_F(ProgressRecord, TheBarFillsItsShareOfTheInnerWidth)
{
    const struct {
        PROGRESS_SNAPSHOT snapshot;
        std::int32_t width, margin, right;
    } cases[] = {
        {{50, 100, 3, 4}, 412, 6, 256},   // 62.5 % of 400
        {{100, 100, 4, 4}, 412, 6, 406},
        {{0, 1, 1, 1}, 412, 6, 6},
        {{1, 3, 1, 1}, 106, 3, 36},       // 33.3 of 100 rounds to 33
        {{50, 100, 1, 1}, 8, 6, 6},       // narrower than its margins: no bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressBarRight(c.snapshot, c.width, c.margin), c.right) << c.width;
}

} // namespace
