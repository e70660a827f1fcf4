#include "platform/window/key_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string NameOf(UINT virtualKey)
{
    const UINT scanCode = platform::MapVirtualKey(virtualKey, platform::MAPVK_VK_TO_VSC);
    char buffer[50] = {'x'};
    const int length = platform::GetKeyNameText(static_cast<std::int32_t>(scanCode << 16 | 0x40000001u), buffer, 50);
    EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

TEST(KeyNames, EveryVirtualKeyWeKnowHasItsEnglishName)
{
    const struct {
        UINT key;
        const char* name;
    } cases[] = {
        {'A', "A"},
        {'S', "S"},
        {'Z', "Z"},
        {'0', "0"},
        {'9', "9"},
        {VK_F1, "F1"},
        {platform::VK_F12, "F12"},
        {VK_BACK, "Backspace"},
        {VK_RETURN, "Enter"},
        {VK_ESCAPE, "Esc"},
        {VK_SPACE, "Space"},
        {VK_DELETE, "Delete"},
        {VK_LEFT, "Left"},
        {VK_PRIOR, "Page Up"},
        {platform::VK_NUMPAD0 + 7, "Num 7"},
        {platform::VK_ADD, "Num +"},
        {platform::VK_OEM_PLUS, "="},
        {platform::VK_OEM_MINUS, "-"},
        {VK_CONTROL, "Ctrl"},
        {platform::VK_RCONTROL, "Right Ctrl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(c.key), c.name) << "virtual key " << c.key;
}

TEST(KeyNames, AKeyWeDoNotKnowHasNoScanCodeAndNoName)
{
    EXPECT_EQ(platform::MapVirtualKey(0xE7, platform::MAPVK_VK_TO_VSC), 0u);
    EXPECT_EQ(platform::MapVirtualKey('A', 1), 0u) << "only the virtual-key-to-scan-code map is kept";
    EXPECT_EQ(NameOf(0xE7), "");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(platform::GetKeyNameText(0x7F << 16, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(KeyNames, ANameIsCutToTheBuffer)
{
    char buffer[5];
    const UINT scanCode = platform::MapVirtualKey(VK_NEXT, platform::MAPVK_VK_TO_VSC);
    EXPECT_EQ(platform::GetKeyNameText(static_cast<std::int32_t>(scanCode << 16), buffer, 5), 4);
    EXPECT_STREQ(buffer, "Page");
    EXPECT_EQ(platform::GetKeyNameText(static_cast<std::int32_t>(scanCode << 16), nullptr, 5), 0);
}

} // namespace
