// The process-wide progress record: long work on the work thread writes its stage and
// position here, and the window thread reads them for the progress window. Every read and
// write of a field holds the record's lock; the lock is never held while drawing or while
// waiting for anything else. Stages are 1-based; positions count within the current stage.
// Writers store what they are given; readers clamp (see TakeProgressSnapshot).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/locks.h"

namespace CVCTRL {

struct PROGRESS_RECORD {
    std::int32_t position = 0;   // within the current stage
    std::int32_t range = 1;      // of the current stage
    std::int32_t stage = 1;      // 1-based
    std::int32_t stageCount = 1;
    std::string text;            // status text; the progress window does not draw it
    std::int32_t done = 0;       // 1 once the work has finished
};

// The one record of the process and its lock. Hold the lock (life_lock) for every access.
PROGRESS_RECORD& GetProgressRecord();
win32_lock& GetProgressLock();

// Position 0 of range 1, stage 1 of 1, no text, not done.
void ResetProgress();
// The same with the given number of stages (at least 1).
void BeginProgress(std::int32_t stageCount);

// The work side: the stage with position 0; the next stage with position 0; the position and
// range of the current stage, stored as given.
void SetProgressStage(std::int32_t stage);
void NextProgressStage();
void SetProgressPos(std::int32_t position, std::int32_t range);
// Marks the work finished, which ends the poster's wait.
void SetProgressDone();
bool IsProgressDone();

// What the progress window draws from, copied under the lock: every count at least 1, the
// position inside 0 ... range, and a stage beyond the stage count shown as its last stage full.
struct PROGRESS_SNAPSHOT {
    std::int32_t position = 0;
    std::int32_t range = 1;
    std::int32_t stage = 1;
    std::int32_t stageCount = 1;
};
PROGRESS_SNAPSHOT TakeProgressSnapshot();

// The share of the whole work that is done, 0 ... 1.
double ProgressFraction(const PROGRESS_SNAPSHOT& snapshot);
// The right edge of the bar inside a window of this width with this margin on each side:
// margin + round((width - 2 margin) x fraction).
std::int32_t ProgressBarRight(const PROGRESS_SNAPSHOT& snapshot, std::int32_t width, std::int32_t margin);

} // namespace CVCTRL
