#include "console/cl_cmd_line.h"

#include <dirent.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "app/preset.h"
#include "console/installer.h"
#include "foundation/com_init.h"
#include "platform/shell/folders.h"
#include "platform/system/file_io.h"
#include "uiframework/file_types.h"

namespace fs = std::filesystem;

namespace {

enum class InstallAction { None, AppInfo, HostModule, FilterPlugin };

constexpr const char* kPresetExtension = AdjustmentPresetExtension;

// A file the batch takes as a photo, by its name: not hidden, with an extension of the photo
// kinds' list that the batch's input list takes photos by (letter case aside).
bool IsPhotoName(const fs::path& path)
{
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    if (name.empty() || name[0] == '.' || dot == std::string::npos)
        return false;
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list;
        CVCTRL::GetFileExtensionList(list, CVCTRL::kAllFileKinds);
        return list;
    }();
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

using platform::IsReadableFile;

} // namespace

const char* const kConsoleUsage =
    "usage: MorvaneCL /i                 write where the program lives, for the filter plug-in\n"
    "       MorvaneCL /insPS [folder]    install the filter plug-in as a link (/insPSf: a copy)\n"
    "       MorvaneCL /insLR             install the catalogue host's module\n"
    "       MorvaneCL /f PHOTOS /p PRESET /o OUTPUT [/tc none|lzw|zip]\n"
    "                                    check a batch command line: a folder or photo, a\n"
    "                                    preset's name or .mvqp file, the output folder\n";

CLrCmdLine::CLrCmdLine() : m_out(&std::cout), m_err(&std::cerr)
{
    m_mutexCreated = m_startMutex.Create(kConsoleMutexName, false);
}

CLrCmdLine::~CLrCmdLine() = default;

CMVMorvaneCL::~CMVMorvaneCL() = default;

void CLrCmdLine::Init()
{
    std::error_code ec;
    m_programFolder = platform::ProgramFolder();
    if (!m_programFolder.empty())
        fs::current_path(m_programFolder, ec);
    m_dictFolder = m_programFolder / "dict";
    m_dataFolder = platform::DataFolder();

    const fs::path dataHome = platform::GetUserFolder(platform::UserFolder::DataHome);
    m_hostFolder = dataHome.empty() ? dataHome : dataHome / kHostUserFolder;
    m_hostModulesFolder = m_hostFolder.empty() ? m_hostFolder : m_hostFolder / kHostModulesFolder;
    m_hostPresetsFolder = m_hostFolder.empty() ? m_hostFolder : m_hostFolder / kHostPresetsFolder;
    if (!m_hostFolder.empty() && fs::is_directory(m_hostFolder, ec)) {
        fs::create_directory(m_hostModulesFolder, ec);
        fs::create_directory(m_hostPresetsFolder, ec);
    }
}

bool CLrCmdLine::OnUnknownOption(int&, int, const char* const*, std::string&)
{
    return false;
}

void CLrCmdLine::Print(const std::string& line)
{
    *m_out << line << std::endl;
}

void CLrCmdLine::Fail(const std::string& line)
{
    Print(line);
    throw 1;
}

int CLrCmdLine::Run(int argc, const char* const* argv)
{
    try {
        if (!m_mutexCreated || argc < 1 || !argv)
            throw 1;
        if (!m_startMutex.Lock(m_lockTimeout))
            throw 1;

        GS_COM::CComAutoInit com;
        std::error_code ec;
        m_startFolder = fs::current_path(ec);
        Init();

        InstallAction action = InstallAction::None;
        bool shortcut = true;
        std::optional<std::string> targetFolder;
        std::string files, preset, collected;

        // The option's value: the next argument; without one the command line is wrong.
        auto value = [&](int& position) -> std::string {
            if (position + 1 >= argc || !argv[position + 1])
                throw 2;
            std::string text = argv[++position];
            collected += text + "\r\n";
            return text;
        };

        for (int position = 1; position < argc && action == InstallAction::None; ++position) {
            const std::string argument = argv[position] ? argv[position] : "";
            if (argument == "/i") {
                action = InstallAction::AppInfo;
            } else if (argument == "/insLR") {
                action = InstallAction::HostModule;
            } else if (argument.compare(0, 6, "/insPS") == 0) {
                action = InstallAction::FilterPlugin;
                shortcut = argument != "/insPSf";
                if (position + 1 < argc && argv[position + 1])
                    targetFolder = argv[position + 1];
            } else if (argument == "/f") {
                files = value(position);
            } else if (argument == "/p") {
                preset = value(position);
            } else if (argument == "/o") {
                m_outputFolder = value(position);
            } else if (argument == "/pf" || argument == "/js") {
                (void)std::atoi(value(position).c_str());
            } else if (argument == "/jq") {
                (void)std::atof(value(position).c_str());
            } else if (argument == "/of") {
                value(position);
            } else if (argument == "/b16") {
                collected += argument + "\r\n";
            } else if (argument == "/tc") {
                const std::string compression = value(position);
                if (compression != "none" && compression != "lzw" && compression != "zip")
                    throw 2;
            } else if (OnUnknownOption(position, argc, argv, collected)) {
                break;
            }
        }

        switch (action) {
        case InstallAction::AppInfo:
            WriteAppInfo();
            throw 0;
        case InstallAction::HostModule:
            WriteAppInfo();
            InstallHostModule();
            throw 0;
        case InstallAction::FilterPlugin:
            WriteAppInfo();
            InstallFilterPlugin(shortcut, targetFolder);
            throw 0;
        case InstallAction::None:
            break;
        }
        // Batch options are only checked: the batch itself runs in the program.
        if (files.empty() || preset.empty() || m_outputFolder.empty())
            throw kExitUsage;
        CheckBatchOptions(files, preset);
        throw kExitDone;
    } catch (int code) {
        m_out->flush();
        if (code == kExitUsage)
            *m_err << kConsoleUsage;
        m_err->flush();
        return code;
    } catch (...) {
        m_out->flush();
        m_err->flush();
        return kExitFailed;
    }
}

