// Files only the current user can touch: a private folder (mode 0700, owned by the user, not
// a link) and files created in it exclusively (mode 0600, never an existing name or a link),
// written by appending through the descriptor opened at creation, so the name is never
// opened again and nobody else can add to the file or swap it.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Makes `folder` private: creates it with mode 0700 when missing (its parent must exist);
// an existing folder must be a real folder owned by the user and is narrowed to 0700.
// False when that cannot be ensured.
bool MakePrivateFolder(const std::filesystem::path& folder);

// The user's own folder for short-lived private files: "morvane" in $XDG_RUNTIME_DIR when
// that is set, else "morvane-<uid>" in the system's temporary folder. Not created here.
std::filesystem::path UserRuntimeFolder();

// The files a process names after itself (PrivateFile::CreateForProcess) that outlived it: in
// the private folder, each regular file of the user named "<stem>-<pid>-<start>-<n><suffix>"
// whose process (that pid with that start time) no longer runs is removed; nothing else is
// touched. Answers how many were removed.
int RemoveFilesOfEndedProcesses(const std::filesystem::path& folder, std::string_view stem, std::string_view suffix);

class PrivateFile {
public:
    PrivateFile() = default;
    ~PrivateFile(); // closes the file; the file stays unless Remove was called
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Creates a new file with a random name ending in `suffix` inside the private `folder`
    // (made private first); false when the folder cannot be made private or no name is free.
    bool Create(const std::filesystem::path& folder, std::string_view suffix);
    // The same with a name that tells which process made it, "<stem>-<pid>-<start>-<n><suffix>"
    // (the start time the system gives the process), so that a later start can remove it once
    // this process is gone however it ended (RemoveFilesOfEndedProcesses).
    bool CreateForProcess(const std::filesystem::path& folder, std::string_view stem, std::string_view suffix);
    // Appends all of `data`; false when the file is not open or the write fails.
    bool Append(std::string_view data);
    // Closes and deletes the file.
    void Remove();

    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool CreateNamed(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix);

    int fd_ = -1;
    std::filesystem::path path_;
};

} // namespace platform
