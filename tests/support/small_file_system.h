// A file system of a few pages that a test can fill up: a private tmpfs, mounted in a child
// process's own mount (and, where needed, user) namespace, so nothing outside the child ever
// sees it and it goes with the child.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

namespace testsupport {

// Runs `work` in a child process with a tmpfs of `bytes` mounted over the existing folder
// `folder`; the answer is what `work` returned (0 to 250). -1 when this machine lets no
// private file system be made (the caller skips), -2 when the child did not end normally.
// The child cannot fail a test itself: `work` reports what it found in its result.
int RunOnSmallFileSystem(const std::filesystem::path& folder, std::size_t bytes, const std::function<int()>& work);

// Writes into `file` until its file system has no room left; false if it never refused.
bool FillFileSystem(const std::filesystem::path& file);

} // namespace testsupport
