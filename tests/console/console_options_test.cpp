#include <gtest/gtest.h>

#include "console/cl_cmd_line.h"
#include "tests/console/console_test_support.h"

namespace {

using namespace consoletest;

TEST(ConsoleOptions, ExitCodesOfTheCommandLines)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
        bool writesAppInfo;
        std::string output;
    };
    const Case cases[] = {
        {{}, 2, false, ""},
        {{"/?"}, 2, false, ""},
        {{"/insPSx"}, 0, true, ""}, // shortcuts into every listed folder: none here
        {{"/insPS"}, 0, true, ""},
        {{"/insPS", "/f"}, 1, true, "Install PS plugins to folder: /f\nTarget folder doesn't exist!\n"},
        {{"/tc", "ZIP"}, 2, false, ""},
        {{"/f", "a", "/p", "b", "/o", "c", "/tc", "ZIP"}, 2, false, ""},
        {{"/f", "a", "/p", "b", "/o", "c", "/tc", "zip"}, 0, false, ""},
        {{"/f", "a", "/p", "b"}, 2, false, ""},
        {{"/f", "a", "/p", "b", "/o", "c"}, 0, false, ""},
        {{"/f", "a", "/p", "b", "/o", "c", "/i"}, 0, true, ""},
        {{"/i", "/f"}, 0, true, ""},
        {{"/insLR", "/tc", "ZIP"}, 0, true, ""},
        {{"/f"}, 2, false, ""},
        {{"/f", "a", "/p", "b", "/o"}, 2, false, ""},
        {{"/f", "a", "/p", "b", "/o", "c", "/jq"}, 2, false, ""},
        {{"/f", "", "/p", "b", "/o", "c"}, 2, false, ""},
        {{"/F", "a", "/p", "b", "/o", "c"}, 2, false, ""},
        {{"/zz", "/f", "a", "/p", "b", "/o", "c"}, 0, false, ""},
        {{"photo.jpg", "/f", "a", "/p", "b", "/o", "c"}, 0, false, ""},
        {{"/pf", "x", "/jq", "1.5e", "/js", "-3", "/of", "out", "/b16", "/f", "a", "/p", "b", "/o", "c"}, 0, false, ""},
    };
    for (const auto& c : cases) {
        // "/f a /p b" name a folder with a photo and a preset the program has.
        ConsoleWorld world;
        WriteFile(world.root / "a" / "photo.jpg", "");
        WriteFile(world.data() / "presets" / "b.mvqp", kPresetText);
        std::vector<std::string> arguments;
        std::string line;
        for (const auto& argument : c.arguments) {
            arguments.push_back(argument == "a" ? (world.root / "a").string() : argument);
            line += "[" + argument + "] ";
        }
        const auto result = world.RunBuilt(arguments);
        EXPECT_EQ(result.code, c.code) << line << result.output;
        // A wrong command line is answered with the usage.
        EXPECT_EQ(result.output, c.code == kExitUsage ? kConsoleUsage : c.output) << line;
        EXPECT_EQ(fs::exists(world.data() / "appinfo.xml"), c.writesAppInfo) << line;
    }
}

} // namespace
