// The English language files are kept as UTF-8 text fragments, several per file (one per
// feature area), so that features add their texts in files of their own and merges stay
// plain text. This builds one UTF-16 language file (".lc", the format the dictionary reads)
// from the fragments of one dictionary.
//
// Fragment syntax, one entry a line:
//     IDS_KEY = The text
// The key is letters, digits and underscores; the text runs from after the first "=" to the
// end of the line, trimmed. A text written in double quotes ("  padded  ") is taken as it
// stands between the outer quotes (inner quotes then need a backslash); otherwise double
// quotes in the text are escaped here. "\n" and "\r" stay escapes that the dictionary turns
// into line breaks. Empty lines and lines whose first non-blank character is "#" are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dictgen {

struct Entry {
    std::string key;
    std::string text;   // as the language file quotes it: inner quotes escaped
    std::string origin; // "file:line", for messages
};

// Adds the entries of one fragment's text. False with a message naming origin and line for a
// malformed line, text that is not UTF-8, an empty text, or a key already added (by this or
// an earlier fragment).
bool ParseFragment(const std::string& content, const std::string& origin, std::vector<Entry>& entries,
                   std::string& error);

// The language file's bytes: a byte-order mark, then one line "\"KEY\" = \"text\"" with CR LF
// per entry, in the order given, all UTF-16 little-endian.
std::vector<std::uint8_t> BuildLanguageFile(const std::vector<Entry>& entries);

} // namespace dictgen
