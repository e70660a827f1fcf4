// The X display when another program breaks what the program has on it: a request that fails
// is written down and the program goes on. Runs on a virtual X screen (xvfb-run).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/window/backend.h"
#include "platform/window/x11_drag_source.h"
#include "tests/support/test_support.h"

namespace {

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

int CountOf(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

TEST(X11Errors, AFailedRequestIsWrittenDownAndTheProgramGoesOn)
{
    std::string error;
    ASSERT_TRUE(platform::UseX11Backend(error)) << error;
    testsupport::DebugCapture capture;
    for (int round = 0; round < 2; ++round) { // the handler stays in place after its first error
        const std::uint32_t missing = platform::MapMissingWindowForTesting();
        ASSERT_NE(missing, 0u);
        const std::string written = capture.text();
        EXPECT_EQ(CountOf(written, "[display] X error BadWindow"), round + 1) << written;
        EXPECT_NE(written.find("X_MapWindow, resource " + Hex(missing) + ","), std::string::npos) << written;
    }
    EXPECT_FALSE(platform::DisplayLost()) << "a failed request is no loss of the display";
}

} // namespace
