#include "foundation/thread_base.h"

#include "platform/thread/message_queue.h"

namespace GS_THREAD {

bool basic_thread::isRunning() { return go.wait(0) == 0 && done.wait(0) != 0; }

std::int32_t basic_thread::stopAndWait()
{
    if (!isRunning())
        return 0;
    quit.set();
    return done.wait(-1);
}

std::uint32_t basic_thread::run(void*) { return 0; }

bool basic_thread::Start(void* parameter, std::int32_t priority)
{
    go.reset();
    quit.reset();
    done.reset();
    auto* start = new THREAD_START{this, parameter};
    if (create(start, priority))
        return true;
    delete start;
    return false;
}

std::uint32_t basic_thread::ThreadProc(THREAD_START* start)
{
    basic_thread* self = start->thread;
    platform::Message ignored;
    platform::PeekMessage(ignored, platform::kUserMessage, platform::kUserMessage, false);

    std::uint32_t result = 0;
    if (self->go.isSet()) {
        result = self->run(start->parameter);
    } else {
        for (;;) {
            if (self->quit.isSet())
                break;
            if (self->go.isSet()) {
                result = self->run(start->parameter);
                break;
            }
        }
    }
    self->done.set();
    if (self->autoDelete)
        delete self;
    delete start;
    return result;
}

win32_thread::~win32_thread()
{
    if (thread.Started() && platform::CurrentThreadId() == thread.Id()) {
        thread.Detach(); // an auto-deleting thread ends itself
        return;
    }
    if (isRunning()) {
        quit.set();
        thread.Wait(-1);
    }
    thread.Close();
    id = 0;
}

bool win32_thread::isRunning() { return thread.Started() && thread.Wait(0) == platform::WaitResult::Timeout; }

std::int32_t win32_thread::stopAndWait()
{
    if (!isRunning())
        return 0;
    quit.set();
    thread.Wait(-1);
    thread.Close();
    id = 0;
    return 0;
}

std::int32_t win32_thread::terminate()
{
    if (isRunning())
        thread.Abandon();
    else
        thread.Close();
    id = 0;
    return 0;
}

bool win32_thread::create(THREAD_START* start, std::int32_t priority)
{
    id = 0;
    thread.Close(); // forget an earlier thread that has ended
    if (thread.Started())
        return false;
    switch (priority) {
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
        break;
    default:
        priority = THREAD_PRIORITY_NORMAL;
        break;
    }
    // An auto-deleting object is gone when the body ends, so the entry must not touch it then.
    if (!thread.Start([start] { return ThreadProc(start); }, true, priority))
        return false;
    id = thread.Id();
    thread.Resume();
    return true;
}

std::uint32_t win32_thread::run(void*) { return 0; }

} // namespace GS_THREAD
