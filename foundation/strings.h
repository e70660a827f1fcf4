// Text helpers of the file layer, dialogs and batch: conversions between code pages,
// replace-all and split. The program's "wide" text is UTF-8 (std::string); UTF-16 is
// std::u16string and appears only where a file format holds it. The ANSI and OEM code pages
// are UTF-8 here too. Conversions empty their output first and answer -1 for a null input,
// 1 for an empty one, else the length of the output in its code units; malformed input
// becomes U+FFFD.
#pragma once

#include <string>
#include <vector>

int WideToOEM(const char16_t* text, std::string& out);
int WideToUTF8(const char16_t* text, std::string& out);
int AnsiToWide(const char* text, std::u16string& out);
int UTF8ToWide(const char* text, std::u16string& out);

// The same for text that is already the program's UTF-8: a copy with malformed sequences
// repaired, so that bytes of unknown origin (a camera's comment) become displayable text.
int WideToOEM(const char* text, std::string& out);
int WideToUTF8(const char* text, std::string& out);
int AnsiToWide(const char* text, std::string& out);
int UTF8ToWide(const char* text, std::string& out);

// Replaces every occurrence left to right, searching on after each inserted replacement (a
// replacement that contains `find` does not loop). 0 for an empty text, a null argument or
// an empty `find`; else the number of replacements.
int ReplaceAll(std::string& text, const char* find, const char* replacement);
int ReplaceAllW(std::string& text, const char* find, const char* replacement);

// Clears the list and adds the non-empty pieces between delimiters, in order; returns the
// list's size. SplitString cuts at "-".
int SplitStringW(std::vector<std::string>& list, const char* text, const char* delimiter);
int SplitString(std::vector<std::string>& list, const char* text);

// The natural order of names as the desktop sorts them: runs of digits compare as numbers
// ("item9" before "item10"), A to Z without regard to case, other bytes as they are. Texts
// equal in that order ("a01", "A1") are told apart by their bytes, so the order is total.
// Negative, zero or positive like strcmp.
int CompareLogicalW(const std::string& a, const std::string& b);

// Trace lines that the file layer hands over; they go nowhere.
inline void TraceStub(const char*, ...) __attribute__((format(printf, 1, 2)));
inline void TraceStub(const char*, ...) {}
