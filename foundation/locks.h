// Locks and signals: every lock and wake-up event of the program. `win32_lock` is an
// exclusive lock that its owner may enter again; `win32_signal` is a manual-reset event;
// `read_wirte_lock` keeps readers and writers apart. Scope holders release on every exit.
// Waits take milliseconds (negative: no limit) and answer 0 set, 1 time-out, -1 failure.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/thread/event.h"

class basic_lock {
public:
    virtual ~basic_lock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

class win32_lock : public basic_lock {
public:
    win32_lock() = default;
    win32_lock(const win32_lock&) = delete;
    win32_lock& operator=(const win32_lock&) = delete;
    void lock() override { section.lock(); }
    void unlock() override { section.unlock(); }

private:
    std::recursive_mutex section;
};

class life_lock {
public:
    explicit life_lock(basic_lock& held) : lock(&held) { lock->lock(); }
    ~life_lock() { lock->unlock(); }
    life_lock(const life_lock&) = delete;
    life_lock& operator=(const life_lock&) = delete;

private:
    basic_lock* lock;
};

class basic_signal {
public:
    virtual ~basic_signal() = default;
    virtual std::int32_t set() = 0;
    virtual std::int32_t reset() = 0;
    virtual std::int32_t wait(std::int32_t milliseconds) = 0;
    // A wait of one millisecond, not a pure test.
    virtual bool isSet() { return wait(1) == 0; }
};

class win32_signal : public basic_signal {
public:
    win32_signal() = default;
    win32_signal(const win32_signal&) = delete;
    win32_signal& operator=(const win32_signal&) = delete;
    std::int32_t set() override;
    std::int32_t reset() override;
    std::int32_t wait(std::int32_t milliseconds) override;

private:
    platform::Event event{true, false};
};

// Readers and writers exclude each other; readers are counted, so several may read at once.
// A waiting operation checks and takes the lock in one step.
class read_wirte_lock {
public:
    read_wirte_lock() = default;
    virtual ~read_wirte_lock();
    read_wirte_lock(const read_wirte_lock&) = delete;
    read_wirte_lock& operator=(const read_wirte_lock&) = delete;

    // The time-out applies to the wait for the other side; 0 taken, 1 time-out.
    virtual std::int32_t readLock(std::int32_t milliseconds);
    virtual void readUnlock();
    // The time-out applies to the wait for the readers; the wait for another writer has none.
    virtual std::int32_t writeLock(std::int32_t milliseconds);
    virtual void writeUnlock();

private:
    std::mutex mutex;
    std::condition_variable changed;
    int readers = 0;
    bool writer = false;
};

class life_read_write_lock {
public:
    life_read_write_lock(read_wirte_lock& held, bool readSide, std::int32_t milliseconds = -1);
    ~life_read_write_lock();
    life_read_write_lock(const life_read_write_lock&) = delete;
    life_read_write_lock& operator=(const life_read_write_lock&) = delete;

private:
    read_wirte_lock* lock;
    bool read;
    bool held;
};
