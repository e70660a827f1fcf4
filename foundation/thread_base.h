// The base of the program's long-lived background threads. A thread starts suspended behind
// a gate: its body runs only once the owner sets `go`, and a `quit` before that ends it
// without running. Bodies poll `quit`; `done` is set when the body has returned. A thread
// built with auto-delete owns itself once started and deletes itself after its body.
#pragma once

#include <cstdint>

#include "foundation/locks.h"
#include "platform/thread/thread.h"

namespace GS_THREAD {

constexpr std::int32_t THREAD_PRIORITY_LOWEST = -2;
constexpr std::int32_t THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr std::int32_t THREAD_PRIORITY_NORMAL = 0;
constexpr std::int32_t THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr std::int32_t THREAD_PRIORITY_HIGHEST = 2;

class basic_thread;

struct THREAD_START {
    basic_thread* thread;
    void* parameter;
};

class basic_thread {
public:
    basic_thread() = default;
    virtual ~basic_thread() = default;
    basic_thread(const basic_thread&) = delete;
    basic_thread& operator=(const basic_thread&) = delete;

    virtual bool isRunning();
    virtual std::int32_t stopAndWait();
    virtual std::int32_t terminate() = 0;
    virtual bool create(THREAD_START* start, std::int32_t priority) = 0;
    virtual std::uint32_t run(void* parameter);

    // Resets the three signals and creates the thread; the owner then sets `go`.
    bool Start(void* parameter, std::int32_t priority);

    win32_signal go;
    win32_signal quit;
    win32_signal done;

protected:
    // The thread's entry: waits at the gate, runs the body, signals done, deletes itself
    // when asked to, and frees the start record.
    static std::uint32_t ThreadProc(THREAD_START* start);

    bool autoDelete = false;
};

class win32_thread : public basic_thread {
public:
    win32_thread() = default;
    ~win32_thread() override;

    bool isRunning() override;
    std::int32_t stopAndWait() override;
    std::int32_t terminate() override;
    bool create(THREAD_START* start, std::int32_t priority) override;
    std::uint32_t run(void* parameter) override;

    platform::ThreadId threadId() const { return id; }
    // The exit code of an ended thread (the body's result; -1 when terminated).
    std::uint32_t exitCode() const { return thread.ExitCode(); }

private:
    platform::Thread thread;
    platform::ThreadId id = 0;
};

} // namespace GS_THREAD
