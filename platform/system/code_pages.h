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

} // namespace platform
