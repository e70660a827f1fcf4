// The byte copies a write into a file's own bytes is made of (the old bytes kept aside, the
// new bytes written, the old bytes put back), and the seam at which a test stops or fails one
// of them part way, as a killed process or a disk that refuses would.
#pragma once

#include <sys/types.h>

#include <ctime>

namespace platform {

class ByteHash;

enum class InPlaceStep {
    KeepingOld,  // the old bytes copied aside
    Writing,     // the new bytes written into the file
    Written,     // the new bytes and length down on disk, the copy not yet gone (once)
    PuttingBack, // the old bytes written back after a failure
};

// Called after each block a step writes, with the bytes written so far; a non-zero answer
// fails that block with it as its errno. For tests; the program sets none. Process-wide.
using InPlaceStepHook = int (*)(InPlaceStep step, off_t done);
void SetInPlaceStepHook(InPlaceStepHook hook);
// Tells the hook, if any, that `step` has written `done` bytes: its answer.
int ReportInPlaceStep(InPlaceStep step, off_t done);

// Copies `count` bytes from the start of one file to the start of the other, adding what it
// reads to `hash` when given. False with the errno in `error`, and `writing` telling whether
// the write side refused.
bool CopyFileStart(int from, int to, off_t count, InPlaceStep step, int& error, bool& writing,
                   ByteHash* hash = nullptr);

// Puts back the access and write times a file had. Only its owner may name the times: for
// anyone else the system refuses, and the write time stays the one the last change set.
void PutTimesBack(int fd, const timespec& access, const timespec& write);

} // namespace platform
