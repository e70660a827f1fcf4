#include "platform/shell/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::mutex hookMutex;
SpawnHook& Hook()
{
    static SpawnHook hook;
    return hook;
}

} // namespace

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    {
        std::lock_guard<std::mutex> hold(hookMutex);
        if (Hook())
            return Hook()(argv);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool OpenWithDesktop(const std::filesystem::path& item)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(item, ec);
    if (ec)
        return false;
    // An absolute path starts with "/", so the opener can never take it for an option.
    return SpawnDetached({"xdg-open", absolute.string()});
}

SpawnHook SetSpawnHookForTesting(SpawnHook hook)
{
    std::lock_guard<std::mutex> hold(hookMutex);
    SpawnHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

} // namespace platform
