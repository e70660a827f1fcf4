// Helpers shared by every test program: where the fixtures are, temporary folders that
// clean up after themselves, and a capture of the debugger output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// The project's root (tests run there; MORVANE_SOURCE_DIR, or the tree the program was built
// from, when they run elsewhere) and the shared photo fixtures beside it.
std::filesystem::path SourceDir();
std::filesystem::path PhotoFixture(const std::string& name);
// The damaged inputs beside the photos, and one of them whole (empty when it cannot be read).
std::filesystem::path DamagedFixture(const std::string& name);
std::vector<unsigned char> ReadDamagedFixture(const std::string& name);
// Why the shared fixtures (or the sources) cannot be found from here, in words; empty when
// they can (the tree was moved, or MORVANE_SOURCE_DIR names another folder).
std::string FixturesMissingReason();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Collects every debug line written while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    std::vector<std::string> lines() const;
    std::string text() const;
    bool contains(const std::string& fragment) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The longest a test waits for what another thread or program does (MORVANE_WAIT_SECONDS, 120 s
// by default, as the window tests' scripts wait): a busy machine never reaches it, a hang does.
std::chrono::seconds WaitLimit();
// Asks `done` every 10 ms until it holds; false when it did not within WaitLimit().
bool WaitUntil(const std::function<bool()>& done);

// Runs a program directly (no shell) and waits for it. Returns its exit code, -1 when it could
// not be run; what it wrote (standard output and error together) goes to `output`.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               std::string* output = nullptr);

} // namespace testsupport

// Skips the test, saying why, when the fixtures cannot be found: that is a matter of where the
// program was run from, not a fault of what it tests.
#define MORVANE_SKIP_WITHOUT_FIXTURES()                                                      \
    do {                                                                                   \
        if (const std::string reason = testsupport::FixturesMissingReason(); !reason.empty()) \
            GTEST_SKIP() << reason;                                                        \
    } while (false)
