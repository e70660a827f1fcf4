#include "foundation/strip_threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/thread/thread.h"

namespace strip_threads {
namespace {

struct PoolThread {
    int priority = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;
    std::function<void()> finished;
    bool quit = false;
    platform::Thread thread;
};

class Pool {
public:
    ~Pool()
    {
        ReleaseIdle();
        // A thread still busy at exit belongs to a run that never returned; leave it be.
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& busy : threads_)
            busy.release();
    }

    bool Start(int priority, std::function<void()> work, std::function<void()> finished)
    {
        PoolThread* chosen = nullptr;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            auto found = std::find_if(idle_.begin(), idle_.end(),
                                      [priority](const PoolThread* t) { return t->priority == priority; });
            if (found != idle_.end()) {
                chosen = *found;
                idle_.erase(found);
            }
        }
        if (chosen == nullptr) {
            auto fresh = std::make_unique<PoolThread>();
            fresh->priority = priority;
            PoolThread* self = fresh.get();
            // Room first: once the thread runs, keeping it must not fail.
            std::lock_guard<std::mutex> hold(mutex_);
            threads_.reserve(threads_.size() + 1);
            if (!fresh->thread.Start([this, self] { return Serve(*self); }, false, priority))
                return false;
            threads_.push_back(std::move(fresh));
            chosen = self;
        }
        {
            std::lock_guard<std::mutex> hold(chosen->mutex);
            chosen->work = std::move(work);
            chosen->finished = std::move(finished);
        }
        chosen->wake.notify_one();
        return true;
    }

    void ReleaseIdle()
    {
        std::vector<std::unique_ptr<PoolThread>> leaving;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            for (PoolThread* idle : idle_) {
                auto owned = std::find_if(threads_.begin(), threads_.end(),
                                          [idle](const std::unique_ptr<PoolThread>& t) { return t.get() == idle; });
                leaving.push_back(std::move(*owned));
                threads_.erase(owned);
            }
            idle_.clear();
        }
        for (auto& thread : leaving) {
            {
                std::lock_guard<std::mutex> hold(thread->mutex);
                thread->quit = true;
            }
            thread->wake.notify_one();
            thread->thread.Wait(-1);
            thread->thread.Close();
        }
    }

private:
    std::uint32_t Serve(PoolThread& self)
    {
        for (;;) {
            std::function<void()> work;
            std::function<void()> finished;
            {
                std::unique_lock<std::mutex> hold(self.mutex);
                self.wake.wait(hold, [&] { return self.work != nullptr || self.quit; });
                if (self.work == nullptr)
                    return 0;
                work = std::move(self.work);
                finished = std::move(self.finished);
                self.work = nullptr;
                self.finished = nullptr;
            }
            work();
            // Idle again before the caller hears of it, so its next run finds this thread.
            {
                std::lock_guard<std::mutex> hold(mutex_);
                idle_.push_back(&self);
            }
            finished();
        }
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<PoolThread>> threads_;
    std::vector<PoolThread*> idle_;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

bool Start(int priority, std::function<void()> work, std::function<void()> finished)
{
    return ThePool().Start(priority, std::move(work), std::move(finished));
}

void ReleaseIdle() { ThePool().ReleaseIdle(); }

} // namespace strip_threads
