#include "platform/imaging/metadata/tiff_values.h"

#include <cstring>

#include "platform/system/code_pages.h"

namespace platform::metadata {

namespace {

constexpr char kAsciiCode[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
constexpr char kUnicodeCode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

std::uint64_t Element(const TiffReader& r, const std::uint8_t* p, std::uint16_t type)
{
    switch (type) {
    case kTiffByte: case kTiffUndefined: return p[0];
    case kTiffSByte: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(p[0])));
    case kTiffShort: return r.U16(p);
    case kTiffSShort: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(r.U16(p))));
    case kTiffLong: case kTiffIfd: return r.U32(p);
    case kTiffSLong: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(r.U32(p))));
    // Numerator in the low half, denominator in the high half, each as stored.
    case kTiffRational: case kTiffSRational: return std::uint64_t(r.U32(p)) | (std::uint64_t(r.U32(p + 4)) << 32);
    default: return 0;
    }
}

VarType ElementVarType(std::uint16_t type)
{
    switch (type) {
    case kTiffByte: return VT_UI1;
    case kTiffSByte: return VT_I1;
    case kTiffShort: return VT_UI2;
    case kTiffSShort: return VT_I2;
    case kTiffLong: case kTiffIfd: return VT_UI4;
    case kTiffSLong: return VT_I4;
    case kTiffRational: return VT_UI8;
    case kTiffSRational: return VT_I8;
    case kTiffFloat: return VT_R4;
    case kTiffDouble: return VT_R8;
    default: return VT_EMPTY;
    }
}

