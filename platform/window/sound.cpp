#include "platform/window/sound.h"

#include <canberra.h>

#include <mutex>

#include "platform/system/optional_library.h"

namespace platform {

namespace {

struct Sounds {
    std::mutex mutex;
    std::vector<std::string> played;
    bool output = true;
    ca_context* context = nullptr;
    bool contextTried = false;
};

// libcanberra, opened the first time a sound plays: most starts never play one.
struct CanberraApi {
    int (*create)(ca_context**) = nullptr;
    int (*play)(ca_context*, uint32_t, ...) = nullptr;
};

const CanberraApi& Canberra()
{
    static const CanberraApi api = [] {
        static OptionalLibrary library("libcanberra.so.0");
        CanberraApi found;
        found.create = library.Find<decltype(found.create)>("ca_context_create");
        found.play = library.Find<decltype(found.play)>("ca_context_play");
        if (!found.create || !found.play)
            found = {};
        return found;
    }();
    return api;
}

Sounds& State()
{
    static auto* sounds = new Sounds; // lives until the process ends, with its sound context
    return *sounds;
}

} // namespace

std::string SoundEventName(std::uintptr_t alias)
{
    switch (alias) {
    case SND_ALIAS_SYSTEMASTERISK: return "dialog-information";
    case SND_ALIAS_SYSTEMQUESTION: return "dialog-question";
    case SND_ALIAS_SYSTEMHAND: return "dialog-error";
    case SND_ALIAS_SYSTEMEXCLAMATION: return "dialog-warning";
    case SND_ALIAS_SYSTEMDEFAULT: return "bell";
    default: return {};
    }
}

bool PlaySound(std::uintptr_t sound, UINT flags)
{
    if (!(flags & SND_ALIAS_ID))
        return false;
    const std::string name = SoundEventName(sound);
    if (name.empty())
        return false;
    Sounds& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.played.push_back(name);
    if (!s.output)
        return true;
    if (!s.contextTried) {
        s.contextTried = true;
        if (!Canberra().create || Canberra().create(&s.context) != CA_SUCCESS)
            s.context = nullptr;
    }
    // The library plays in the background; a desktop without sound just stays silent.
    if (s.context)
        Canberra().play(s.context, 0, CA_PROP_EVENT_ID, name.c_str(), nullptr);
    return true;
}

bool MessageBeep(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return PlaySound(SND_ALIAS_SYSTEMHAND, SND_ALIAS_ID | SND_ASYNC);
    case MB_ICONQUESTION: return PlaySound(SND_ALIAS_SYSTEMQUESTION, SND_ALIAS_ID | SND_ASYNC);
    case MB_ICONWARNING: return PlaySound(SND_ALIAS_SYSTEMEXCLAMATION, SND_ALIAS_ID | SND_ASYNC);
    case MB_ICONINFORMATION: return PlaySound(SND_ALIAS_SYSTEMASTERISK, SND_ALIAS_ID | SND_ASYNC);
    default: return PlaySound(SND_ALIAS_SYSTEMDEFAULT, SND_ALIAS_ID | SND_ASYNC);
    }
}

std::vector<std::string> TakePlayedSoundsForTesting()
{
    Sounds& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    std::vector<std::string> out;
    out.swap(s.played);
    return out;
}

void SetSoundOutputForTesting(bool play)
{
    Sounds& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.output = play;
}

} // namespace platform
