#include "app/plugin_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "face/face_model.h"
#include "foundation/files.h"
#include "foundation/image_data_info.h"

namespace {

namespace fs = std::filesystem;

// The make-over fields in file order with the ranges a stored value is kept to; slot 52,
// eye_colorize, is the flag byte between them.
struct FieldRange {
    std::int32_t MAKEOVER_VALUES::*field;
    std::int32_t low, high;
};

constexpr std::size_t kEyeColorizeSlot = 51; // counted from 0
constexpr std::size_t kMakeoverOffset = 1;
constexpr std::size_t kReshapeOffset = 281;
constexpr std::size_t kEditStateOffset = 325;
constexpr std::int32_t kSigned = -100;

#define MV_FIELD(name, low, high) FieldRange{&MAKEOVER_VALUES::name, low, high}
const FieldRange kMakeoverFields[] = {
    MV_FIELD(redeye_darken, 0, 100), MV_FIELD(redness, 0, 100), MV_FIELD(yellow, 0, 100),
    MV_FIELD(pores, 0, 100), MV_FIELD(wrinkles, 0, 100), MV_FIELD(shine, 0, 100), MV_FIELD(shadow, 0, 100),
    MV_FIELD(smoothing, 0, 100), MV_FIELD(fine_details, kSigned, 100), MV_FIELD(medium_details, kSigned, 100),
    MV_FIELD(coarse_details, kSigned, 100), MV_FIELD(crows_feet, 0, 100), MV_FIELD(dark_circles, kSigned, 100),
    MV_FIELD(eye_bag, 0, 100), MV_FIELD(texture_amount, 0, 100), MV_FIELD(texture_size, 0, 100),
    MV_FIELD(temp, kSigned, 100), MV_FIELD(tint, kSigned, 100), MV_FIELD(saturation, kSigned, 100),
    MV_FIELD(lighting, kSigned, 100), MV_FIELD(contrast, kSigned, 100), MV_FIELD(color_shadow, kSigned, 100),
    MV_FIELD(highlight, kSigned, 100), MV_FIELD(cheek_saturation, kSigned, 100),
    MV_FIELD(cheek_color, kSigned, 100), MV_FIELD(nose_shadow, kSigned, 100), MV_FIELD(cheek_shadow, kSigned, 100),
    MV_FIELD(jaw_shadow, kSigned, 100), MV_FIELD(chin_shadow, kSigned, 100),
    MV_FIELD(forehead_shadow, kSigned, 100), MV_FIELD(eye_shadow, kSigned, 100), MV_FIELD(lip_shadow, kSigned, 100),
    MV_FIELD(nose_highlight, kSigned, 100), MV_FIELD(cheek_highlight, kSigned, 100),
    MV_FIELD(jaw_highlight, kSigned, 100), MV_FIELD(chin_highlight, kSigned, 100),
    MV_FIELD(forehead_highlight, kSigned, 100), MV_FIELD(eye_highlight, kSigned, 100),
    MV_FIELD(lip_highlight, kSigned, 100), MV_FIELD(eye_sharpen, 0, 100), MV_FIELD(eye_sharpen_l, 0, 100),
    MV_FIELD(eye_sharpen_r, 0, 100), MV_FIELD(iris, kSigned, 100), MV_FIELD(iris_l, kSigned, 100),
    MV_FIELD(iris_r, kSigned, 100), MV_FIELD(eye_sat, kSigned, 100), MV_FIELD(eye_sat_l, kSigned, 100),
    MV_FIELD(eye_sat_r, kSigned, 100), MV_FIELD(whites, 0, 100), MV_FIELD(whites_l, 0, 100),
    MV_FIELD(whites_r, 0, 100),
    // slot 52: eye_colorize
    MV_FIELD(eye_color, kSigned, 100), MV_FIELD(eye_color_l, kSigned, 100), MV_FIELD(eye_color_r, kSigned, 100),
    MV_FIELD(eye_color_sat, kSigned, 100), MV_FIELD(eye_color_sat_l, kSigned, 100),
    MV_FIELD(eye_color_sat_r, kSigned, 100), MV_FIELD(eyebrow_sharpen, 0, 100), MV_FIELD(eyebrow_sharpen_l, 0, 100),
    MV_FIELD(eyebrow_sharpen_r, 0, 100), MV_FIELD(eyebrow_darken, 0, 100), MV_FIELD(eyebrow_darken_l, 0, 100),
    MV_FIELD(eyebrow_darken_r, 0, 100), MV_FIELD(teeth_whiten, 0, 100), MV_FIELD(teeth_brighten, 0, 100),
    MV_FIELD(lip_brightness, kSigned, 100), MV_FIELD(lip_contrast, kSigned, 100),
    MV_FIELD(lip_saturation, kSigned, 100), MV_FIELD(lip_color, 0, 360),
};
#undef MV_FIELD
static_assert(std::size(kMakeoverFields) == 69);

std::int32_t RESHAPE_VALUES::*const kReshapeFields[] = {
    &RESHAPE_VALUES::enlarge,     &RESHAPE_VALUES::enlarge_l,     &RESHAPE_VALUES::enlarge_r,
    &RESHAPE_VALUES::corner_lift, &RESHAPE_VALUES::corner_lift_l, &RESHAPE_VALUES::corner_lift_r,
    &RESHAPE_VALUES::slim_nose,   &RESHAPE_VALUES::slim_tip,      &RESHAPE_VALUES::smile,
    &RESHAPE_VALUES::slim_face,   &RESHAPE_VALUES::slim_jaw,
};
static_assert(std::size(kReshapeFields) == 11);

// The file slot of make-over field i of the table (the flag takes slot 52).
std::size_t MakeoverSlot(std::size_t i)
{
    return i < kEyeColorizeSlot ? i : i + 1;
}

void PutI32(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = std::uint8_t(u);
    p[1] = std::uint8_t(u >> 8);
    p[2] = std::uint8_t(u >> 16);
    p[3] = std::uint8_t(u >> 24);
}

std::int32_t GetI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

bool WriteWhole(const fs::path& path, const std::uint8_t* bytes, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    file.close();
    return !file.fail();
}

// A whole file of 1 to `limit` bytes; none when it is missing, empty, larger or unreadable.
std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& path, std::uintmax_t limit)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size == 0 || size > limit)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        return std::nullopt;
    return bytes;
}

