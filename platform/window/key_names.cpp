#include "platform/window/key_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace platform {

namespace {

struct KeyEntry {
    UINT virtualKey;
    UINT scanCode;
    const char* name;
};

// The keys without a letter or digit of their own.
constexpr KeyEntry kNamedKeys[] = {
    {VK_BACK, 0x0E, "Backspace"},   {VK_TAB, 0x0F, "Tab"},          {VK_RETURN, 0x1C, "Enter"},
    {VK_SHIFT, 0x2A, "Shift"},      {VK_LSHIFT, 0x2A, "Shift"},     {VK_RSHIFT, 0x36, "Right Shift"},
    {VK_CONTROL, 0x1D, "Ctrl"},     {VK_LCONTROL, 0x1D, "Ctrl"},    {VK_RCONTROL, 0x61, "Right Ctrl"},
    {VK_MENU, 0x38, "Alt"},         {VK_LMENU, 0x38, "Alt"},        {VK_RMENU, 0x64, "Right Alt"},
    {VK_ESCAPE, 0x01, "Esc"},       {VK_SPACE, 0x39, "Space"},      {VK_PRIOR, 0x68, "Page Up"},
    {VK_NEXT, 0x6D, "Page Down"},   {VK_END, 0x6B, "End"},          {VK_HOME, 0x66, "Home"},
    {VK_LEFT, 0x69, "Left"},        {VK_UP, 0x67, "Up"},            {VK_RIGHT, 0x6A, "Right"},
    {VK_DOWN, 0x6C, "Down"},        {VK_INSERT, 0x6E, "Insert"},    {VK_DELETE, 0x6F, "Delete"},
    {VK_MULTIPLY, 0x37, "Num *"},   {VK_ADD, 0x4E, "Num +"},        {VK_SUBTRACT, 0x4A, "Num -"},
    {VK_DECIMAL, 0x53, "Num Del"},  {VK_DIVIDE, 0x62, "Num /"},     {VK_OEM_PLUS, 0x0D, "="},
    {VK_OEM_COMMA, 0x33, ","},      {VK_OEM_MINUS, 0x0C, "-"},      {VK_OEM_PERIOD, 0x34, "."},
};

// Scan codes of the letter rows and the number pad, in the order of their virtual keys.
constexpr std::array<UINT, 26> kLetterScanCodes = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr std::array<UINT, 10> kDigitScanCodes = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
constexpr std::array<UINT, 10> kNumberPadScanCodes = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
constexpr std::array<UINT, 12> kFunctionScanCodes = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                     0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

constexpr const char* kNumberPadNames[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                           "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
constexpr const char* kFunctionNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

std::string NameOfScanCode(UINT scanCode)
{
    if (scanCode == 0)
        return {};
    for (const KeyEntry& entry : kNamedKeys)
        if (entry.scanCode == scanCode)
            return entry.name;
    for (std::size_t i = 0; i < kLetterScanCodes.size(); ++i)
        if (kLetterScanCodes[i] == scanCode)
            return std::string(1, static_cast<char>('A' + i));
    for (std::size_t i = 0; i < kDigitScanCodes.size(); ++i)
        if (kDigitScanCodes[i] == scanCode)
            return std::string(1, static_cast<char>('0' + i));
    for (std::size_t i = 0; i < kNumberPadScanCodes.size(); ++i)
        if (kNumberPadScanCodes[i] == scanCode)
            return kNumberPadNames[i];
    for (std::size_t i = 0; i < kFunctionScanCodes.size(); ++i)
        if (kFunctionScanCodes[i] == scanCode)
            return kFunctionNames[i];
    return {};
}

} // namespace

UINT MapVirtualKey(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_VSC)
        return 0;
    if (code >= 'A' && code <= 'Z')
        return kLetterScanCodes[code - 'A'];
    if (code >= '0' && code <= '9')
        return kDigitScanCodes[code - '0'];
    if (code >= VK_NUMPAD0 && code < VK_NUMPAD0 + 10)
        return kNumberPadScanCodes[code - VK_NUMPAD0];
    if (code >= VK_F1 && code <= VK_F12)
        return kFunctionScanCodes[code - VK_F1];
    for (const KeyEntry& entry : kNamedKeys)
        if (entry.virtualKey == code)
            return entry.scanCode;
    return 0;
}

int GetKeyNameText(std::int32_t keyData, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string name = NameOfScanCode(static_cast<UINT>(keyData >> 16) & 0xFF);
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

} // namespace platform
