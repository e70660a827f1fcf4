// What the fuzz targets share: inputs handed to path-based readers as files that live in
// memory, and the check that stops the process when a promise of a reader is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Stops the process with the message when `holds` is false, so the fuzzer keeps the input.
void Check(bool holds, const char* what);

// A file in memory holding the bytes, named by a path that the program's readers open like
// any other; removed with the object.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Sends the program's diagnostic lines nowhere, once per process (the default sink writes
// them only when MORVANE_DEBUG is set).
void QuietDiagnostics();

// A folder of the process's own for files a target writes (saved copies, data folders),
// made on first use and removed with everything in it when the process ends; empty when it
// could not be made.
const std::string& ScratchFolder();

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

// For targets that run the application's code: its data folder, the user's store, the ipc
// folder of shared blocks and message endpoints, and the window layer (headless) all live in
// the scratch folder, so a run touches nothing of the user's. Once per process; false when the
// scratch folder is missing.
bool IsolateApplication();

// The application object puts the program's crash handler on the fault signals when it is
// made; this puts back the handlers the process had before the first one (the fuzzer's, which
// keep the input that broke a reader, or the sanitizers'). Call it after making one.
void RestoreFuzzerSignals();

} // namespace fuzz
