#include "foundation/process_objects.h"

#include <cstdlib>
#include <mutex>

#include "foundation/data_pack.h"
#include "foundation/dictionary.h"
#include "foundation/tile_runner.h"
#include "foundation/unique_id.h"
#include "platform/thread/thread_id.h"

namespace {

// Releases registered with the C run time: each registration pushes its step and one call of
// RunNewestRelease, which the run time makes in the reverse order, so each call finds its own
// step on top.
std::mutex g_atExitMutex;
std::vector<ProcessObjects::Step>& AtExitSteps()
{
    static auto* steps = new std::vector<ProcessObjects::Step>; // lives until the process ends
    return *steps;
}

void RunNewestRelease()
{
    ProcessObjects::Step step;
    {
        std::lock_guard<std::mutex> hold(g_atExitMutex);
        std::vector<ProcessObjects::Step>& steps = AtExitSteps();
        if (steps.empty())
            return;
        step = std::move(steps.back());
        steps.pop_back();
    }
    if (step)
        step();
}

} // namespace

ProcessObjects::~ProcessObjects() { Release(); }

void ProcessObjects::Add(std::string name, Step build, Step release)
{
    entries_.push_back(Entry{std::move(name), std::move(build), std::move(release)});
}

void ProcessObjects::Build(bool releaseAtExit)
{
    SetMainThreadId(platform::CurrentThreadId());
    for (Entry& entry : entries_) {
        if (entry.built)
            continue;
        if (entry.build)
            entry.build();
        entry.built = true;
        if (releaseAtExit) {
            {
                std::lock_guard<std::mutex> hold(g_atExitMutex);
                AtExitSteps().push_back(std::move(entry.release));
            }
            entry.release = {};
            std::atexit(RunNewestRelease);
        }
    }
}

void ProcessObjects::Release()
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!it->built)
            continue;
        it->built = false;
        if (Step release = std::move(it->release))
            release();
        it->release = {};
    }
}

std::vector<std::string> ProcessObjects::Names() const
{
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        names.push_back(entry.name);
    return names;
}

void AddFoundationProcessObjects(ProcessObjects& objects)
{
    objects.Add("zero identifier", [] { ZeroUniqueID(); });
    objects.Add("null identifier", [] { NullUniqueID(); });
    // Closing a pack that was never opened does nothing.
    objects.Add("data pack reader", [] { GetDataPackReader(); }, [] { GetDataPackReader().Close(); });
    objects.Add("language dictionary", [] { localization::GetDictionary(); });
    objects.Add("main thread id", [] { SetMainThreadId(platform::CurrentThreadId()); });
}
