// The copy of a file's old bytes and the record of the write into it, both made and flushed
// before the file's first byte changes and both gone once its new bytes are down: what a write
// cut off part way leaves for the next start to put right (unfinished_write_recovery.h).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace platform {

class OldContentKeeper {
public:
    OldContentKeeper() = default;
    ~OldContentKeeper(); // closes; what was kept stays unless Drop was called
    OldContentKeeper(const OldContentKeeper&) = delete;
    OldContentKeeper& operator=(const OldContentKeeper&) = delete;

    // Records in the unfinished-writes folder the write of the first `count` bytes of
    // `contentFd` into the file open at `targetFd` (`old`: its state, `target`: its path,
    // `temporary`: the content's own file beside it, if it has one), then copies the file's
    // bytes there. Each flushed to disk, the folder too; both held locked while this process
    // lives. False with the errno in `error`, nothing left behind.
    bool Keep(int targetFd, const struct stat& old, const std::filesystem::path& target, int contentFd, off_t count,
              const std::filesystem::path& temporary, int& error);

    int CopyFd() const { return copyFd; }
    std::filesystem::path CopyPath() const { return folder / copyName; }
    // Removes the copy and the record, the write being over with the file whole.
    void Drop();

private:
    void Close();

    std::filesystem::path folder;
    int folderFd = -1;
    int copyFd = -1;
    int recordFd = -1;
    std::string copyName;
    std::string recordName;
};

} // namespace platform
