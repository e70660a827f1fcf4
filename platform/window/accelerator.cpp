#include "platform/window/accelerator.h"

#include <map>
#include <mutex>

#include "platform/window/window.h"

namespace platform {
namespace {

struct Tables {
    std::mutex mutex;
    std::map<HACCEL, std::vector<ACCEL>> tables;
    HACCEL next = 1;
};

Tables& AllTables()
{
    static Tables* tables = new Tables; // lives until the process ends
    return *tables;
}

bool KeyHeld(UINT key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return 0;
    Tables& t = AllTables();
    std::lock_guard<std::mutex> hold(t.mutex);
    const HACCEL table = t.next++;
    t.tables.emplace(table, std::vector<ACCEL>(entries, entries + count));
    return table;
}

bool DestroyAcceleratorTable(HACCEL table)
{
    Tables& t = AllTables();
    std::lock_guard<std::mutex> hold(t.mutex);
    return t.tables.erase(table) != 0;
}

std::vector<ACCEL> GetAcceleratorEntries(HACCEL table)
{
    Tables& t = AllTables();
    std::lock_guard<std::mutex> hold(t.mutex);
    const auto it = t.tables.find(table);
    return it == t.tables.end() ? std::vector<ACCEL>{} : it->second;
}

bool TranslateAccelerator(HWND window, HACCEL table, const Message& message)
{
    if (!window || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN))
        return false;
    const std::vector<ACCEL> entries = GetAcceleratorEntries(table);
    if (entries.empty())
        return false;
    std::uint8_t held = 0;
    if (KeyHeld(VK_SHIFT))
        held |= FSHIFT;
    if (KeyHeld(VK_CONTROL))
        held |= FCONTROL;
    if (KeyHeld(VK_MENU))
        held |= FALT;
    constexpr std::uint8_t modifiers = FSHIFT | FCONTROL | FALT;
    for (const ACCEL& entry : entries) {
        if (!(entry.fVirt & FVIRTKEY) || entry.key != message.wParam || (entry.fVirt & modifiers) != held)
            continue;
        SendMessage(window, WM_COMMAND, MAKELPARAM(entry.cmd, 1), 0);
        return true;
    }
    return false;
}

} // namespace platform
