// MorvaneCL, the console companion: it installs the filter plug-in into a filter host's plug-in
// folders, installs a module into the catalogue host's user folder, writes "appinfo.xml" (where
// the desktop program lives, for the plug-in) and validates a batch command line.
//
// How a run reports: every outcome is the exit code, thrown as an int to Run and returned from
// there (0 done, 1 start or install failure, 2 usage error); an exception of any other type is
// 1. Standard output carries fixed English lines, one per message; parsing errors say nothing.
// Runs of the console by one user follow one another: each holds the user's console lock for
// its whole run and waits at most a minute for it.
#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/ipc/named_mutex.h"

// The console's lock: per user (it lives in the user's own folder) and per product.
inline constexpr const char* kConsoleMutexName = "MV Morvane_console";

class CLrCmdLine {
public:
    CLrCmdLine();
    virtual ~CLrCmdLine();
    CLrCmdLine(const CLrCmdLine&) = delete;
    CLrCmdLine& operator=(const CLrCmdLine&) = delete;

    // Sets up the folders: the program folder (its own executable's, links resolved; made the
    // current folder), the data folder (created), the host folders (their sub-folders created
    // only when the host's folder exists).
    virtual void Init();
    // An argument the option table does not know, at argv[position]. The hook may move the
    // position on; true ends the parsing. The base skips the argument.
    virtual bool OnUnknownOption(int& position, int argc, const char* const* argv, std::string& collected);

    // The whole run: lock, folders, options, actions. Returns the exit code.
    int Run(int argc, const char* const* argv);

    // The actions. Each prints its messages and throws 1 when it fails.
    void WriteAppInfo();
    void InstallHostModule();
    // Into one folder, or with none into every plug-in folder the machine store lists.
    void InstallFilterPlugin(bool shortcut, const std::optional<std::string>& folder);

protected:
    void InstallFilterPluginTo(bool shortcut, const std::string& folder);
    void Print(const std::string& line);
    [[noreturn]] void Fail(const std::string& line);

    platform::NamedMutex m_startMutex;
    bool m_mutexCreated = false;
    std::chrono::milliseconds m_lockTimeout{60000};

    std::string m_moduleFolderName; // nothing sets it: the module install copies nothing
    std::filesystem::path m_startFolder; // the current folder the run began in
    std::filesystem::path m_programFolder;
    std::filesystem::path m_dictFolder;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_hostFolder;
    std::filesystem::path m_hostModulesFolder;
    std::filesystem::path m_hostPresetsFolder;
    std::string m_outputFolder;

    std::ostream* m_out;
};

class CMVMorvaneCL : public CLrCmdLine {
public:
    ~CMVMorvaneCL() override;
};
