// The TIFF structure that EXIF blocks and TIFF files share: a header naming the byte order and
// the first directory, and directories of 12-byte entries whose values lie inline (up to four
// bytes) or at an offset. One reader and one writer, side by side.
//
// The reader treats every byte as hostile: each offset and count is checked against the end of
// the bytes before anything is read, an entry whose value does not fit is skipped (the rest of
// its directory is kept), and a directory offset met a second time is a loop and is not read
// again. Only classic (32-bit offset) TIFF is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::metadata {

enum class ByteOrder { Little, Big };

// TIFF field types.
enum TiffType : std::uint16_t {
    kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5,
    kTiffSByte = 6, kTiffUndefined = 7, kTiffSShort = 8, kTiffSLong = 9, kTiffSRational = 10,
    kTiffFloat = 11, kTiffDouble = 12, kTiffIfd = 13,
};

// Bytes per element of a field type; 0 for a type this reader does not know.
std::uint32_t TiffTypeSize(std::uint16_t type);

// Where the structure's bytes come from: memory or a file, read at absolute offsets.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // False unless all `size` bytes at `offset` were read.
    virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// An open file read with positioned reads; Size() is the size when it was opened.
class FileSource : public ByteSource {
public:
    ~FileSource() override;
    // False when the file cannot be opened for reading (or for reading and writing).
    bool Open(const std::filesystem::path& path, bool writable);
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const override;
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    bool Sync();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct TiffEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint64_t entryOffset = 0; // the 12-byte entry, from the structure's start
    std::uint64_t valueOffset = 0; // the value's first byte, from the structure's start
    std::vector<std::uint8_t> value; // count × TiffTypeSize(type) bytes, as stored
};

class TiffReader {
public:
    // `base` is where the structure starts inside the source (a JPEG's EXIF block starts after
    // its "Exif" identifier; a TIFF file at 0) and `size` how far it reaches at most; nothing
    // outside is read. False when the header is not a classic TIFF header.
    bool Open(const ByteSource& source, std::uint64_t base = 0, std::uint64_t size = UINT64_MAX);

    ByteOrder Order() const { return order_; }
    std::uint32_t FirstDirectory() const { return first_; }

    // Reads the directory at `offset` (from the structure's start): every entry whose value
    // lies inside the bytes, in stored order; `next` is the offset of the following directory
    // (0 when none). False, with no entries, when the directory lies outside the bytes, was
    // read before (a loop), or the reader has already read its limit of directories.
    // `skipped` counts the entries left out because their value did not fit or their type
    // is unknown.
    bool ReadDirectory(std::uint32_t offset, std::vector<TiffEntry>& entries, std::uint32_t* next = nullptr,
                       std::uint32_t* skipped = nullptr);

    // Numbers in the structure's byte order.
    std::uint16_t U16(const std::uint8_t* p) const;
    std::uint32_t U32(const std::uint8_t* p) const;
    std::uint64_t U64(const std::uint8_t* p) const;

private:
    // Reads inside the structure only.
    bool Read(std::uint64_t offset, void* data, std::size_t size) const;

    const ByteSource* source_ = nullptr;
    std::uint64_t base_ = 0;
    std::uint64_t size_ = 0;
    ByteOrder order_ = ByteOrder::Little;
    std::uint32_t first_ = 0;
    std::set<std::uint32_t> visited_;
};

// ---- Writing ------------------------------------------------------------------------------

struct TiffField {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value; // in the byte order of the structure being written
};

struct TiffSubDirectory;

// A directory to write: its fields, and directories that hang under it by a pointer tag
// (34665 EXIF, 34853 GPS, 40965 interoperability). Fields are written in tag order.
struct TiffDirectory {
    std::vector<TiffField> fields;
    std::vector<TiffSubDirectory> subDirectories;
    bool Empty() const;
};

// A directory under its pointer tag, used as a pair of the two.
struct TiffSubDirectory {
    TiffSubDirectory(std::uint16_t tag, TiffDirectory directory) : first(tag), second(std::move(directory)) {}
    std::uint16_t first;
    TiffDirectory second;
};

class TiffWriter {
public:
    explicit TiffWriter(ByteOrder order) : order_(order) {}

    // A whole structure: header, then `first` with everything under it; its next-directory
    // pointer is 0.
    std::vector<std::uint8_t> WriteStructure(const TiffDirectory& first);

    // Appends `directory` (and everything under it) to `out`, whose first byte is the
    // structure's start; returns the directory's offset. `next` is its next-directory pointer.
    std::uint32_t AppendDirectory(std::vector<std::uint8_t>& out, const TiffDirectory& directory,
                                  std::uint32_t next, std::uint64_t base = 0);

    void Put16(std::uint8_t* p, std::uint16_t v) const;
    void Put32(std::uint8_t* p, std::uint32_t v) const;

private:
    ByteOrder order_;
};

// Whether a structure of this many bytes can still be addressed by 32-bit offsets.
constexpr std::uint64_t kMaxClassicTiffSize = 0xFFFFFFF0u;

} // namespace platform::metadata