// Face blobs and blemish states are small; a file far larger is not ours.
constexpr std::uintmax_t kMaxBlobBytes = 64u << 20;

fs::path FaceFolder(const fs::path& folder, std::int32_t n)
{
    char name[16];
    std::snprintf(name, sizeof(name), "f%d", static_cast<int>(n));
    return folder / name;
}

const char kFingerprintFile[] = "input.fingerprint";

} // namespace

std::vector<std::uint8_t> SaveFaceRecord(const PLUGIN_FACE_RECORD& record)
{
    std::vector<std::uint8_t> bytes(kFaceRecordBytes, 0);
    bytes[0] = record.maskEdited ? 1 : 0;
    for (std::size_t i = 0; i < std::size(kMakeoverFields); ++i)
        PutI32(&bytes[kMakeoverOffset + 4 * MakeoverSlot(i)], record.makeover.*kMakeoverFields[i].field);
    bytes[kMakeoverOffset + 4 * kEyeColorizeSlot] = record.makeover.eye_colorize ? 1 : 0;
    for (std::size_t i = 0; i < std::size(kReshapeFields); ++i)
        PutI32(&bytes[kReshapeOffset + 4 * i], record.reshape.*kReshapeFields[i]);
    for (std::size_t i = 0; i < kFacePointEditFlags; ++i)
        PutI32(&bytes[kEditStateOffset + 4 * i], record.facePointEditState[i]);
    return bytes;
}

std::optional<PLUGIN_FACE_RECORD> LoadFaceRecord(const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length != kFaceRecordBytes)
        return std::nullopt;
    PLUGIN_FACE_RECORD record;
    record.maskEdited = bytes[0] != 0;
    for (std::size_t i = 0; i < std::size(kMakeoverFields); ++i) {
        const FieldRange& f = kMakeoverFields[i];
        record.makeover.*f.field = std::clamp(GetI32(&bytes[kMakeoverOffset + 4 * MakeoverSlot(i)]), f.low, f.high);
    }
    record.makeover.eye_colorize = bytes[kMakeoverOffset + 4 * kEyeColorizeSlot] != 0;
    for (std::size_t i = 0; i < std::size(kReshapeFields); ++i)
        record.reshape.*kReshapeFields[i] = std::clamp(GetI32(&bytes[kReshapeOffset + 4 * i]), -100, 100);
    for (std::size_t i = 0; i < kFacePointEditFlags; ++i)
        record.facePointEditState[i] = GetI32(&bytes[kEditStateOffset + 4 * i]);
    return record;
}

