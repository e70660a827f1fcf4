#include "uiframework/taskbar_progress.h"

#include <gtest/gtest.h>

#include "platform/shell/taskbar.h"

namespace {

using platform::TaskbarProgressState;

TEST(TaskbarProgress, ThePositionIsClampedIntoARangeOfAtLeastOne)
{
    const struct {
        std::int64_t position, range;
        bool error;
        std::uint64_t shownPosition, shownRange;
        TaskbarProgressState state;
    } cases[] = {
        {150, 100, false, 100, 100, TaskbarProgressState::Normal},
        {40, 100, false, 40, 100, TaskbarProgressState::Normal},
        {5, 0, false, 1, 1, TaskbarProgressState::Normal},
        {0, -7, true, 0, 1, TaskbarProgressState::Error},
        {-3, 10, true, 0, 10, TaskbarProgressState::Error},
    };
    for (const auto& c : cases) {
        CVCTRL::SetTaskbarProgress(c.position, c.range, c.error);
        const platform::TaskbarProgress shown = platform::LastTaskbarProgressForTesting();
        EXPECT_EQ(shown.position, c.shownPosition) << c.position << " of " << c.range;
        EXPECT_EQ(shown.range, c.shownRange) << c.position << " of " << c.range;
        EXPECT_EQ(shown.state, c.state);
    }
    CVCTRL::EndTaskbarProgress();
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().state, TaskbarProgressState::NoProgress);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().connections, 0);
}

TEST(TaskbarProgress, OneConnectionIsKeptAndAFailedOneIsTriedAgain)
{
    CVCTRL::EndTaskbarProgress();
    platform::ResetTaskbarProgressForTesting();
    platform::SetTaskbarAvailableForTesting(false);
    CVCTRL::SetTaskbarProgress(3, 10, false);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().range, 0u) << "nothing shown without a taskbar";
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().connections, 0);

    platform::SetTaskbarAvailableForTesting(true);
    CVCTRL::SetTaskbarProgress(3, 10, false);
    CVCTRL::SetTaskbarProgress(4, 10, false);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().position, 4u);
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().connections, 1);
    CVCTRL::EndTaskbarProgress();
    EXPECT_EQ(platform::LastTaskbarProgressForTesting().connections, 0);
}

} // namespace
