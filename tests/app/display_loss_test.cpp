// A running instance whose session ends from outside (its display goes away, as when its X
// server ends at a logout, or SIGTERM, SIGHUP or SIGINT reach it) ends from its loop thread
// as on a close request, without questions: the dialog it showed ends unanswered, the
// settings are saved, the instance lock and the start-up endpoint are let go, the temp
// folder's spill files removed, and the exit code says why. A dialog started afterwards ends
// at once instead of waiting for an answer nobody can give.
#include <csignal>

#include "app_run_fixture.h"

namespace {

using namespace apprun;

class DisplayLoss : public AppRun {};

TEST_F(DisplayLoss, TheRunningInstanceEndsInOrderWithoutQuestions)
{
    struct Case {
        const char* how;
        int code;
    };
    const Case cases[] = {
        {"display", platform::kDisplayLostExitCode}, {"SIGTERM", 128 + SIGTERM}, {"SIGHUP", 128 + SIGHUP},
        {"SIGINT", 128 + SIGINT}};
    for (const Case& c : cases)
        // The running instance is a process of its own: a session once ended stays so.
        EXPECT_EQ(RunInOtherProcess("session-end", {c.how}),
                  "code " + std::to_string(c.code) +
                      ", boxes 1, messages 0, lock free, endpoint gone, spill gone, settings saved"
                      "; late dialog: waits 0, result -1")
            << c.how;
}

} // namespace
