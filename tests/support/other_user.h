// Work run in a child process as another user, for tests of what a user who is not the file's
// owner may do (the tests run as root).
#pragma once

#include <sys/types.h>

#include <functional>

namespace testsupport {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs `work` in a child process, as the given user and group (no others) unless they are -1;
// its answer, 0 to 250, or -1 when the child could not take the ids or did not end normally.
int RunInChild(const std::function<int()>& work, uid_t uid = static_cast<uid_t>(-1),
               gid_t gid = static_cast<gid_t>(-1));

} // namespace testsupport
