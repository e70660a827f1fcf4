// Child processes: a program started directly from an argument vector (never through a shell
// or command interpreter, so no argument is ever re-read as syntax), in a process group of its
// own, with standard input from the null device and standard output and error read together
// through one pipe. A `Job` is a set of processes that end together.
//
// What callers rely on:
// - A child ends with its owner: destroying its `Process`, terminating its `Job` or destroying
//   the job kill the child's whole group; and the kernel kills the child when the thread that
//   started it ends, so a program that dies takes its children along. Start a child from a
//   thread that lives at least as long as the child is meant to.
// - A `Process` may be read on one thread while another waits for it or terminates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread/event.h"

namespace platform {

struct ProcessState;

class Job {
public:
    Job();
    ~Job(); // ends every process of the job that still runs
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Kills every process of the job (with its group) that has not been reaped yet.
    void Terminate();

private:
    friend class Process;
    void Add(const std::shared_ptr<ProcessState>& process);

    std::mutex mutex_;
    std::vector<std::weak_ptr<ProcessState>> processes_;
};

// Pipe: standard output and error together; PipeStandardOutput: standard output alone, the
// errors discarded (for a child whose answer is its output and whose warnings are noise).
enum class ProcessOutput { Discard, Pipe, PipeStandardOutput };

class Process {
public:
    Process();
    ~Process(); // kills a child that still runs and reaps it
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Runs `program` (a path used as it stands: no search) with argv[0] = the program's path
    // and then `arguments`. False when this object already has a child, or when the program
    // cannot be run (missing, not executable, no resources); nothing is left running then.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               ProcessOutput output, Job* job = nullptr);
    // The folder the next Start runs its child in (an absolute path); without one the child
    // keeps this process's current folder. A folder that cannot be entered fails the Start.
    void SetWorkingFolder(const std::filesystem::path& folder) { workingFolder_ = folder.string(); }

    bool Started() const;
    int Id() const;
    bool Running();
    // Signaled once the child has ended (and is reaped); a process never started counts as ended.
    WaitResult Wait(std::int64_t milliseconds);
    // The exit status of an ended child; -1 when it was killed by a signal or never ran.
    int ExitCode() const;
    // Kills the child's whole group; waiting is left to `Wait`.
    void Terminate();
    // Asks the child's group to end (SIGTERM), kills it when the child has not ended within the
    // grace time, and reaps the child.
    void End(std::int64_t graceMilliseconds);
    // Wakes a child that sleeps between polls (SIGCONT); harmless for any other child.
    void Continue();

    // Reads what the child wrote: the byte count, 0 once the output has ended (every writer
    // closed it), kReadFailed, or kReadTimedOut when nothing came within the time-out.
    static constexpr std::int64_t kReadFailed = -1;
    static constexpr std::int64_t kReadTimedOut = -2;
    std::int64_t Read(void* buffer, std::size_t size, std::int64_t milliseconds);
    // Closes this side of the output pipe; call it on the reading thread or after it stopped.
    void CloseOutput();

private:
    std::shared_ptr<ProcessState> state_;
    int output_ = -1;
    std::string workingFolder_;
};

} // namespace platform
