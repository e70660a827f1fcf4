#include "platform/com/propvariant.h"

#include <stdexcept>

namespace platform {

PropVariant PropVariant::Null()
{
    PropVariant v;
    v.type_ = VT_NULL;
    return v;
}

PropVariant PropVariant::Int(VarType type, std::int64_t value)
{
    PropVariant v;
    v.type_ = type;
    switch (type) {
    case VT_I1: v.signed_ = static_cast<std::int8_t>(value); break;
    case VT_I2: v.signed_ = static_cast<std::int16_t>(value); break;
    case VT_I4:
    case VT_INT: v.signed_ = static_cast<std::int32_t>(value); break;
    case VT_I8:
    case VT_CY: v.signed_ = value; break;
    default: throw std::invalid_argument("PropVariant::Int: not a signed integer type");
    }
    return v;
}

PropVariant PropVariant::UInt(VarType type, std::uint64_t value)
{
    PropVariant v;
    v.type_ = type;
    switch (type) {
    case VT_UI1: v.unsigned_ = static_cast<std::uint8_t>(value); break;
    case VT_UI2: v.unsigned_ = static_cast<std::uint16_t>(value); break;
    case VT_UI4:
    case VT_UINT: v.unsigned_ = static_cast<std::uint32_t>(value); break;
    case VT_UI8: v.unsigned_ = value; break;
    default: throw std::invalid_argument("PropVariant::UInt: not an unsigned integer type");
    }
    return v;
}

PropVariant PropVariant::Float(float value)
{
    PropVariant v;
    v.type_ = VT_R4;
    v.real_ = value;
    return v;
}

PropVariant PropVariant::Double(double value)
{
    PropVariant v;
    v.type_ = VT_R8;
    v.real_ = value;
    return v;
}

PropVariant PropVariant::Bool(bool value)
{
    PropVariant v;
    v.type_ = VT_BOOL;
    v.signed_ = value ? -1 : 0; // the variant's "true" is all bits set
    return v;
}

PropVariant PropVariant::Text(VarType type, std::optional<std::string> text)
{
    if (type != VT_LPSTR && type != VT_LPWSTR && type != VT_BSTR)
        throw std::invalid_argument("PropVariant::Text: not a text type");
    PropVariant v;
    v.type_ = type;
    v.text_ = std::move(text);
    return v;
}

PropVariant PropVariant::TextVector(VarType elementType, std::vector<std::string> items)
{
    if (elementType != VT_LPSTR && elementType != VT_LPWSTR)
        throw std::invalid_argument("PropVariant::TextVector: not a text type");
    PropVariant v;
    v.type_ = VT_VECTOR | elementType;
    v.texts_ = std::move(items);
    return v;
}

PropVariant PropVariant::Bytes(VarType type, std::vector<std::uint8_t> bytes)
{
    if (type != VT_BLOB && type != (VT_VECTOR | VT_UI1) && type != (VT_VECTOR | VT_I1))
        throw std::invalid_argument("PropVariant::Bytes: not a byte type");
    PropVariant v;
    v.type_ = type;
    v.bytes_ = std::move(bytes);
    return v;
}

PropVariant PropVariant::UInt64Vector(std::vector<std::uint64_t> items)
{
    PropVariant v;
    v.type_ = VT_VECTOR | VT_UI8;
    v.numbers_ = std::move(items);
    return v;
}

PropVariant PropVariant::Object(std::shared_ptr<PropObject> object)
{
    PropVariant v;
    v.type_ = VT_UNKNOWN;
    v.object_ = std::move(object);
    return v;
}

bool operator==(const PropVariant& a, const PropVariant& b)
{
    return a.type_ == b.type_ && a.signed_ == b.signed_ && a.unsigned_ == b.unsigned_ &&
           a.real_ == b.real_ && a.text_ == b.text_ && a.texts_ == b.texts_ &&
           a.bytes_ == b.bytes_ && a.numbers_ == b.numbers_ && a.object_ == b.object_;
}

} // namespace platform
