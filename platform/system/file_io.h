// File primitives that the program's file helpers are built on: unpredictable names,
// exclusive creation, replacing a file all at once while it stays the file it was, and
// removing a folder's contents without ever following a symbolic link out of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <sys/types.h>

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
//
// The file replaced is the one the target's symbolic links lead to, in its own folder. The
// new file takes the old one's owner, group, extended attributes and mode before the rename.
// Where a rename cannot keep the file what it was (it has more than one name, its folder takes
// no new file, the new file cannot take its owner, group or attributes), Commit writes the
// finished content into the file itself instead, its old bytes kept aside in a scratch file
// and written back should any step fail.
//
// The temporary name is the target's (shortened where needed) with a random part, and always
// fits the folder's name limit, so any name the folder takes can be written. A target whose
// own name is longer than the limit is refused before anything is made (ENAMETOOLONG).
class AtomicFileWriter {
public:
    // `scratch` is the folder of the scratch files (the content, when the target's folder takes
    // no new file, and the old bytes during a write in place); empty: the system's temporary
    // folder.
    explicit AtomicFileWriter(const std::filesystem::path& target, const std::filesystem::path& scratch = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return fd >= 0; }
    bool Write(const void* data, std::size_t count);
    // With replace false an existing target (or a link at its name) is kept and Commit fails.
    bool Commit(bool replace = true);
    // The errno of the first step that failed (0: none), so that a caller can tell a full
    // disk from a folder it may not write in.
    int ErrorNumber() const { return error; }
    // Whether that step was writing a scratch file, not the target or its folder.
    bool FailedInScratch() const { return error != 0 && inScratch; }
    // Whether the committed content was written into the file itself rather than renamed onto it.
    bool WroteInPlace() const { return wroteInPlace; }

private:
    void Discard();
    bool CommitInPlace();

    std::filesystem::path scratch;
    std::string targetName;
    std::string temporary; // the temporary file's name in the folder; empty when there is none
    int folderFd = -1;     // the target's folder, where both names are looked up
    int fd = -1;           // the content: the temporary file, or a scratch file
    off_t length = 0;      // the content's bytes so far
    bool viaLink = false;  // the target's name is a link to the file written
    bool failed = false;
    bool inScratch = false;
    bool wroteInPlace = false;
    int error = 0;
    int folderError = 0;   // why the folder took no temporary file
};

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, std::size_t count);

// Deletes everything inside the folder (and, with removeFolder, the folder itself). A link
// is deleted, never followed; the walk never leaves the folder. A path that is not a real
// folder (a file, a link to a folder, nothing) is left alone. What cannot be deleted stays.
void RemoveFolderContents(const std::filesystem::path& folder, bool removeFolder);

} // namespace platform
