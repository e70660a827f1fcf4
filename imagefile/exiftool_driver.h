// The driver of the external metadata tool: one resident tool process in its stay-open mode,
// shared by every thread of the program. Requests are appended to an argument file that the
// tool follows; its answers come back through a pipe. One request runs at a time, numbered,
// and a caller takes only the answer that carries its own number: an answer that comes after
// its caller stopped waiting is dropped. A tool that stays silent during a request is ended
// and the next request starts a new one.
//
// Threads: callers (any thread) post a request and wait; the monitor thread feeds requests to
// the tool and waits for the answers, and alone starts and stops the tool; the tool thread
// starts the tool process and collects its output; a short-lived preload thread runs the tool
// once at start so that its files are warm for the first request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/locks.h"
#include "foundation/sync_val.h"
#include "foundation/thread_base.h"
#include "platform/file/private_file.h"
#include "platform/process/process.h"

namespace ImageFile {

// Where the tool is and how long the driver waits; read when the driver starts.
struct ExifToolSettings {
    std::filesystem::path toolPath = "/usr/bin/exiftool";
    // The private folder of the argument file; empty: platform::UserRuntimeFolder(). The file
    // is named after the process ("exiftool-args-<pid>-<start>-<n>.txt"); a driver that
    // starts removes those of processes that no longer run.
    std::filesystem::path argumentFolder;
    // Milliseconds. A caller's wait for its answer; the longest silence of the tool during a
    // request; idle time before a keep-alive request; start-up of a tool process; the wait
    // for the preload run.
    std::int32_t answerWait = 16000;
    std::int32_t silenceLimit = 5000;
    std::int32_t keepAliveAfter = 30000;
    std::int32_t readyWait = 9999;
    std::int32_t preloadWait = 30000;
};

// The results sentinels; "{QUIT}" is only ever a request.
extern const char* const kExifToolFailed;  // "{FAILED}"
extern const char* const kExifToolTimeout; // "{TIMEOUT}"
extern const char* const kExifToolQuit;    // "{QUIT}"

// A text handed between threads: the taker resets the signal under the lock.
struct ETExchangeData {
    win32_signal signal;
    win32_lock lock;
};

// A request block or an answer, with the number of its request (0: none).
struct ETExchangeString : ETExchangeData {
    std::string text;
    std::uint32_t number = 0;
};

// The tool's output as the tool thread collects it.
struct ETExchangeCache : ETExchangeData {
    std::string data;
};

class ExifTool;

class ETMonitorThread : public GS_THREAD::win32_thread {
public:
    explicit ETMonitorThread(ExifTool& owner) : owner(owner) {}
    std::uint32_t run(void* parameter) override;

private:
    ExifTool& owner;
};

class ETToolThread : public GS_THREAD::win32_thread {
public:
    ETToolThread(ExifTool& owner, std::filesystem::path argumentFile) : owner(owner), argumentFile(std::move(argumentFile)) {}
    ~ETToolThread() override;
    std::uint32_t run(void* parameter) override;
    // Wakes the tool at once instead of at its next look at the argument file.
    void wakeTool() { process.Continue(); }

private:
    ExifTool& owner;
    std::filesystem::path argumentFile;
    platform::Process process;
};

// Runs "<tool> -ver" once and deletes itself; sets `ended` as its very last step.
class ETPreloadThread : public GS_THREAD::win32_thread {
public:
    ETPreloadThread(std::filesystem::path tool, std::int32_t wait, std::shared_ptr<platform::Job> job,
                    std::shared_ptr<platform::Event> ended);
    std::uint32_t run(void* parameter) override;

private:
    std::filesystem::path tool;
    std::int32_t wait;
    std::shared_ptr<platform::Job> job;
    std::shared_ptr<platform::Event> ended;
};

class ExifTool {
public:
    // The settings the next Start uses.
    static void Configure(const ExifToolSettings& settings);
    // Creates the process-wide driver unless it exists; false (and no driver) when the tool
    // is missing or the driver cannot start.
    static bool Start();
    // The driver, or null before Start and after Release.
    static std::shared_ptr<ExifTool> Instance();
    // Ends the driver (at shut-down); it is destroyed once no caller uses it any more.
    static void Release();

    ~ExifTool();
    ExifTool(const ExifTool&) = delete;
    ExifTool& operator=(const ExifTool&) = delete;

    // Runs one request (UTF-8 arguments) and waits for its answer; false when the driver
    // cannot run it, an argument is refused, the tool reports an error or fails, or the
    // answer does not come within the caller's wait.
    bool execute(int count, const char* const* arguments, std::string& output);
    // Hands the tool a request whose answer nobody waits for, starting the tool when it is
    // not running: for a caller that knows a request is coming (a photo named at start), so
    // that the tool's start-up and the loading of what the request needs, the longest part of
    // a first answer, run beside the caller's own work. Returns at once; false when a request
    // is already waiting (it starts the tool itself) or an argument is refused.
    bool startTool(int count, const char* const* arguments);

private:
    friend class ETMonitorThread;
    friend class ETToolThread;

    explicit ExifTool(const ExifToolSettings& settings);
    bool initialize();
    void startPreload();
    // Monitor thread only (and the destructor once the monitor has ended).
    bool prepareToolThread();
    void stopToolThread();
    void monitorRoutine();
    std::string exchange(std::string block, std::uint32_t number);
    void postResult(std::uint32_t number, std::string text);
    // Tool thread: one chunk of output.
    void collectOutput(const char* chunk, std::size_t size);
    void toolEnded();

    ExifToolSettings settings;
    std::filesystem::path command;        // the tool; empty when it is missing
    std::filesystem::path argumentFolder; // private; the argument file is made anew per tool
    platform::PrivateFile argumentFile;
    ETExchangeString requests;
    ETExchangeString results;
    ETExchangeCache output;
    std::shared_ptr<platform::Job> job;
    ETMonitorThread monitorThread{*this};
    std::unique_ptr<ETToolThread> toolThread;
    std::shared_ptr<platform::Event> preloadEnded;
    win32_lock executeLock;
    std::uint32_t requestNumber = 0;
    sync_val<bool> toolReady{false};
};

// Starts the driver when needed and runs one request. An answer that is a JSON array opening
// with an object ("[{...}]", longer than 4 characters) loses its outer brackets.
bool ExecuteExifTool(int count, const char* const* arguments, std::string* output = nullptr);

// Reads the named tags ("-S -j -sep ', ' -<tag>...") of one existing file as JSON; false
// without a non-empty tag name.
bool ExifToolReadTagsJson(const std::filesystem::path& file, const char* const* tags, int count, std::string& output);

// ExifToolReadTagsJson's request handed to the tool ahead (ExifTool::startTool), starting the
// driver when needed: the same read that follows is answered by a tool that is ready for it.
bool ExifToolReadTagsAhead(const std::filesystem::path& file, const char* const* tags, int count);

// Copies tags from `source` into `target` in place ("-all" without a tag array). On failure the
// target is restored from the tool's "_original" backup when this copy left one.
bool ExifToolCopyTags(const std::filesystem::path& source, const std::filesystem::path& target,
                      const char* const* tags = nullptr, int count = 0);

} // namespace ImageFile
