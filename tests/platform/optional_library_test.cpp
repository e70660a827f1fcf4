#include "platform/system/optional_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/http/http.h"
#include "platform/window/sound.h"

namespace {

// Whether a library whose file name starts so is mapped into this process.
bool Mapped(const std::string& fileStart)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + fileStart) != std::string::npos)
            return true;
    return false;
}

// The web and sound libraries come into the process with their first use, not with its start
// (each suite runs in a process of its own, and this one uses neither before).
TEST(OptionalLibraries, TheWebAndSoundLibrariesOpenOnFirstUse)
{
    EXPECT_FALSE(Mapped("libcurl.so"));
    EXPECT_FALSE(Mapped("libcanberra.so"));
    // Nothing listens there: the fetch fails, after opening the library.
    platform::HttpLimits limits;
    limits.connectMilliseconds = 2000;
    limits.transferMilliseconds = 2000;
    EXPECT_EQ(platform::HttpGet("http://127.0.0.1:1/", "agent/1", [](const char*, std::size_t) { return true; },
                                limits),
              platform::HttpResult::Failed);
    EXPECT_TRUE(Mapped("libcurl.so"));
    platform::SetSoundOutputForTesting(true);
    EXPECT_TRUE(platform::PlaySound(SND_ALIAS_SYSTEMDEFAULT, SND_ALIAS_ID | SND_ASYNC));
    EXPECT_TRUE(Mapped("libcanberra.so"));
    platform::TakePlayedSoundsForTesting();
}

TEST(OptionalLibraries, AMissingLibraryGivesNoFunctions)
{
    platform::OptionalLibrary missing("libmorvane-not-installed.so.7");
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_EQ(missing.Find<void (*)()>("anything"), nullptr);
    platform::OptionalLibrary present("libc.so.6");
    EXPECT_NE(present.Find<int (*)(const char*)>("puts"), nullptr);
    EXPECT_EQ(present.Find<void (*)()>("morvane_no_such_function"), nullptr);
}

} // namespace
