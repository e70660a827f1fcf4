#include "uiframework/progress_record.h"

#include <algorithm>
#include <cmath>

namespace CVCTRL {

PROGRESS_RECORD& GetProgressRecord()
{
    static PROGRESS_RECORD record;
    return record;
}

win32_lock& GetProgressLock()
{
    static win32_lock lock;
    return lock;
}

void ResetProgress()
{
    BeginProgress(1);
}

void BeginProgress(std::int32_t stageCount)
{
    life_lock hold(GetProgressLock());
    PROGRESS_RECORD& record = GetProgressRecord();
    record.position = 0;
    record.range = 1;
    record.stage = 1;
    record.stageCount = std::max(stageCount, 1);
    record.text.clear();
    record.done = 0;
}

void SetProgressStage(std::int32_t stage)
{
    life_lock hold(GetProgressLock());
    PROGRESS_RECORD& record = GetProgressRecord();
    record.stage = stage;
    record.position = 0;
}

void NextProgressStage()
{
    life_lock hold(GetProgressLock());
    PROGRESS_RECORD& record = GetProgressRecord();
    // A runaway caller must not wrap the count round to a negative stage.
    if (record.stage < INT32_MAX)
        ++record.stage;
    record.position = 0;
}

void SetProgressPos(std::int32_t position, std::int32_t range)
{
    life_lock hold(GetProgressLock());
    PROGRESS_RECORD& record = GetProgressRecord();
    record.position = position;
    record.range = range;
}

void SetProgressDone()
{
    life_lock hold(GetProgressLock());
    GetProgressRecord().done = 1;
}

bool IsProgressDone()
{
    life_lock hold(GetProgressLock());
    return GetProgressRecord().done != 0;
}

PROGRESS_SNAPSHOT TakeProgressSnapshot()
{
    PROGRESS_SNAPSHOT snapshot;
    {
        life_lock hold(GetProgressLock());
        const PROGRESS_RECORD& record = GetProgressRecord();
        snapshot.stageCount = std::max(record.stageCount, 1);
        snapshot.stage = std::max(record.stage, 1);
        snapshot.range = std::max(record.range, 1);
        snapshot.position = std::clamp(record.position, 0, snapshot.range);
    }
    if (snapshot.stageCount < snapshot.stage) {
        snapshot.stage = snapshot.stageCount;
        snapshot.position = snapshot.range;
    }
    return snapshot;
}

double ProgressFraction(const PROGRESS_SNAPSHOT& snapshot)
{
    const double stages = static_cast<double>(snapshot.stage - 1) +
                          static_cast<double>(snapshot.position) / static_cast<double>(snapshot.range);
    return stages / static_cast<double>(snapshot.stageCount);
}

std::int32_t ProgressBarRight(const PROGRESS_SNAPSHOT& snapshot, std::int32_t width, std::int32_t margin)
{
    const double inner = std::max(width - 2 * margin, 0);
    return margin + static_cast<std::int32_t>(std::lround(inner * ProgressFraction(snapshot)));
}

} // namespace CVCTRL
