// What a start does with the writes into files' own bytes that an ended process left
// unfinished (killed, out of power, its disk refusing to take the old bytes back): each file
// is made whole again, with its old bytes or, where those were already down, its new ones.
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

enum class UnfinishedWriteEnd {
    PutBack,     // the file holds its old bytes again
    KeptNew,     // the new bytes were all down: the file keeps them
    NotPutBack,  // the file could not be written: its old bytes stay at `keptOld`, tried again next start
    FileChanged, // the file is gone or another file has its name: its old bytes stay at `keptOld`
};

struct UnfinishedWriteReport {
    std::filesystem::path file;
    UnfinishedWriteEnd end = UnfinishedWriteEnd::PutBack;
    std::filesystem::path keptOld;
};

// Finishes every write recorded in the unfinished-writes folder whose process has ended (a
// write under way in a running process holds its record locked and is left alone), and
// removes what a process ended before its record was down left there: the copy of a file's old
// bytes that was never used. One report for each recorded write, in the order of the records'
// names.
std::vector<UnfinishedWriteReport> FinishUnfinishedWrites();

} // namespace platform
