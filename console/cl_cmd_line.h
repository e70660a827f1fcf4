// MorvaneCL, the console companion: it installs the filter plug-in into a filter host's plug-in
// folders, installs a module into the catalogue host's user folder, writes "appinfo.xml" (where
// the desktop program lives, for the plug-in) and validates a batch command line.
//
// How a run reports: every outcome is the exit code, thrown as an int to Run and returned from
// there (the Exit values below); an exception of any other type is 1. Standard output carries
// the install actions' fixed English lines, one per message; a wrong command line gets the
// usage on standard error. A batch command line is checked against the disk, never run: photos
// that cannot be read, an unknown preset, a file that is not a preset, an output folder that
// cannot take files and nothing to process each say so in one line on standard error.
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

// The exit codes of a run (thrown as int).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;       // start failure, lock not had, install failure, unexpected exception
inline constexpr int kExitUsage = 2;        // an option without its value, a wrong value, batch options incomplete
inline constexpr int kExitPhotosUnread = 3; // the photos of "/f" (a folder or a photo) cannot be read
inline constexpr int kExitNoPreset = 4;     // "/p" names no preset the program has
inline constexpr int kExitNoPhoto = 5;      // "/f" holds no photo the batch takes
inline constexpr int kExitNotAPreset = 6;   // the file "/p" names cannot be read as a preset
inline constexpr int kExitOutputRefused = 7; // "/o" cannot take new files

// What a wrong command line is answered with on the error stream.
extern const char* const kConsoleUsage;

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

    // The batch options against the disk: "/f" a readable folder or photo (a relative path from
    // the folder the run began in), "/p" a preset of the data folder's "presets" (by name, or a
    // ".mvqp" file's path) that reads as one, at least one photo the batch would take (by the
    // photo kinds' list the batch's input list uses), and "/o" a folder this process may write
    // (or, when the batch has yet to make it, the nearest folder above it that exists). Each
    // failure says why on the error stream and throws its exit code.
    void CheckBatchOptions(const std::string& files, const std::string& preset);

protected:
    void CheckOutputFolder(const std::filesystem::path& output);
    void InstallFilterPluginTo(bool shortcut, const std::string& folder);
    void Print(const std::string& line);
    [[noreturn]] void Fail(const std::string& line);
    // The line, after "MorvaneCL: ", on the error stream; then the run ends with `code`.
    [[noreturn]] void Refuse(int code, const std::string& line);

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
    std::ostream* m_err;
};

class CMVMorvaneCL : public CLrCmdLine {
public:
    ~CMVMorvaneCL() override;
};
