// Starting other programs for the user: a program started from an argument vector (never
// through a shell, so no character of an argument has a meaning), and opening a file or
// folder with the desktop's own choice of application (xdg-open).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH) with the arguments and does not wait; the child is
// reaped in the background. False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// xdg-open with the absolute path as its one argument.
bool OpenWithDesktop(const std::filesystem::path& item);

// Test hook: receives every argument vector instead of starting it and answers for the
// start. An empty hook restores real starts; the previous hook is returned.
using SpawnHook = std::function<bool(const std::vector<std::string>& argv)>;
SpawnHook SetSpawnHookForTesting(SpawnHook hook);

} // namespace platform
