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

// The watchdog behind an end never ends the process part way through a save: its grace starts
// once the save is over, and then it ends the process all the same.
TEST_F(DisplayLoss, TheWatchdogWaitsForASaveInProgressAndEndsTheProcessAfterIt)
{
    EXPECT_EQ(RunInOtherProcess("watchdog-save", {}), "alive through the save");
    EXPECT_EQ(otherProcessStatus, platform::kDisplayLostForcedExitCode);
}

// A signal while Ctrl+S writes the retouched photo: the save's progress keeps the end's quit
// message, the save is written whole, and only then the program ends in order.
TEST_F(DisplayLoss, ASignalDuringASaveEndsInOrderOnceThePhotoIsWritten)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const std::string photo = fs::absolute(testsupport::PhotoFixture("astronaut.png")).string();
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string how = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_EQ(RunInOtherProcess("signal-save", {how, photo}),
                  "code " + std::to_string(128 + signal) + ", end seen yes, photo new, temp files 0, settings saved")
            << how;
    }
}

} // namespace