void CLrCmdLine::Refuse(int code, const std::string& line)
{
    *m_err << "MorvaneCL: " << line << std::endl;
    throw code;
}

void CLrCmdLine::CheckBatchOptions(const std::string& files, const std::string& preset)
{
    auto fromStart = [&](const std::string& path) {
        return fs::path(path).is_absolute() ? fs::path(path) : m_startFolder / path;
    };
    const fs::path photos = fromStart(files);
    std::error_code ec;
    bool anyPhoto = false;
    if (fs::is_directory(photos, ec)) {
        DIR* folder = ::opendir(photos.c_str());
        if (folder == nullptr)
            Refuse(kExitPhotosUnread, "cannot read the folder " + photos.string() + ": " + std::strerror(errno));
        for (const dirent* entry = ::readdir(folder); entry != nullptr && !anyPhoto; entry = ::readdir(folder))
            anyPhoto = IsPhotoName(entry->d_name) && IsReadableFile(photos / entry->d_name);
        ::closedir(folder);
    } else if (::access(photos.c_str(), R_OK) != 0) {
        Refuse(kExitPhotosUnread, "cannot read " + photos.string() + ": " + std::strerror(errno));
    } else {
        anyPhoto = IsPhotoName(photos) && IsReadableFile(photos);
    }

    // A name is looked up among the presets; a path (or a name with the extension) is a file.
    const fs::path presets = m_dataFolder / "presets";
    const bool path = preset.find('/') != std::string::npos;
    const bool file = preset.ends_with(kPresetExtension);
    const fs::path named = presets / (file ? preset : preset + kPresetExtension);
    fs::path presetFile;
    if (!path && IsReadableFile(named))
        presetFile = named;
    else if ((path || file) && IsReadableFile(fromStart(preset)))
        presetFile = fromStart(preset);
    if (presetFile.empty())
        Refuse(kExitNoPreset, "no preset " + preset + " (the presets are in " + presets.string() + ")");
    // Read as the batch reads the preset it runs with, so a file it would refuse is refused now.
    CPreset read;
    if (!read.LoadFromFile(presetFile, false))
        Refuse(kExitNotAPreset, presetFile.string() + " is not a preset");

    if (!anyPhoto)
        Refuse(kExitNoPhoto, "no photo to process in " + photos.string());

    CheckOutputFolder(fromStart(m_outputFolder));
}

void CLrCmdLine::CheckOutputFolder(const fs::path& output)
{
    // The batch makes a missing output folder, so then the nearest folder that exists must
    // take the new one.
    fs::path folder = output;
    struct stat info {};
    while (::stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        if (error != ENOENT || folder.parent_path() == folder || folder.parent_path().empty())
            Refuse(kExitOutputRefused, "cannot write to the output folder " + output.string() + ": " +
                                           std::strerror(error));
        folder = folder.parent_path();
    }
    if (!S_ISDIR(info.st_mode))
        Refuse(kExitOutputRefused, "cannot write to the output folder " + output.string() + ": " +
                                       folder.string() + " is not a folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        Refuse(kExitOutputRefused, "cannot write to the output folder " + output.string() + ": " +
                                       std::strerror(errno));
}
