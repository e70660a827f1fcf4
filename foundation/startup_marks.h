// When the stages of opening a photo first ended in this process (steady clock, nanoseconds), so
// that a measurement of the start can tell where its time went. Each mark keeps its first time;
// any thread may set or read them.
#pragma once

#include <cstdint>

enum class StartupMark { PhotoRead, FacesDetected, PhotoConverted, Count };

void SetStartupMark(StartupMark mark);
// 0 while the stage has not ended.
std::int64_t StartupMarkTime(StartupMark mark);
