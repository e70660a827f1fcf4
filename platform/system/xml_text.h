// The one way XML text held in memory reaches TinyXML. The text is copied and ends at its
// first zero byte; its line ends become LF as TinyXML's own file loader makes them; nesting
// deeper than any file of the program is refused before parsing (TinyXML parses, copies and
// frees recursively); and the copy ends in zero bytes, because TinyXML steps over a character
// by the length its lead byte announces before it looks at the bytes, so a text that ends in
// a lead byte would otherwise be read past its end.
//
// A document declared ISO-8859-1 or Windows-1252 is converted to UTF-8 (its declaration then
// says so), so that its accented letters come out as the program's text; other encodings are
// refused. A document without a declared encoding, or declared UTF-8 or ASCII, is read as UTF-8
// (what the program writes), each byte that is not UTF-8 replaced by U+FFFD first, so that
// character references beyond ASCII come out as whole UTF-8 characters and a stray byte takes
// no markup with it. A character reference to a surrogate or past U+10FFFF, which XML forbids,
// reads as U+FFFD too (in text and attribute values; comments and CDATA sections keep it).
//
// Texts keep every blank as written: TinyXML's condensing of white space (leading, trailing and
// repeated blanks, and a leading U+FEFF taken for a byte-order mark) is switched off for the
// process before the first document is read. Blank text between elements is still no text.
#pragma once

#include <string_view>

class TiXmlDocument;

namespace platform {

enum class XmlTextResult {
    Parsed,
    Empty,               // no text before the first zero byte
    TooDeep,             // elements nested deeper than MaxXmlElementDepth
    UnsupportedEncoding, // an encoding other than UTF-8, ASCII, ISO-8859-1 or Windows-1252
    Malformed,           // TinyXML's error is in the document
};

inline constexpr int MaxXmlElementDepth = 256;

// Parses the text into the (empty) document.
XmlTextResult ParseXmlText(TiXmlDocument& document, std::string_view text);

// The text as a caller's message names the result ("malformed XML", ...).
const char* XmlTextResultName(XmlTextResult result);

} // namespace platform
