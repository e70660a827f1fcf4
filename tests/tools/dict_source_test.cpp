#include "tools/dictgen/dict_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/dictionary.h"
#include "tests/support/test_support.h"

namespace {

using dictgen::Entry;

TEST(DictSource, FragmentsBecomeALanguageFileTheDictionaryReads)
{
    std::vector<Entry> entries;
    std::string error;
    ASSERT_TRUE(dictgen::ParseFragment("# buttons\r\n"
                                       "IDS_OK = OK\r\n"
                                       "\n"
                                       "   # indented comment\n"
                                       "IDS_SAY=She said \"cheese\" = fine\n"
                                       "IDS_PADDED = \"  padded \\\"quoted\\\"  \"\n",
                                       "a.txt", entries, error))
        << error;
    ASSERT_TRUE(dictgen::ParseFragment("IDS_LINES = first\\nsecond\nIDS_WIDE = Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80",
                                       "b.txt", entries, error))
        << error;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].origin, "a.txt:5");

    const std::vector<std::uint8_t> bytes = dictgen::BuildLanguageFile(entries);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    testsupport::TempDir dir;
    std::ofstream(dir / "en.lc", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    localization::dictionary texts;
    ASSERT_TRUE(texts.Load(dir / "en.lc", false));
    EXPECT_EQ(texts.size(), 5u);
    EXPECT_STREQ(texts.GetText("IDS_OK"), "OK");
    EXPECT_STREQ(texts.GetText("IDS_SAY"), "She said \"cheese\" = fine");
    EXPECT_STREQ(texts.GetText("IDS_PADDED"), "  padded \"quoted\"  ");
    EXPECT_STREQ(texts.GetText("IDS_LINES"), "first\nsecond");
    EXPECT_STREQ(texts.GetText("IDS_WIDE"), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
}

TEST(DictSource, AMalformedLineOrAKeyDefinedTwiceIsRefusedWithItsPlace)
{
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {"IDS_A = a\nno equals sign\n", "b.txt:2: expected KEY = text"},
        {"IDS A = a\n", "b.txt:1: the key must be"},
        {" = a\n", "b.txt:1: the key must be"},
        {"IDS_EMPTY =   \n", "b.txt:1: IDS_EMPTY has no text"},
        {"IDS_EMPTY = \"\"\n", "b.txt:1: IDS_EMPTY has no text"},
        {"IDS_BAD = \xC3\x28\n", "b.txt:1: not UTF-8"},
        {"IDS_OVERLONG = \xC0\xAF\n", "b.txt:1: not UTF-8"},
        {"IDS_FIRST = again\n", "b.txt:1: IDS_FIRST is already defined at a.txt:1"},
        {"IDS_TWICE = 1\nIDS_TWICE = 2\n", "b.txt:2: IDS_TWICE is already defined at b.txt:1"},
    };
    for (const auto& c : cases) {
        std::vector<Entry> entries;
        std::string error;
        ASSERT_TRUE(dictgen::ParseFragment("IDS_FIRST = first\n", "a.txt", entries, error));
        EXPECT_FALSE(dictgen::ParseFragment(c.content, "b.txt", entries, error)) << c.content;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

} // namespace
