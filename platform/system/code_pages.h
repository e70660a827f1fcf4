// Text encodings. The program's text is UTF-8 throughout; UTF-16 appears only where a file
// format holds it (little-endian code units read byte by byte by the format's reader). The
// conversions never fail: malformed input becomes U+FFFD, one per bad unit or byte.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Valid UTF-8 comes back unchanged; overlong forms, surrogates, code points above U+10FFFF
// and stray bytes are replaced.
std::string RepairUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the character at text[pos] (pos < size) into `code` and moves pos past it; false for
// a byte that begins no valid UTF-8 character (the same ones RepairUtf8 replaces), which moves
// pos by that byte only.
bool DecodeUtf8Strict(std::string_view text, std::size_t& pos, char32_t& code);

// Bytes that may not all be UTF-8 (a file name written in another encoding) carried through
// UTF-16 without loss: valid UTF-8 becomes its UTF-16, and every byte outside it (0x80 to
// 0xFF) the lone low surrogate U+DC80 + (byte - 0x80), which no valid UTF-8 gives. The
// reverse gives back the exact bytes; any other lone surrogate becomes U+FFFD, so a reader
// that knows nothing of the escape sees U+FFFD where a byte was not UTF-8.
std::u16string BytesToUtf16Escaped(std::string_view bytes);
std::string Utf16EscapedToBytes(std::u16string_view text);

// The same escape kept in UTF-8, for a reader that takes valid UTF-8 only: each byte outside
// valid UTF-8 becomes the three bytes U+DC80 + (byte - 0x80) would be (ED B2 80 to ED B3 BF),
// which are no valid UTF-8 themselves. The reverse gives back those bytes and leaves all else
// as it is.
std::string BytesToUtf8Escaped(std::string_view bytes);
std::string Utf8EscapedToBytes(std::string_view text);

} // namespace platform
