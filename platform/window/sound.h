// The system's event sounds, played by their freedesktop sound names (the sound theme of the
// desktop, through the desktop's sound library) without waiting for them. Every sound asked
// for is also noted in a record that tests read; tests switch the playing itself off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/message_box_flags.h"

constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_ALIAS_ID = 0x00110000;
// Alias ids: 'S' and a second letter.
constexpr std::uintptr_t SND_ALIAS_SYSTEMASTERISK = 'S' | ('*' << 8);
constexpr std::uintptr_t SND_ALIAS_SYSTEMQUESTION = 'S' | ('?' << 8);
constexpr std::uintptr_t SND_ALIAS_SYSTEMHAND = 'S' | ('H' << 8);
constexpr std::uintptr_t SND_ALIAS_SYSTEMEXCLAMATION = 'S' | ('!' << 8);
constexpr std::uintptr_t SND_ALIAS_SYSTEMDEFAULT = 'S' | ('D' << 8);

namespace platform {

// With SND_ALIAS_ID the sound is an alias id above; false for an unknown one.
bool PlaySound(std::uintptr_t sound, UINT flags);
// The sound of a message box's picture flags (MB_OK: the default sound).
bool MessageBeep(UINT type);

// The freedesktop name of an alias id ("" for an unknown one).
std::string SoundEventName(std::uintptr_t alias);

// The names asked for since the last call, oldest first.
std::vector<std::string> TakePlayedSoundsForTesting();
// False: sounds are only recorded.
void SetSoundOutputForTesting(bool play);

} // namespace platform
