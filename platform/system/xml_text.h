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
// (what the program writes), each byte that is not UTF-8 replaced by U+FFFD first (or carried,
// see StrayBytes), so that character references beyond ASCII come out as whole UTF-8 characters
// and a stray byte takes no markup with it. A character reference to U+0000, a surrogate or past
// U+10FFFF, which XML forbids, reads as U+FFFD too, wherever TinyXML reads references (character
// data, the quoted attribute values of start tags and declarations); comments, CDATA sections
// and the rest keep it as written. So, stray bytes replaced, every text and value TinyXML hands
// out is UTF-8 without a zero byte, and the document has the nodes TinyXML makes of the text
// as it stands.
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

// What becomes of a byte that is not UTF-8 in a document read as UTF-8.
enum class StrayBytes {
    Replaced, // U+FFFD
    // Its escape (BytesToUtf8Escaped), which no valid document gives, for a reader that takes
    // the bytes back from the texts it is handed (Utf8EscapedToBytes).
    Carried,
};

// Parses the text into the (empty) document.
XmlTextResult ParseXmlText(TiXmlDocument& document, std::string_view text,
                           StrayBytes strayBytes = StrayBytes::Replaced);

// The text as a caller's message names the result ("malformed XML", ...).
const char* XmlTextResultName(XmlTextResult result);

} // namespace platform
