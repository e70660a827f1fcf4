// Named blocks of memory shared between the user's own processes, on POSIX shared memory.
// What callers rely on:
// - a name is the program's own text (spaces and all); it becomes a system name private to
//   the user ("/morvane-<uid>-" and the escaped name of ipc_folder.h), so another user's
//   process neither meets nor fakes our blocks;
// - Create makes a new block only: it fails when the name exists (AlreadyExists() tells),
//   never opening a block someone else made; the block has mode 0600 and starts zero-filled;
// - the creator removes the name when it closes (or ends its use with Close); a process that
//   opened the block keeps its mapping after that, but no one can open the name again;
// - Open maps the whole block as it really is: size() is the block's size, never a size that
//   a header inside it claims. Blocks of another owner or readable by others are refused;
// - texts inside blocks are UTF-16 little-endian, read and written by the helpers below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class BlockAccess { Read, ReadWrite };

class SharedBlock {
public:
    SharedBlock() = default;
    ~SharedBlock(); // Close()
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // Creates the block `name` of `size` bytes (> 0) and maps it for reading and writing.
    bool Create(std::string_view name, std::size_t size);
    // Creates the first free block among "<base>_1", "<base>_2", ... (up to `lastIndex`);
    // returns its index, 0 when none could be made.
    int CreateNumbered(std::string_view base, std::size_t size, int lastIndex = 1000);
    // Opens an existing block of the user and maps all of it.
    bool Open(std::string_view name, BlockAccess access);
    // Unmaps; the creator also removes the name.
    void Close();

    bool IsOpen() const { return data_ != nullptr; }
    std::uint8_t* data() { return writable_ ? data_ : nullptr; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool writable() const { return writable_; }
    bool created() const { return created_; }
    // Whether the last Create failed because the name was taken.
    bool AlreadyExists() const { return exists_; }
    const std::string& name() const { return name_; }

    // Whether a block of this name exists now (of any owner).
    static bool Exists(std::string_view name);
    // The system's name for a block name; empty when the name cannot be used.
    static std::string SystemName(std::string_view name);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool writable_ = false;
    bool created_ = false;
    bool exists_ = false;
    std::string name_;
    std::string systemName_;
};

// Little-endian 32-bit fields inside a block.
inline std::uint32_t ReadU32LE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int32_t ReadI32LE(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(ReadU32LE(p));
}
inline void WriteU32LE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline void WriteI32LE(std::uint8_t* p, std::int32_t v)
{
    WriteU32LE(p, static_cast<std::uint32_t>(v));
}

// UTF-16 little-endian text of `size` bytes: the characters up to the first zero character,
// or up to the last whole character when there is none. Never reads past `size`.
std::u16string ReadUtf16Text(const std::uint8_t* bytes, std::size_t size);
// Bytes the text needs with its terminating zero.
inline std::size_t Utf16TextBytes(std::u16string_view text)
{
    return 2 * (text.size() + 1);
}
// Writes the text and a zero character; `bytes` holds at least Utf16TextBytes(text).
void WriteUtf16Text(std::uint8_t* bytes, std::u16string_view text);

} // namespace platform