std::uint64_t PixelFingerprint(const CImageDataInfo& image)
{
    // 64-bit FNV-1a over the header, then over each row's pixel bytes eight at a time.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](std::uint64_t v) {
        hash ^= v;
        hash *= 0x100000001b3ull;
        hash ^= hash >> 29;
    };
    mix(std::uint64_t(std::uint32_t(image.width)) << 32 | std::uint32_t(image.height));
    mix(std::uint64_t(std::uint32_t(image.channels)) << 32 | std::uint32_t(image.bytesPerChannel));
    if (!image.IsValid(true))
        return hash;
    const std::size_t rowBytes = std::size_t(image.width) * std::size_t(image.channels * image.bytesPerChannel);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const unsigned char* row = image.GetData() + std::ptrdiff_t(y) * image.stride;
        std::size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + i, 8);
            mix(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, row + i, rowBytes - i);
        mix(tail ^ (std::uint64_t(rowBytes - i) << 56));
    }
    return hash;
}

fs::path PluginDataFolder(const fs::path& dataFolder)
{
    return dataFolder / "plugin-data";
}

std::int32_t SavePluginData(const fs::path& dataFolder, PluginDataDocument& document)
{
    const fs::path folder = PluginDataFolder(dataFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    DeleteFolderContents(folder, false);

    const std::int32_t count = document.FaceCount();
    const std::int32_t range = 3 * count + 1;
    std::int32_t n = 0;
    std::int32_t p = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const fs::path faceFolder = FaceFolder(folder, n);
        fs::create_directories(faceFolder, error);
        bool written = false;
        std::vector<unsigned char> blob;
        if (document.Face(i).SaveData(blob) && !blob.empty())
            written = WriteWhole(faceFolder / "face.dat", blob.data(), blob.size());
        document.SetProgressPos(p + 2, range);
        if (written) {
            const std::vector<std::uint8_t> record = SaveFaceRecord(document.Record(i));
            written = WriteWhole(faceFolder / "data.dat", record.data(), record.size());
        }
        p += 3;
        document.SetProgressPos(p, range);
        if (written)
            ++n;
        else
            DeleteFolderContents(faceFolder, true); // the next face takes this number
    }

    std::vector<std::uint8_t> blemish;
    if (document.SaveBlemishState(blemish) && !blemish.empty())
        WriteWhole(folder / "blemish.dat", blemish.data(), blemish.size());
    std::uint8_t fingerprint[8];
    const std::uint64_t value = PixelFingerprint(document.InputImage());
    std::memcpy(fingerprint, &value, 8);
    WriteWhole(folder / kFingerprintFile, fingerprint, sizeof(fingerprint));
    document.SetProgressPos(p + 1, range);
    return n;
}

std::int32_t LoadPluginData(const fs::path& dataFolder, PluginDataDocument& document)
{
    const fs::path folder = PluginDataFolder(dataFolder);
    // Data made on other pixels would put faces where the photo has none.
    const auto fingerprint = ReadWhole(folder / kFingerprintFile, 8);
    std::uint64_t stored = 0;
    if (!fingerprint || fingerprint->size() != 8)
        return 0;
    std::memcpy(&stored, fingerprint->data(), 8);
    if (stored != PixelFingerprint(document.InputImage()))
        return 0;

    std::int32_t folders = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(error) && !name.empty() && name[0] == 'f')
            ++folders;
    }
    const std::int32_t range = 3 * folders + 1;
    std::int32_t p = 0;
    std::int32_t added = 0;
    for (std::int32_t c = 0; fs::is_directory(FaceFolder(folder, c), error); ++c) {
        const fs::path faceFolder = FaceFolder(folder, c);
        std::unique_ptr<CFace> face;
        if (const auto blob = ReadWhole(faceFolder / "face.dat", kMaxBlobBytes)) {
            face = std::make_unique<CFace>();
            if (face->LoadData(blob->data(), blob->size(), document.InputImage()) == 0)
                face.reset();
        }
        document.SetProgressPos(p + 2, range);
        std::optional<PLUGIN_FACE_RECORD> record;
        if (const auto bytes = ReadWhole(faceFolder / "data.dat", kFaceRecordBytes + 1))
            record = LoadFaceRecord(bytes->data(), bytes->size());
        if (face && record) {
            document.AddFace(std::move(face), *record);
            ++added;
        }
        p += 3;
        document.SetProgressPos(p, range);
    }
    if (const auto blemish = ReadWhole(folder / "blemish.dat", kMaxBlobBytes)) {
        document.LoadBlemishState(blemish->data(), blemish->size());
        document.SetProgressPos(p + 1, range);
    }
    return added;
}
