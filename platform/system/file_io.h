// File primitives that the program's file helpers are built on: unpredictable names,
// exclusive creation, replacing a file all at once, and removing a folder's contents without
// ever following a symbolic link out of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// Bytes from the kernel's random source; false only when that source fails.
bool RandomBytes(void* out, std::size_t count);

// A new random name part: 16 hexadecimal digits.
std::string RandomNameToken();

// Creates a file that did not exist (O_EXCL) without following a link at its name, readable
// and writable by the owner only. Returns the open descriptor, -1 when the name is taken or
// the folder refuses.
int CreateNewFile(const std::filesystem::path& path);

bool IsReadableFile(const std::filesystem::path& path);

// The longest file name, in bytes, that the file system holding `folder` takes (255 when it
// does not say).
std::size_t NameLimit(const std::filesystem::path& folder);

// The longest start of `name` of at most `bytes` bytes that does not end inside a UTF-8
// sequence, so a shortened name stays valid text where the name was.
std::string ShortenName(const std::string& name, std::size_t bytes);

// Writes a file's new content into a temporary file beside it and renames that over the
// target only at Commit, after every write, the flush to disk and the close succeeded. The
// old file stays untouched by any failure; an uncommitted writer removes its temporary file.
// A replaced file keeps its permissions.
//
// The temporary name is the target's (shortened where needed) with a random part, and always
// fits the folder's name limit, so any name the folder takes can be written. A target whose
// own name is longer than the limit is refused before anything is made (ENAMETOOLONG).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return fd >= 0; }
    bool Write(const void* data, std::size_t count);
    // With replace false an existing target is kept and Commit fails.
    bool Commit(bool replace = true);
    // The errno of the first step that failed (0: none), so that a caller can tell a full
    // disk from a folder it may not write in.
    int ErrorNumber() const { return error; }

private:
    void Discard();

    std::string targetName;
    std::string temporary; // the temporary file's name in the folder; empty when there is none
    int folderFd = -1;     // the target's folder, where both names are looked up
    int fd = -1;
    bool failed = false;
    int error = 0;
};

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, std::size_t count);

// Deletes everything inside the folder (and, with removeFolder, the folder itself). A link
// is deleted, never followed; the walk never leaves the folder. A path that is not a real
// folder (a file, a link to a folder, nothing) is left alone. What cannot be deleted stays.
void RemoveFolderContents(const std::filesystem::path& folder, bool removeFolder);

} // namespace platform
