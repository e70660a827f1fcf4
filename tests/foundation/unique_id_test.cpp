#include "foundation/unique_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/com_init.h"

namespace {

TEST(UniqueID, ParsesEitherCaseAndPrintsUpperCase)
{
    UniqueID id;
    ASSERT_TRUE(id.FromString("0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3"));
    EXPECT_EQ(id.guid.Data1, 0x0A1B2C3Du);
    EXPECT_EQ(id.guid.Data2, 0x4E5F);
    EXPECT_EQ(id.guid.Data3, 0x6A7B);
    EXPECT_EQ(id.guid.Data4[0], 0x8C);
    EXPECT_EQ(id.guid.Data4[1], 0x9D);
    EXPECT_EQ(id.guid.Data4[7], 0xF3);
    EXPECT_STREQ(id.ToString(), "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3");
}

TEST(UniqueID, MalformedTextLeavesTheIdentifierZero)
{
    const char* bad[] = {
        "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F",   // 35 characters
        "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F30", // 37 characters
        "0A1B2C3D4-E5F-6A7B-8C9D-AEBFC0D1E2F3",  // dash at 9
        "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2G3",  // a g
        "0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2 3",
        nullptr,
    };
    for (const char* text : bad) {
        UniqueID id;
        id.FromString("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
        EXPECT_FALSE(id.FromString(text)) << (text ? text : "null");
        EXPECT_TRUE(id == ZeroUniqueID()) << (text ? text : "null");
    }
}

TEST(UniqueID, NullAndZeroIdentifiers)
{
    UniqueID null = NullUniqueID();
    EXPECT_STREQ(null.ToString(), "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    UniqueID zero = ZeroUniqueID();
    EXPECT_STREQ(zero.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(null == zero);
}

TEST(UniqueID, NewIdentifiersAreRandomVersionFourAndSurviveTheirText)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        UniqueID id;
        ASSERT_EQ(platform::CreateGuid(id.guid), S_OK);
        EXPECT_EQ(id.guid.Data3 >> 12, 4);
        EXPECT_EQ(id.guid.Data4[0] & 0xC0, 0x80);
        const std::string text = id.ToString();
        seen.insert(text);
        UniqueID back;
        ASSERT_TRUE(back.FromString(text.c_str()));
        EXPECT_TRUE(back == id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(ComAutoInit, NestedGuardsOnOneThread)
{
    GS_COM::CComAutoInit outer;
    EXPECT_EQ(outer.hr, S_OK);
    {
        GS_COM::CComAutoInit inner;
        EXPECT_EQ(inner.hr, S_FALSE);
    }
    GS_COM::CComAutoInit again;
    EXPECT_EQ(again.hr, S_FALSE) << "the outer guard still holds the thread";
}

} // namespace
