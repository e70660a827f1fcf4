#include "platform/imaging/metadata/tiff_structure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::metadata {

bool TiffDirectory::Empty() const { return fields.empty() && subDirectories.empty(); }

namespace {

// A hostile block can chain directories without a loop (each one new); a real one has a few.
constexpr std::size_t kMaxDirectories = 64;
// One value larger than this is not a metadata value; it is skipped, not read into memory.
constexpr std::uint64_t kMaxValueBytes = 256u << 20;

} // namespace

std::uint32_t TiffTypeSize(std::uint16_t type)
{
    switch (type) {
    case kTiffByte: case kTiffAscii: case kTiffSByte: case kTiffUndefined: return 1;
    case kTiffShort: case kTiffSShort: return 2;
    case kTiffLong: case kTiffSLong: case kTiffFloat: case kTiffIfd: return 4;
    case kTiffRational: case kTiffSRational: case kTiffDouble: return 8;
    default: return 0;
    }
}

bool MemorySource::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    if (offset > size_ || size > size_ - offset)
        return false;
    if (size)
        std::memcpy(data, data_ + offset, size);
    return true;
}

FileSource::~FileSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileSource::Open(const std::filesystem::path& path, bool writable)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool FileSource::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    if (fd_ < 0 || offset > size_ || size > size_ - offset)
        return false;
    auto* out = static_cast<std::uint8_t*>(data);
    while (size) {
        ssize_t got = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool FileSource::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (size) {
        ssize_t put = ::pwrite(fd_, in, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        in += put;
        offset += static_cast<std::uint64_t>(put);
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool FileSource::Sync()
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

// ---- Reading ------------------------------------------------------------------------------

bool TiffReader::Open(const ByteSource& source, std::uint64_t base, std::uint64_t size)
{
    source_ = &source;
    base_ = base;
    visited_.clear();
    size_ = std::min(source.Size() > base ? source.Size() - base : 0, size);
    std::uint8_t header[8];
    if (!Read(0, header, sizeof(header)))
        return false;
    if (header[0] == 'I' && header[1] == 'I')
        order_ = ByteOrder::Little;
    else if (header[0] == 'M' && header[1] == 'M')
        order_ = ByteOrder::Big;
    else
        return false;
    if (U16(header + 2) != 42)
        return false;
    first_ = U32(header + 4);
    return true;
}

bool TiffReader::Read(std::uint64_t offset, void* data, std::size_t size) const
{
    if (!source_ || offset > size_ || size > size_ - offset)
        return false;
    return source_->ReadAt(base_ + offset, data, size);
}

std::uint16_t TiffReader::U16(const std::uint8_t* p) const
{
    return order_ == ByteOrder::Little ? static_cast<std::uint16_t>(p[0] | (p[1] << 8))
                                       : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t TiffReader::U32(const std::uint8_t* p) const
{
    if (order_ == ByteOrder::Little)
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint64_t TiffReader::U64(const std::uint8_t* p) const
{
    std::uint64_t a = U32(p), b = U32(p + 4);
    return order_ == ByteOrder::Little ? (a | (b << 32)) : ((a << 32) | b);
}

bool TiffReader::ReadDirectory(std::uint32_t offset, std::vector<TiffEntry>& entries, std::uint32_t* next,
                               std::uint32_t* skipped)
{
    entries.clear();
    if (next)
        *next = 0;
    if (skipped)
        *skipped = 0;
    if (!source_ || offset < 8 || visited_.size() >= kMaxDirectories || !visited_.insert(offset).second)
        return false;
    std::uint8_t countBytes[2];
    if (!Read(offset, countBytes, 2))
        return false;
    const std::uint32_t count = U16(countBytes);
    std::vector<std::uint8_t> table(std::size_t(count) * 12 + 4);
    const std::uint64_t tableStart = std::uint64_t(offset) + 2;
    bool hasNext = true;
    if (!Read(tableStart, table.data(), table.size())) {
        // Writers often end the last directory without its next pointer: accept that, but
        // never a table cut short.
        hasNext = false;
        if (!Read(tableStart, table.data(), table.size() - 4))
            return false;
    }
    if (next && hasNext)
        *next = U32(table.data() + std::size_t(count) * 12);
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = table.data() + std::size_t(i) * 12;
        TiffEntry entry;
        entry.tag = U16(e);
        entry.type = U16(e + 2);
        entry.count = U32(e + 4);
        entry.entryOffset = tableStart + std::uint64_t(i) * 12;
        const std::uint64_t bytes = std::uint64_t(TiffTypeSize(entry.type)) * entry.count;
        if (TiffTypeSize(entry.type) == 0 || bytes > kMaxValueBytes) {
            if (skipped)
                ++*skipped;
            continue;
        }
        if (bytes <= 4) {
            entry.valueOffset = entry.entryOffset + 8;
            entry.value.assign(e + 8, e + 8 + bytes);
        } else {
            entry.valueOffset = U32(e + 8);
            // Checked before anything is allocated: a hostile count must not cost memory.
            const bool fits = entry.valueOffset <= size_ && bytes <= size_ - entry.valueOffset;
            if (fits)
                entry.value.resize(static_cast<std::size_t>(bytes));
            if (!fits || !Read(entry.valueOffset, entry.value.data(), entry.value.size())) {
                if (skipped)
                    ++*skipped;
                continue;
            }
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// ---- Writing ------------------------------------------------------------------------------

void TiffWriter::Put16(std::uint8_t* p, std::uint16_t v) const
{
    if (order_ == ByteOrder::Little) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    } else {
        p[0] = static_cast<std::uint8_t>(v >> 8);
        p[1] = static_cast<std::uint8_t>(v);
    }
}

void TiffWriter::Put32(std::uint8_t* p, std::uint32_t v) const
{
    for (int i = 0; i < 4; ++i) {
        const int shift = order_ == ByteOrder::Little ? 8 * i : 8 * (3 - i);
        p[i] = static_cast<std::uint8_t>(v >> shift);
    }
}

std::vector<std::uint8_t> TiffWriter::WriteStructure(const TiffDirectory& first)
{
    std::vector<std::uint8_t> out(8);
    out[0] = out[1] = order_ == ByteOrder::Little ? 'I' : 'M';
    Put16(out.data() + 2, 42);
    const std::uint32_t offset = AppendDirectory(out, first, 0);
    Put32(out.data() + 4, offset);
    return out;
}

std::uint32_t TiffWriter::AppendDirectory(std::vector<std::uint8_t>& out, const TiffDirectory& directory,
                                          std::uint32_t next, std::uint64_t base)
{
    // Directories start on a word boundary, as the format asks.
    if ((base + out.size()) & 1)
        out.push_back(0);
    const std::uint64_t start = base + out.size();

    // Pointer entries to sub-directories take the place of any stored field of the same tag.
    std::vector<const TiffField*> fields;
    for (const TiffField& f : directory.fields) {
        bool pointer = std::any_of(directory.subDirectories.begin(), directory.subDirectories.end(),
                                   [&](const auto& s) { return s.first == f.tag; });
        if (!pointer)
            fields.push_back(&f);
    }
    struct Slot {
        std::uint16_t tag;
        const TiffField* field; // null for a sub-directory pointer
        const TiffDirectory* sub;
    };
    std::vector<Slot> slots;
    for (const TiffField* f : fields)
        slots.push_back({f->tag, f, nullptr});
    for (const auto& [tag, sub] : directory.subDirectories)
        slots.push_back({tag, nullptr, &sub});
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.tag < b.tag; });

    const std::size_t tablePos = out.size();
    out.resize(out.size() + 2 + slots.size() * 12 + 4, 0);
    Put16(out.data() + tablePos, static_cast<std::uint16_t>(slots.size()));
    Put32(out.data() + tablePos + 2 + slots.size() * 12, next);

    std::vector<std::pair<std::size_t, const TiffDirectory*>> pending;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::size_t e = tablePos + 2 + i * 12;
        Put16(out.data() + e, slots[i].tag);
        if (!slots[i].field) {
            Put16(out.data() + e + 2, kTiffLong);
            Put32(out.data() + e + 4, 1);
            pending.emplace_back(e + 8, slots[i].sub);
            continue;
        }
        const TiffField& f = *slots[i].field;
        Put16(out.data() + e + 2, f.type);
        Put32(out.data() + e + 4, f.count);
        if (f.value.size() <= 4) {
            std::copy(f.value.begin(), f.value.end(), out.begin() + static_cast<std::ptrdiff_t>(e + 8));
        } else {
            if ((base + out.size()) & 1)
                out.push_back(0);
            Put32(out.data() + e + 8, static_cast<std::uint32_t>(base + out.size()));
            out.insert(out.end(), f.value.begin(), f.value.end());
        }
    }
    for (const auto& [at, sub] : pending) {
        const std::uint32_t subOffset = AppendDirectory(out, *sub, 0, base);
        Put32(out.data() + at, subOffset);
    }
    return static_cast<std::uint32_t>(start);
}

} // namespace platform::metadata
