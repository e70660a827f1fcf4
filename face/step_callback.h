// The callback through which the per-face drivers report each finished stage to the progress
// display.
#pragma once

// Called once per finished stage; takes no arguments.
using StepCallback = void (*)();

inline void ReportStep(StepCallback step)
{
    if (step != nullptr)
        step();
}
