// The language dictionary: every text a user sees, looked up by its IDS_ key. Language files
// (".lc") are UTF-16 little-endian text, one entry a line: "KEY" = "text". Texts may hold
// format placeholders (written "%@" or "%s" in the file); a text is only ever an argument of
// formatting (FormatText), never a format, and a translated text whose placeholders differ
// from its English original is replaced by the English one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace localization {

class dictionary : public std::map<std::string, std::string> {
public:
    dictionary() = default;
    virtual ~dictionary() = default;

    // Adds every line of the file; a key defined again takes the new text. False when the
    // path is empty or the file is not readable (the caller then loads the English file);
    // true otherwise, even when nothing could be read. hexForm: the file is stored as
    // hexadecimal text with substituted letters (HexTextToBytes).
    bool Load(const std::filesystem::path& path, bool hexForm);

    // Loads an English file as the reference of the texts loaded with Load: it answers for
    // keys they lack and for texts whose placeholders do not match it.
    bool LoadFallback(const std::filesystem::path& path, bool hexForm = false);

    // Null for a null or empty key; the key itself when no file defines it; else the text,
    // with "\r" and "\n" turned into line breaks. The pointer stays valid until the entry is
    // defined again.
    const char* GetText(const char* key) const;

private:
    std::map<std::string, std::string> english;
};

// The process-wide dictionary, filled once at start-up before other threads run.
dictionary& GetDictionary();

// The text with each placeholder ("%s", "%d", "%.2f", ...) replaced in order by the next
// argument as it stands and "%%" by "%"; callers format numbers themselves. Placeholders
// beyond the arguments become empty. The text is never handed to a formatter.
std::string FormatText(const char* text, std::initializer_list<std::string_view> args);

// The placeholders of a text in order ("%%" is not one), each as written.
std::vector<std::string> FormatPlaceholders(std::string_view text);

} // namespace localization

// Two characters of hexadecimal text per byte. Every character must be a digit or a capital
// letter A to Y; with substitute the letters first go through the program's substitution
// table onto A to F. Returns length / 2, or 0 with the output empty for a null or empty
// text, an odd length or a character outside the alphabet.
std::size_t HexTextToBytes(std::vector<std::uint8_t>& out, const char* text, std::size_t length, bool substitute);
