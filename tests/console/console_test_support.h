// A temporary world for the console: its own data folder, runtime folder, machine store, data
// home (trash and host folders) and a program folder holding a copy of MorvaneCL beside a
// stand-in of the filter plug-in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace consoletest {

namespace fs = std::filesystem;

// Writes the file, making its folders first.
inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    WriteText(path, text);
}

// The smallest file the program reads as an adjustment preset.
inline const char* const kPresetText =
    "<mv_morvane_preset><id>2D5A1C3E-0B7F-4E21-9A64-1F0C3B5D7E90</id><version>3</version></mv_morvane_preset>";

struct ConsoleResult {
    int code = -1;
    std::string output;
};

class ConsoleWorld {
public:
    ConsoleWorld()
    {
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
    }

    // A program folder with a copy of MorvaneCL and, unless told otherwise, the plug-in.
    fs::path MakeProgramFolder(bool withPlugin = true, bool withHelper = false)
    {
        const fs::path folder = root / "prog";
        fs::create_directories(folder);
        fs::copy_file(MORVANE_CL_PROGRAM, folder / "MorvaneCL", fs::copy_options::overwrite_existing);
        fs::permissions(folder / "MorvaneCL", fs::perms::owner_all);
        if (withPlugin)
            WriteFile(folder / "MV Morvane.8bf", "filter build 2");
        if (withHelper)
            WriteFile(folder / "MV Morvane Helper.8bi", "helper build 2");
        return folder;
    }

    ConsoleResult Run(const fs::path& program, const std::vector<std::string>& arguments) const
    {
        ConsoleResult result;
        result.code = testsupport::RunProgram(program, arguments, &result.output);
        return result;
    }
    ConsoleResult RunBuilt(const std::vector<std::string>& arguments) const { return Run(MORVANE_CL_PROGRAM, arguments); }

    fs::path data() const { return root / "data"; }
    fs::path trash() const { return root / "share" / "Trash" / "files"; }
    fs::path machine() const { return root / "machine"; }
    fs::path share() const { return root / "share"; }

    testsupport::TempDir root;

private:
    ScopedEnv dataEnv{"MORVANE_DATA_DIR", (root / "data").string()};
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", (root / "run").string()};
    ScopedEnv machineEnv{"MORVANE_MACHINE_REGISTRY_DIR", (root / "machine").string()};
    ScopedEnv shareEnv{"XDG_DATA_HOME", (root / "share").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (root / "config").string()};
    ScopedEnv homeEnv{"HOME", (root / "home").string()};
};

} // namespace consoletest
