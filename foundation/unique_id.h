// The identifier that names presets and their files: a GUID with its text form
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case hexadecimal). A default identifier holds
// 16 zero bytes; this zero identifier (ZeroUniqueID) means "no preset" and never names one.
// New identifiers come from platform::CreateGuid.
#pragma once

#include "platform/system/guid.h"

class UniqueID {
public:
    UniqueID() = default;
    virtual ~UniqueID() = default;
    UniqueID(const UniqueID&) = default;
    UniqueID& operator=(const UniqueID&) = default;

    // Formats into this object's buffer and returns it.
    const char* ToString();

    // Zeroes the identifier, then parses exactly 36 characters with dashes at 8, 13, 18 and
    // 23 and hexadecimal digits (either case) elsewhere. False leaves it zero.
    bool FromString(const char* text);

    bool operator==(const UniqueID& other) const { return guid == other.guid; }

    GUID guid{};
    char text[37]{};
};

// The zero identifier ("no preset"), and the all-ones identifier, which means nothing to the
// preset code; both built on first use.
const UniqueID& ZeroUniqueID();
const UniqueID& NullUniqueID();
