// GS_COM::CPropVariant: the program's owning holder of one tagged metadata value. Copies are
// deep, the value goes with the holder, and the raw value (type and contents) is readable.
#pragma once

#include "platform/com/propvariant.h"

using PROPVARIANT = platform::PropVariant;

namespace GS_COM {

class CPropVariant : public platform::PropVariant {
public:
    CPropVariant() = default;
    CPropVariant(const platform::PropVariant& value) : platform::PropVariant(value) {}
    const platform::PropVariant& Raw() const { return *this; }
};

} // namespace GS_COM