double Real(const TiffReader& r, const std::uint8_t* p, std::uint16_t type)
{
    if (type == kTiffFloat) {
        std::uint32_t bits = r.U32(p);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    std::uint64_t bits = r.U64(p);
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}

std::string TextUpToNul(const std::uint8_t* p, std::size_t size)
{
    if (size == 0)
        return std::string(); // an empty value (its data pointer may be null)
    const void* nul = std::memchr(p, 0, size);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : size;
    return std::string(reinterpret_cast<const char*>(p), length);
}

PropVariant UserComment(const TiffReader& r, const TiffEntry& entry)
{
    const std::vector<std::uint8_t>& v = entry.value;
    if (v.size() >= 8 && std::memcmp(v.data(), kAsciiCode, 8) == 0)
        return PropVariant::Text(VT_LPSTR, TextUpToNul(v.data() + 8, v.size() - 8));
    if (v.size() >= 8 && std::memcmp(v.data(), kUnicodeCode, 8) == 0) {
        std::u16string units;
        for (std::size_t i = 8; i + 1 < v.size(); i += 2) {
            const char16_t unit = r.U16(v.data() + i);
            if (unit == 0)
                break;
            units += unit;
        }
        return PropVariant::Text(VT_LPWSTR, Utf16ToUtf8(units));
    }
    return PropVariant::Bytes(VT_BLOB, v);
}

class FieldBytes {
public:
    explicit FieldBytes(ByteOrder order) : order_(order) {}
    void Put(std::uint64_t v, unsigned size)
    {
        for (unsigned i = 0; i < size; ++i) {
            const unsigned shift = order_ == ByteOrder::Little ? 8 * i : 8 * (size - 1 - i);
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    // A rational: numerator from the low half, then denominator from the high half.
    void PutRational(std::uint64_t v)
    {
        Put(v & 0xFFFFFFFFu, 4);
        Put(v >> 32, 4);
    }
    std::vector<std::uint8_t> bytes;

private:
    ByteOrder order_;
};

void PutNumber(FieldBytes& out, VarType element, std::uint64_t v)
{
    switch (element) {
    case VT_UI1: case VT_I1: out.Put(v, 1); break;
    case VT_UI2: case VT_I2: out.Put(v, 2); break;
    case VT_UI4: case VT_I4: case VT_UINT: case VT_INT: out.Put(v, 4); break;
    case VT_UI8: case VT_I8: out.PutRational(v); break;
    default: break;
    }
}

void PutReal(FieldBytes& out, VarType element, double v)
{
    if (element == VT_R4) {
        float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        out.Put(bits, 4);
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        out.Put(bits, 8);
    }
}

std::uint16_t TiffTypeOf(VarType element)
{
    switch (element) {
    case VT_UI1: return kTiffByte;
    case VT_I1: return kTiffSByte;
    case VT_UI2: return kTiffShort;
    case VT_I2: return kTiffSShort;
    case VT_UI4: case VT_UINT: return kTiffLong;
    case VT_I4: case VT_INT: return kTiffSLong;
    case VT_UI8: return kTiffRational;
    case VT_I8: return kTiffSRational;
    case VT_R4: return kTiffFloat;
    case VT_R8: return kTiffDouble;
    default: return 0;
    }
}

} // namespace

bool EntryToValue(const TiffReader& reader, const TiffEntry& entry, PropVariant& value)
{
    const std::uint32_t size = TiffTypeSize(entry.type);
    if (size == 0 || entry.value.size() != std::size_t(size) * entry.count)
        return false;
    if (entry.type == kTiffAscii) {
        value = PropVariant::Text(VT_LPSTR, TextUpToNul(entry.value.data(), entry.value.size()));
        return true;
    }
    if (entry.type == kTiffUndefined) {
        value = entry.tag == kTagUserComment ? UserComment(reader, entry) : PropVariant::Bytes(VT_BLOB, entry.value);
        return true;
    }
    const VarType element = ElementVarType(entry.type);
    if (entry.type == kTiffByte || entry.type == kTiffSByte) {
        if (entry.count != 1)
            value = PropVariant::Bytes(VT_VECTOR | element, entry.value);
        else if (entry.type == kTiffSByte)
            value = PropVariant::Int(VT_I1, static_cast<std::int8_t>(entry.value[0]));
        else
            value = PropVariant::UInt(VT_UI1, entry.value[0]);
        return true;
    }
    if (entry.type == kTiffFloat || entry.type == kTiffDouble) {
        std::vector<double> reals;
        for (std::uint32_t i = 0; i < entry.count; ++i)
            reals.push_back(Real(reader, entry.value.data() + std::size_t(i) * size, entry.type));
        if (entry.count == 1)
            value = element == VT_R4 ? PropVariant::Float(static_cast<float>(reals[0])) : PropVariant::Double(reals[0]);
        else
            value = PropVariant::RealVector(element, std::move(reals));
        return true;
    }
    std::vector<std::uint64_t> numbers;
    numbers.reserve(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i)
        numbers.push_back(Element(reader, entry.value.data() + std::size_t(i) * size, entry.type));
    const bool isSigned = element == VT_I2 || element == VT_I4 || element == VT_I8;
    if (entry.count == 1)
        value = isSigned ? PropVariant::Int(element, static_cast<std::int64_t>(numbers[0]))
                         : PropVariant::UInt(element, numbers[0]);
    else
        value = PropVariant::IntegerVector(element, std::move(numbers));
    return true;
}

bool ValueToField(std::uint16_t tag, const PropVariant& value, ByteOrder order, TiffField& field)
{
    field = TiffField{};
    field.tag = tag;
    FieldBytes out(order);
    const VarType type = value.Type();
    const VarType element = type & ~VT_VECTOR;
    switch (type) {
    case VT_LPSTR: case VT_LPWSTR: case VT_BSTR: {
        const std::string text = value.AsText().value_or(std::string());
        if (tag == kTagUserComment && type != VT_LPSTR) {
            field.type = kTiffUndefined;
            out.bytes.assign(kUnicodeCode, kUnicodeCode + 8);
            for (char16_t unit : Utf8ToUtf16(text))
                out.Put(unit, 2);
        } else {
            field.type = kTiffAscii;
            out.bytes.assign(text.begin(), text.end());
            out.bytes.push_back(0);
        }
        break;
    }
    case VT_VECTOR | VT_LPSTR: case VT_VECTOR | VT_LPWSTR:
        // Several strings in one ASCII field, each ended by its NUL.
        field.type = kTiffAscii;
        for (const std::string& item : value.AsTextVector()) {
            out.bytes.insert(out.bytes.end(), item.begin(), item.end());
            out.bytes.push_back(0);
        }
        break;
    case VT_BLOB:
        field.type = kTiffUndefined;
        out.bytes = value.AsBytes();
        break;
    case VT_VECTOR | VT_UI1: case VT_VECTOR | VT_I1:
        field.type = TiffTypeOf(element);
        out.bytes = value.AsBytes();
        break;
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: case VT_UI8:
        field.type = TiffTypeOf(type);
        PutNumber(out, type, value.AsUInt());
        break;
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8:
        field.type = TiffTypeOf(type);
        PutNumber(out, type, static_cast<std::uint64_t>(value.AsInt()));
        break;
    case VT_R4: case VT_R8:
        field.type = TiffTypeOf(type);
        PutReal(out, type, value.AsReal());
        break;
    case VT_VECTOR | VT_UI2: case VT_VECTOR | VT_UI4: case VT_VECTOR | VT_UI8:
    case VT_VECTOR | VT_I2: case VT_VECTOR | VT_I4: case VT_VECTOR | VT_I8:
        field.type = TiffTypeOf(element);
        for (std::uint64_t v : value.AsUInt64Vector())
            PutNumber(out, element, v);
        break;
    case VT_VECTOR | VT_R4: case VT_VECTOR | VT_R8:
        field.type = TiffTypeOf(element);
        for (double v : value.AsRealVector())
            PutReal(out, element, v);
        break;
    default:
        return false;
    }
    if (out.bytes.size() > 0xFFFFFFFFu)
        return false;
    field.count = static_cast<std::uint32_t>(out.bytes.size() / TiffTypeSize(field.type));
    field.value = std::move(out.bytes);
    return true;
}

} // namespace platform::metadata
