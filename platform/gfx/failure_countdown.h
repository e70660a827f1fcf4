// Inside the drawing layer only: a counter behind the "fail the next n creations" test hooks.
#pragma once

#include <algorithm>
#include <atomic>

namespace platform::gfx {

class FailureCountdown {
public:
    void Set(int count) { pending_.store(std::max(0, count)); }
    // True (and one less pending) when the next creation is to fail.
    bool Take()
    {
        int pending = pending_.load();
        while (pending > 0 && !pending_.compare_exchange_weak(pending, pending - 1)) {
        }
        return pending > 0;
    }

private:
    std::atomic<int> pending_{0};
};

} // namespace platform::gfx
