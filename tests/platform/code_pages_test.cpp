// Bytes that are not all UTF-8 carried through UTF-16 and back without loss, while UTF-8
// comes through as its plain UTF-16 and a reader of plain UTF-16 sees U+FFFD for a byte; the
// same escape kept in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/code_pages.h"

namespace {

TEST(EscapedUtf16, EveryByteStringComesBackExactly)
{
    // Every string of one and two bytes, and a few of three with lead bytes cut short.
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(platform::Utf16EscapedToBytes(platform::BytesToUtf16Escaped(one)), one) << a;
        ASSERT_EQ(platform::Utf8EscapedToBytes(platform::BytesToUtf8Escaped(one)), one) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(platform::Utf16EscapedToBytes(platform::BytesToUtf16Escaped(two)), two) << a << " " << b;
            ASSERT_EQ(platform::Utf8EscapedToBytes(platform::BytesToUtf8Escaped(two)), two) << a << " " << b;
        }
    }
    for (const std::string three : {"\xF0\x9F\x98", "\xE2\x82\xC3", "\xED\xA0\x80", "\xC3\xA9\xE9", "\xED\xB3\xA9"}) {
        EXPECT_EQ(platform::Utf16EscapedToBytes(platform::BytesToUtf16Escaped(three)), three);
        EXPECT_EQ(platform::Utf8EscapedToBytes(platform::BytesToUtf8Escaped(three)), three);
    }
}

TEST(EscapedUtf16, Utf8IsPlainUtf16AndOtherBytesAreLoneSurrogates)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
        std::string plainReading; // what Utf16ToUtf8 makes of the text
    };
    const Case cases[] = {
        {"Latin-1", "/tmp/Caf\xE9.jpg", u"/tmp/Caf\xDCE9.jpg", "/tmp/Caf\xEF\xBF\xBD.jpg"},
        {"UTF-8", "/tmp/Caf\xC3\xA9 \xF0\x9F\x98\x80.jpg", u"/tmp/Caf\u00E9 \U0001F600.jpg",
         "/tmp/Caf\xC3\xA9 \xF0\x9F\x98\x80.jpg"},
        {"a replacement character of its own", "\xEF\xBF\xBD", u"\uFFFD", "\xEF\xBF\xBD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a pair, then a stray byte", "\xF0\x9F\x98\x80\x80", u"\U0001F600\xDC80",
         "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::BytesToUtf16Escaped(c.bytes), c.text) << c.name;
        EXPECT_EQ(platform::Utf16EscapedToBytes(c.text), c.bytes) << c.name;
        EXPECT_EQ(platform::Utf16ToUtf8(c.text), c.plainReading) << c.name;
    }
    EXPECT_EQ(platform::BytesToUtf8Escaped("/tmp/Caf\xE9 \xC3\xA9\x80"), "/tmp/Caf\xED\xB3\xA9 \xC3\xA9\xED\xB2\x80");
    // Lone surrogates that no escape makes stay U+FFFD.
    EXPECT_EQ(platform::Utf16EscapedToBytes(u"\xD800-\xDC41"), "\xEF\xBF\xBD-\xEF\xBF\xBD");
}

} // namespace
