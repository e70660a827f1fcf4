// Every key the program's code asks the dictionary for has a text in each language the build
// ships, so a user never reads a raw IDS_ key. The keys are read from the sources, the texts
// from the language files the build writes beside the program; a key the code only asks
// whether the dictionary defines (an optional text) may be missing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/dictionary.h"
#include "platform/shell/folders.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The folders whose code runs in the program (tests, tools and benchmarks show no text).
constexpr const char* kCodeFolders[] = {"platform",  "foundation", "imageprocess", "face",    "imagefile",
                                        "uiframework", "imageview", "app",          "mainwindow", "batch",
                                        "console",   "filterplugin", "program",     "nivra"};

// A shipped language: its files, loaded in the program's order.
struct Language {
    const char* name;
    std::vector<const char*> files;
};
const Language kLanguages[] = {{"English", {"en_com.lc", "en_cvctrl.lc", "en_wm.lc", "en.lc"}}};

struct CodeKeys {
    std::map<std::string, std::string> asked; // key, the first file that asks for it
    std::set<std::string> optional;           // keys only probed for
};

bool IsKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every "IDS_..." literal of a source text; a literal handed to a "...Defined(" or
// "...Defines(" probe is an optional text. (A plain scan: a regular expression over every
// source takes seconds in an unoptimised build.)
void CollectKeys(const std::string& source, const std::string& file, CodeKeys& keys)
{
    for (std::size_t at = source.find("\"IDS_"); at != std::string::npos; at = source.find("\"IDS_", at + 1)) {
        std::size_t end = at + 1;
        while (end < source.size() && IsKeyCharacter(source[end]))
            ++end;
        if (end >= source.size() || source[end] != '"')
            continue; // the start of a longer text, or a key built by formatting
        const std::string key = source.substr(at + 1, end - at - 1);
        keys.asked.emplace(key, file);
        std::size_t before = at;
        while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1])))
            --before;
        if (before > 0 && source[before - 1] == '(') {
            const std::string_view call = std::string_view(source).substr(0, before - 1);
            if (call.ends_with("Defined") || call.ends_with("Defines"))
                keys.optional.insert(key);
        }
    }
}

CodeKeys ReadCodeKeys()
{
    CodeKeys keys;
    for (const char* folder : kCodeFolders) {
        const fs::path root = testsupport::SourceDir() / folder;
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            CollectKeys(text.str(), fs::relative(path, testsupport::SourceDir()).string(), keys);
        }
    }
    return keys;
}

TEST(DictionaryKeys, TheScanFindsAskedKeysAndTellsProbesApart)
{
    CodeKeys keys;
    CollectKeys("Text(\"IDS_OK\"); if (Defined(\"IDS_LANGID\", text)) {}\n"
                "DictionaryDefines( \"IDS_LOCAL_APPNAME\", t); // \"IDS_COMMENTED\" too\n"
                "\"IDS_PREFIX_\" + name; \"IDS_FORMAT_%s\"",
                "a.cpp", keys);
    const std::set<std::string> optional{"IDS_LANGID", "IDS_LOCAL_APPNAME"};
    EXPECT_EQ(keys.optional, optional);
    for (const char* key : {"IDS_OK", "IDS_LANGID", "IDS_LOCAL_APPNAME", "IDS_COMMENTED", "IDS_PREFIX_"})
        EXPECT_TRUE(keys.asked.count(key)) << key;
    EXPECT_FALSE(keys.asked.count("IDS_FORMAT_")) << "a key built by formatting is no literal key";
}

TEST(DictionaryKeys, EveryKeyTheCodeAsksForHasATextInEachShippedLanguage)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    const CodeKeys keys = ReadCodeKeys();
    ASSERT_GT(keys.asked.size(), 300u) << "the sources were not found under " << testsupport::SourceDir();
    for (const Language& language : kLanguages) {
        localization::dictionary texts;
        for (const char* file : language.files)
            ASSERT_TRUE(texts.Load(platform::ProgramFolder() / "dict" / file, false)) << language.name << ": " << file;
        for (const auto& [key, file] : keys.asked) {
            if (keys.optional.count(key))
                continue;
            EXPECT_STRNE(texts.GetText(key.c_str()), key.c_str())
                << language.name << " has no text for " << key << " (asked for in " << file << ")";
        }
    }
}

} // namespace
