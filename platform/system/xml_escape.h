// Any bytes kept in an XML file byte for byte. A text that is UTF-8 of characters XML can carry
// (tab, line feed, carriage return and everything from U+0020 up but U+FFFE and U+FFFF) is
// plain and goes into the file as it is, as every earlier build wrote it. Any other text (a byte
// of another encoding, a control character, a zero byte) is written escaped: '%' and each byte
// outside plain text as '%' and two hexadecimal digits, e.g. "/photos/Caf%E9", under a mark of
// the file's own that says so (the key store's "escaped" attribute, a settings element's
// escaped="1").
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool IsPlainXmlText(std::string_view text);

// The escaped form holds only plain text without control characters, so it reads back the same
// from an attribute value or an element's text.
std::string EscapedXmlText(std::string_view bytes);
// A '%' without two hexadecimal digits after it (written by hand) stands for itself.
std::string UnescapedXmlText(std::string_view text);

} // namespace platform
