// A value under a lock: every read and every write takes the lock, so threads that share
// only a flag or a counter need nothing more.
#pragma once

#include <utility>

#include "foundation/locks.h"

template <typename T>
class sync_val {
public:
    explicit sync_val(T initial = T{}) : value(std::move(initial)) {}
    sync_val(const sync_val&) = delete;
    sync_val& operator=(const sync_val&) = delete;

    T get()
    {
        life_lock hold(lock);
        return value;
    }
    void set(T next)
    {
        life_lock hold(lock);
        value = std::move(next);
    }
    operator T() { return get(); }
    sync_val& operator=(T next)
    {
        set(std::move(next));
        return *this;
    }

private:
    win32_lock lock;
    T value;
};
