// The identifier that names presets and their files: a GUID with its text form
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case hexadecimal). The all-ones identifier
// marks the absence of a preset. New identifiers come from platform::CreateGuid.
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

// The all-zero identifier and the null identifier (all bits set), built on first use.
const UniqueID& ZeroUniqueID();
const UniqueID& NullUniqueID();
