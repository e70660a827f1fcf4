#include "foundation/locks.h"

#include <chrono>

std::int32_t win32_signal::set()
{
    event.Set();
    return 1;
}

std::int32_t win32_signal::reset()
{
    event.Reset();
    return 1;
}

std::int32_t win32_signal::wait(std::int32_t milliseconds)
{
    switch (event.Wait(milliseconds < 0 ? -1 : milliseconds)) {
    case platform::WaitResult::Signaled: return 0;
    case platform::WaitResult::Timeout: return 1;
    default: return -1;
    }
}

read_wirte_lock::~read_wirte_lock()
{
    // Nobody may still wait here; wake any stray waiter before the members go.
    std::lock_guard<std::mutex> hold(mutex);
    readers = 0;
    writer = false;
    changed.notify_all();
}

namespace {

template <typename Predicate>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& hold, std::int32_t milliseconds, Predicate ready)
{
    if (milliseconds < 0) {
        cv.wait(hold, ready);
        return true;
    }
    return cv.wait_for(hold, std::chrono::milliseconds(milliseconds), ready);
}

} // namespace

std::int32_t read_wirte_lock::readLock(std::int32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(mutex);
    if (!WaitFor(changed, hold, milliseconds, [this] { return !writer; }))
        return 1;
    ++readers;
    return 0;
}

void read_wirte_lock::readUnlock()
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (readers > 0)
            --readers;
    }
    changed.notify_all();
}

std::int32_t read_wirte_lock::writeLock(std::int32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(mutex);
    if (!WaitFor(changed, hold, milliseconds, [this] { return readers == 0; }))
        return 1;
    changed.wait(hold, [this] { return readers == 0 && !writer; });
    writer = true;
    return 0;
}

void read_wirte_lock::writeUnlock()
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        writer = false;
    }
    changed.notify_all();
}

life_read_write_lock::life_read_write_lock(read_wirte_lock& held_, bool readSide, std::int32_t milliseconds)
    : lock(&held_), read(readSide), held(false)
{
    held = (read ? lock->readLock(milliseconds) : lock->writeLock(milliseconds)) == 0;
}

life_read_write_lock::~life_read_write_lock()
{
    if (!held)
        return;
    if (read)
        lock->readUnlock();
    else
        lock->writeUnlock();
}
