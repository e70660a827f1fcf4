#include "foundation/dictionary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16File(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Hexadecimal text of the bytes, each hex letter written as a letter the substitution table
// maps back onto it (A..F shifted by six).
std::string HexForm(const std::string& bytes)
{
    std::string hex;
    for (unsigned char b : bytes)
        for (int digit : {b >> 4, b & 15})
            hex += digit < 10 ? static_cast<char>('0' + digit) : static_cast<char>('A' + digit - 10 + 6);
    return hex;
}

const char16_t* const SampleFile =
    u"// language: test\r\n"
    u"\"IDS_OK\" = \"OK\"\r\n"
    u"\r\n\r\n"
    u"  \"IDS_EQUALS\"\t=  \"a = b\"  \n"
    u"\"IDS_QUOTE\"=\"say \\\"cheese\\\"\"\r"
    u"\"IDS_FORMAT\"=\"Cannot open %@ (%d)\"\n"
    u"\"IDS_LINES\"=\"first\\nsecond\\r\\nthird\"\n"
    u"\"IDS_EMPTY\"=\"\"\n"
    u"\"IDS_WIDE\"=\"Gr\u00FC\u00DFe \U0001F600\"\n"
    u"IDS_BARE=text\n";

TEST(Dictionary, ReadsQuotedEntriesAndKeepsMalformedLinesAsKeys)
{
    testsupport::TempDir dir;
    WriteText(dir / "app.lc", Utf16File(SampleFile) + "\x41");  // an odd trailing byte
    localization::dictionary texts;
    ASSERT_TRUE(texts.Load(dir / "app.lc", false));

    EXPECT_STREQ(texts.GetText("IDS_OK"), "OK");
    EXPECT_STREQ(texts.GetText("IDS_EQUALS"), "a = b");
    EXPECT_STREQ(texts.GetText("IDS_QUOTE"), "say \"cheese\"");
    EXPECT_STREQ(texts.GetText("IDS_FORMAT"), "Cannot open %s (%d)");
    EXPECT_STREQ(texts.GetText("IDS_LINES"), "first\nsecond\r\nthird");
    EXPECT_STREQ(texts.GetText("IDS_LINES"), "first\nsecond\r\nthird") << "a second lookup gives the same text";
    EXPECT_STREQ(texts.GetText("IDS_WIDE"), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");

    // A line without an equals sign is a key with no text; a part that does not unquote
    // makes the whole line the key and the raw rest its text.
    EXPECT_EQ(texts.at("// language: test"), "");
    EXPECT_EQ(texts.at("\"IDS_EMPTY\"=\"\""), "\"\"");
    EXPECT_EQ(texts.at("IDS_BARE=text"), "text");
    EXPECT_EQ(texts.count("IDS_EMPTY"), 0u);
    EXPECT_EQ(texts.size(), 9u);
}

TEST(Dictionary, LookupsOfUnknownKeysShowTheKey)
{
    localization::dictionary texts;
    const char* key = "IDS_NOWHERE";
    EXPECT_EQ(texts.GetText(key), key);
    EXPECT_EQ(texts.GetText(""), nullptr);
    EXPECT_EQ(texts.GetText(nullptr), nullptr);
}

TEST(Dictionary, FilesLoadInOrderAndTheLastDefinitionWins)
{
    testsupport::TempDir dir;
    WriteText(dir / "com.lc", Utf16File(u"\"IDS_A\"=\"one\"\n\"IDS_B\"=\"keep\"\n\"IDS_A\"=\"two\"\n"));
    WriteText(dir / "app.lc", Utf16File(u"\"IDS_A\"=\"three\"\n"));
    WriteText(dir / "bom-only.lc", "\xFF\xFE");
    WriteText(dir / "empty.lc", "");
    localization::dictionary texts;
    ASSERT_TRUE(texts.Load(dir / "com.lc", false));
    EXPECT_STREQ(texts.GetText("IDS_A"), "two");
    ASSERT_TRUE(texts.Load(dir / "app.lc", false));
    EXPECT_STREQ(texts.GetText("IDS_A"), "three");
    EXPECT_STREQ(texts.GetText("IDS_B"), "keep");

    EXPECT_TRUE(texts.Load(dir / "bom-only.lc", false));
    EXPECT_TRUE(texts.Load(dir / "empty.lc", false));
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_FALSE(texts.Load(dir / "missing.lc", false));
    EXPECT_FALSE(texts.Load(fs::path(), false));
    EXPECT_FALSE(texts.Load(dir.path(), false)) << "a folder is not a readable file";
}

TEST(Dictionary, HexadecimalFormReadsLikeThePlainForm)
{
    testsupport::TempDir dir;
    WriteText(dir / "hex.lc", HexForm(Utf16File(u"\"IDS_HEX\"=\"from hex \u00E9\"\n")));
    WriteText(dir / "bad.lc", "0G1");
    localization::dictionary texts;
    ASSERT_TRUE(texts.Load(dir / "hex.lc", true));
    EXPECT_STREQ(texts.GetText("IDS_HEX"), "from hex \xC3\xA9");
    EXPECT_TRUE(texts.Load(dir / "bad.lc", true));
    EXPECT_EQ(texts.size(), 1u);
}

TEST(Dictionary, TranslationsWithOtherPlaceholdersFallBackToEnglish)
{
    testsupport::TempDir dir;
    WriteText(dir / "en.lc", Utf16File(u"\"IDS_OPEN\"=\"Cannot open %@ (%d)\"\n"
                                        u"\"IDS_SAVED\"=\"Saved %d of %d\"\n"
                                        u"\"IDS_ONLY_EN\"=\"English only\"\n"
                                        u"\"IDS_DONE\"=\"100%% done\"\n"));
    WriteText(dir / "app.lc", Utf16File(u"\"IDS_OPEN\"=\"Impossible d'ouvrir %@ (%d)\"\n"
                                         u"\"IDS_SAVED\"=\"%s %d %n\"\n"
                                         u"\"IDS_DONE\"=\"termin\u00E9 %d\"\n"));
    localization::dictionary texts;
    ASSERT_TRUE(texts.Load(dir / "app.lc", false));
    ASSERT_TRUE(texts.LoadFallback(dir / "en.lc"));
    EXPECT_STREQ(texts.GetText("IDS_OPEN"), "Impossible d'ouvrir %s (%d)");
    EXPECT_STREQ(texts.GetText("IDS_SAVED"), "Saved %d of %d");
    EXPECT_STREQ(texts.GetText("IDS_DONE"), "100%% done");
    EXPECT_STREQ(texts.GetText("IDS_ONLY_EN"), "English only");
}

TEST(FormatText, FillsPlaceholdersWithoutEverFormattingTheText)
{
    using localization::FormatText;
    EXPECT_EQ(FormatText("Saved %d of %d (%.1f%%)", {"3", "7", "42.9"}), "Saved 3 of 7 (42.9%)");
    EXPECT_EQ(FormatText("Cannot open %s", {"%s%n%x"}), "Cannot open %s%n%x");
    EXPECT_EQ(FormatText("%s %s %n %s %999999999d end", {"a"}), "a     end");
    EXPECT_EQ(FormatText("trailing %", {"x"}), "trailing x");
    EXPECT_EQ(FormatText(nullptr, {"x"}), "");
    EXPECT_EQ(localization::FormatPlaceholders("%-5d %% %ls %.*f %s"),
              (std::vector<std::string>{"%-5d", "%ls", "%.*f", "%s"}));
}

TEST(HexTextToBytes, ConvertsPairsAndRefusesAnythingElse)
{
    std::vector<std::uint8_t> out;
    EXPECT_EQ(HexTextToBytes(out, "00FF7A", 6, false), 3u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x00, 0xFF, 0x7A}));
    EXPECT_EQ(HexTextToBytes(out, "0GLY", 4, true), 2u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x0A, 0xFA}));

    for (const char* bad : {"0G", "0a", "0Z", "123", "1 "}) {
        out = {1};
        EXPECT_EQ(HexTextToBytes(out, bad, std::char_traits<char>::length(bad), false), 0u) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
    EXPECT_EQ(HexTextToBytes(out, nullptr, 2, true), 0u);
    EXPECT_EQ(HexTextToBytes(out, "", 0, true), 0u);
}

} // namespace
