#include "foundation/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, Utf16AndUtf8RoundTripIncludingSurrogatePairs)
{
    const std::u16string wide = u"Gr\u00FC\u00DFe \U0001F600 \u65E5";
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 \xE6\x97\xA5";
    std::string narrow;
    EXPECT_EQ(WideToUTF8(wide.c_str(), narrow), static_cast<int>(utf8.size()));
    EXPECT_EQ(narrow, utf8);
    std::u16string back = u"stale";
    EXPECT_EQ(UTF8ToWide(utf8.c_str(), back), static_cast<int>(wide.size()));
    EXPECT_EQ(back, wide);
    EXPECT_EQ(AnsiToWide(utf8.c_str(), back), static_cast<int>(wide.size()));
    EXPECT_EQ(WideToOEM(wide.c_str(), narrow), static_cast<int>(utf8.size()));
}

TEST(TextConversion, NullAndEmptyInputs)
{
    std::string narrow = "stale";
    std::u16string wide = u"stale";
    EXPECT_EQ(WideToUTF8(static_cast<const char16_t*>(nullptr), narrow), -1);
    EXPECT_TRUE(narrow.empty());
    EXPECT_EQ(UTF8ToWide(static_cast<const char*>(nullptr), wide), -1);
    EXPECT_TRUE(wide.empty());
    narrow = "stale";
    EXPECT_EQ(WideToOEM(u"", narrow), 1);
    EXPECT_TRUE(narrow.empty());
    EXPECT_EQ(AnsiToWide("", narrow), 1);
    EXPECT_TRUE(narrow.empty());
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"overlong slash", "a\xC0\xAF" "b", "a" + replacement + replacement + "b"},
        {"stray byte", "\xFF", replacement},
        {"truncated sequence", "x\xE2\x82", "x" + replacement + replacement},
        {"encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"Latin-1 camera comment", "Caf\xE9", "Caf" + replacement},
    };
    for (const auto& c : cases) {
        std::string out;
        AnsiToWide(c.input.c_str(), out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    std::string out;
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    WideToUTF8(loneSurrogate, out);
    EXPECT_EQ(out, "a" + replacement + "b");
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanningTheReplacement)
{
    std::string text = "aaa";
    EXPECT_EQ(ReplaceAllW(text, "a", "aa"), 3);
    EXPECT_EQ(text, "aaaaaa");

    text = "a--b--c";
    EXPECT_EQ(ReplaceAll(text, "--", ""), 2);
    EXPECT_EQ(text, "abc");

    text = "abc";
    EXPECT_EQ(ReplaceAll(text, "", "x"), 0);
    EXPECT_EQ(ReplaceAll(text, nullptr, "x"), 0);
    EXPECT_EQ(ReplaceAll(text, "b", nullptr), 0);
    EXPECT_EQ(text, "abc");
    std::string empty;
    EXPECT_EQ(ReplaceAll(empty, "a", "b"), 0);
}

TEST(Split, KeepsOnlyNonEmptyPiecesInOrder)
{
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(SplitStringW(list, ";;one;;two;", ";"), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two"}));

    EXPECT_EQ(SplitStringW(list, "red, green, , blue", ", "), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"red", "green", "blue"}));

    EXPECT_EQ(SplitString(list, "2024-05-17"), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"2024", "05", "17"}));

    EXPECT_EQ(SplitStringW(list, "whole", ";"), 1);
    EXPECT_EQ(SplitStringW(list, ";;;", ";"), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(SplitStringW(list, nullptr, ";"), 0);
}

TEST(CompareLogical, DigitRunsCompareAsNumbersAndLettersWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"item9", "item10", -1},
        {"item10", "item9", 1},
        {"Sky", "sea", 1},
        {"sky", "Sky", 1}, // equal without case: the bytes decide, so the order stays total
        {"SKY", "sky", -1},
        {"a2b", "a10a", -1},
        {"a007", "a7", -1}, // same number: the bytes decide
        {"x99999999999999999999999", "x100000000000000000000000", -1}, // no overflow
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"same", "same", 0},
    };
    for (const auto& c : cases) {
        const int result = CompareLogicalW(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
