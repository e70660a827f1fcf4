// A running instance whose display goes away (its X server ended, as at a logout) ends from its
// loop thread as on a close request, without questions: the dialog it showed ends unanswered,
// the settings are saved, the instance lock and the start-up endpoint are let go, the temp
// folder's spill files removed, and the exit code says why. A dialog started afterwards ends
// at once instead of waiting for an answer nobody can give.
#include "app_run_fixture.h"

namespace {

using namespace apprun;

class DisplayLoss : public AppRun {};

TEST_F(DisplayLoss, TheRunningInstanceEndsInOrderWithoutQuestions)
{
    // The running instance is a process of its own: a display once lost stays lost.
    EXPECT_EQ(RunInOtherProcess("display-loss", {}),
              "code " + std::to_string(platform::kDisplayLostExitCode) +
                  ", boxes 1, messages 0, lock free, endpoint gone, spill gone, settings saved"
                  "; late dialog: waits 0, result -1");
}

} // namespace
