// File primitives that the program's file helpers are built on: unpredictable names,
// exclusive creation, replacing a file while it stays the file it was (all at once by a rename
// where that keeps it so), and removing a folder's contents without ever following a symbolic
// link out of it.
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
// finished content into the file itself instead (WriteIntoFile): not all at once, but with its
// old bytes first copied aside on disk, put back should any step fail, and put back or the new
// bytes kept by the next start should the process end part way. With Road::RenameOnly such a
// file is replaced by the rename all the same, so that a reader always sees one whole file.
//
// The temporary name is the target's (shortened where needed) with a random part, and always
// fits the folder's name limit, so any name the folder takes can be written. A target whose
// own name is longer than the limit is refused before anything is made (ENAMETOOLONG).
class FileReplacer {
public:
    enum class Road {
        KeepTheFile, // the file stays the file it was, written into where a rename cannot keep it
        RenameOnly,  // always a rename: all at once, the file's other names keeping the old bytes
    };
    // `scratch` is the folder of the content's scratch file when the target's folder takes no
    // new file; empty: the system's temporary folder.
    explicit FileReplacer(const std::filesystem::path& target, const std::filesystem::path& scratch = {},
                          Road road = Road::KeepTheFile);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    bool IsOpen() const { return fd >= 0; }
    bool Write(const void* data, std::size_t count);
    // With replace false an existing target (or a link at its name) is kept and Commit fails.
    bool Commit(bool replace = true);
    // The errno of the first step that failed (0: none), so that a caller can tell a full
    // disk from a folder it may not write in.
    int ErrorNumber() const { return error; }
    // Whether that step was writing the content's scratch file, not the target or its folder.
    bool FailedInScratch() const { return error != 0 && inScratch; }
    // Whether that step was keeping the old bytes aside for a write into the file (the file
    // untouched): the unfinished-writes folder refused the copy or its record.
    bool FailedKeepingOldContent() const { return error != 0 && oldNotKept; }
    // Whether the committed content was written into the file itself rather than renamed onto it.
    bool WroteInPlace() const { return wroteInPlace; }
    // Whether the target holds the bytes and length it held before (never written, or written
    // and put back); its change time may still have moved.
    bool LeftFileAsItWas() const { return leftAsItWas; }
    // Where the old bytes are when a failed write into the file could not put them back (the
    // file torn until the next start does); empty otherwise.
    const std::filesystem::path& KeptOldContent() const { return keptOld; }

private:
    void Discard();
    bool CommitInPlace();

    std::filesystem::path scratch;
    std::string targetName;
    std::string temporary; // the temporary file's name in the folder; empty when there is none
    int folderFd = -1;     // the target's folder, where both names are looked up
    int fd = -1;           // the content: the temporary file, or a scratch file
    off_t length = 0;      // the content's bytes so far
    Road road = Road::KeepTheFile;
    bool viaLink = false;  // the target's name is a link to the file written
    bool failed = false;
    bool inScratch = false;
    bool oldNotKept = false;
    bool wroteInPlace = false;
    bool leftAsItWas = true;
    int error = 0;
    int folderError = 0;   // why the folder took no temporary file
    std::filesystem::path keptOld;
};

// The whole of `data` as the target's content, by a rename only (FileReplacer::Road::RenameOnly):
// the program's own stored files, which other processes read without waiting, are never seen
// part written.
bool WriteFileAtomically(const std::filesystem::path& target, const void* data, std::size_t count);

// Deletes everything inside the folder (and, with removeFolder, the folder itself). A link
// is deleted, never followed; the walk never leaves the folder. A path that is not a real
// folder (a file, a link to a folder, nothing) is left alone. What cannot be deleted stays.
void RemoveFolderContents(const std::filesystem::path& folder, bool removeFolder);

} // namespace platform
