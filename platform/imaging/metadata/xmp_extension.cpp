#include "platform/imaging/metadata/xmp_extension.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "platform/system/debug_output.h"

namespace platform::metadata {

namespace {

bool SameHex(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The part of `length` from the pieces that claim it; empty when they leave a gap.
std::vector<std::uint8_t> Join(const std::vector<const codecs::XmpExtensionPiece*>& pieces, std::uint32_t length)
{
    std::vector<const codecs::XmpExtensionPiece*> claiming;
    for (const codecs::XmpExtensionPiece* piece : pieces)
        if (piece->length == length)
            claiming.push_back(piece);
    // In order of offset, the first of the file's pieces at one offset first; a byte already
    // placed is not placed again.
    std::stable_sort(claiming.begin(), claiming.end(), [](const auto* a, const auto* b) { return a->offset < b->offset; });
    std::size_t covered = 0;
    for (const codecs::XmpExtensionPiece* piece : claiming) {
        if (piece->offset > covered)
            return {};
        covered = std::max<std::size_t>(covered, piece->offset + piece->bytes.size());
    }
    if (covered != length)
        return {};
    std::vector<std::uint8_t> part(length);
    covered = 0;
    for (const codecs::XmpExtensionPiece* piece : claiming) {
        const std::size_t end = piece->offset + piece->bytes.size();
        if (end <= covered)
            continue;
        std::copy(piece->bytes.begin() + static_cast<std::ptrdiff_t>(covered - piece->offset), piece->bytes.end(),
                  part.begin() + static_cast<std::ptrdiff_t>(covered));
        covered = end;
    }
    return part;
}

} // namespace

std::string XmpExtensionGuid(const std::vector<std::uint8_t>& part)
{
    gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_MD5, part.data(), part.size());
    std::string hex = sum ? sum : "";
    g_free(sum);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    return hex;
}

std::vector<std::uint8_t> JoinXmpExtension(const std::vector<codecs::XmpExtensionPiece>& pieces,
                                           const std::string& guid)
{
    std::vector<const codecs::XmpExtensionPiece*> named;
    std::vector<std::uint32_t> lengths; // in the order the file first claims them
    for (const codecs::XmpExtensionPiece& piece : pieces) {
        if (piece.guid != guid)
            continue;
        named.push_back(&piece);
        if (std::find(lengths.begin(), lengths.end(), piece.length) == lengths.end())
            lengths.push_back(piece.length);
    }
    for (const std::uint32_t length : lengths) {
        std::vector<std::uint8_t> part = Join(named, length);
        if (!part.empty() && SameHex(XmpExtensionGuid(part), guid))
            return part;
    }
    WriteDebugOutput("[platform::metadata] the extended XMP " + guid + " the packet names is " +
                     (named.empty() ? "not in the file" : "not whole or not what its MD5 says") +
                     ": the main packet is read alone\n");
    return {};
}

} // namespace platform::metadata
