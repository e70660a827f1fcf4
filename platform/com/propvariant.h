// A tagged value of the kinds that image metadata and encoder options travel in: the type
// numbers are the ones the program's metadata code was written against (VT_...), so a value
// read from a file keeps the exact type its tag was stored with. Text of the wide kinds
// (VT_LPWSTR, VT_BSTR) is held as UTF-8; VT_LPSTR holds the file's bytes as they are. A
// string kind can also hold no text at all (a null pointer where the format allowed one).
// Values are deep copies of each other; VT_UNKNOWN holds a shared object that is not copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using VarType = std::uint16_t;

constexpr VarType VT_EMPTY = 0;
constexpr VarType VT_NULL = 1;
constexpr VarType VT_I2 = 2;
constexpr VarType VT_I4 = 3;
constexpr VarType VT_R4 = 4;
constexpr VarType VT_R8 = 5;
constexpr VarType VT_CY = 6;
constexpr VarType VT_BSTR = 8;
constexpr VarType VT_BOOL = 11;
constexpr VarType VT_UNKNOWN = 13;
constexpr VarType VT_I1 = 16;
constexpr VarType VT_UI1 = 17;
constexpr VarType VT_UI2 = 18;
constexpr VarType VT_UI4 = 19;
constexpr VarType VT_I8 = 20;
constexpr VarType VT_UI8 = 21;
constexpr VarType VT_INT = 22;
constexpr VarType VT_UINT = 23;
constexpr VarType VT_LPSTR = 30;
constexpr VarType VT_LPWSTR = 31;
constexpr VarType VT_BLOB = 65;
constexpr VarType VT_VECTOR = 0x1000;

// Base of the objects a VT_UNKNOWN value can carry (nested metadata readers).
class PropObject {
public:
    virtual ~PropObject() = default;
};

class PropVariant {
public:
    PropVariant() = default;

    static PropVariant Null();
    static PropVariant Int(VarType type, std::int64_t value);   // VT_I1, I2, I4, INT, I8, CY
    static PropVariant UInt(VarType type, std::uint64_t value); // VT_UI1, UI2, UI4, UINT, UI8
    static PropVariant Float(float value);
    static PropVariant Double(double value);
    static PropVariant Bool(bool value);
    // VT_LPSTR, VT_LPWSTR or VT_BSTR; std::nullopt is a null pointer.
    static PropVariant Text(VarType type, std::optional<std::string> text);
    // VT_VECTOR | VT_LPSTR or VT_VECTOR | VT_LPWSTR.
    static PropVariant TextVector(VarType elementType, std::vector<std::string> items);
    // VT_BLOB, or VT_VECTOR | VT_UI1 / VT_I1.
    static PropVariant Bytes(VarType type, std::vector<std::uint8_t> bytes);
    // VT_VECTOR | VT_UI8 (rationals and the like).
    static PropVariant UInt64Vector(std::vector<std::uint64_t> items);
    static PropVariant Object(std::shared_ptr<PropObject> object);

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VT_EMPTY; }
    void Clear() { *this = PropVariant(); }

    // Numbers as stored: each accessor reads the one field its types use. A signed value is
    // kept sign-extended, an unsigned one zero-extended, both at the width of their type.
    std::int64_t AsInt() const { return signed_; }
    std::uint64_t AsUInt() const { return unsigned_; }
    double AsReal() const { return real_; }
    bool AsBool() const { return signed_ != 0; }
    const std::optional<std::string>& AsText() const { return text_; }
    const std::vector<std::string>& AsTextVector() const { return texts_; }
    const std::vector<std::uint8_t>& AsBytes() const { return bytes_; }
    const std::vector<std::uint64_t>& AsUInt64Vector() const { return numbers_; }
    const std::shared_ptr<PropObject>& AsObject() const { return object_; }

    friend bool operator==(const PropVariant& a, const PropVariant& b);

private:
    VarType type_ = VT_EMPTY;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double real_ = 0.0;
    std::optional<std::string> text_;
    std::vector<std::string> texts_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint64_t> numbers_;
    std::shared_ptr<PropObject> object_;
};

} // namespace platform
