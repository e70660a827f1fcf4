// The plug-in data of a confirmed filter run, kept in the data folder's "plugin-data" folder
// so that the next run on the same host document starts with the same faces:
//   plugin-data/f<n>/face.dat   the face blob (CFace::SaveData), n counted from 0 without gaps
//   plugin-data/f<n>/data.dat   the face's 605-byte record (below)
//   plugin-data/blemish.dat     the blemish tool's state
//   plugin-data/input.fingerprint  which input pixels the data was made on
// A face folder counts only with both of its files. Every file is outside input: a damaged
// one drops its face (or the blemish state) and reading goes on; loading stops at the first
// missing folder number. Saving first empties the folder. File errors raise no message.
//
// "data.dat", little-endian, no header:
//   0    1 byte   mask-edited flag, 0 or 1
//   1    280      the make-over values, 70 four-byte slots in the fields' order; eye_colorize
//                 (slot 52, offset 205) is one byte 0 or 1 and three bytes without meaning
//   281  44       the reshape values, 11 int32
//   325  280      the face point tool's edit state, 70 int32 flags
// Read back, every value is kept to its field's range and the flags bytes to 0 or 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/adjust_param.h"

class CFace;
class CImageDataInfo;

constexpr std::size_t kFaceRecordBytes = 605;
constexpr std::size_t kFacePointEditFlags = 70;

// What "data.dat" carries of a face's document record.
struct PLUGIN_FACE_RECORD {
    bool maskEdited = false;
    MAKEOVER_VALUES makeover;   // the make-over snapshot at the history's current index
    RESHAPE_VALUES reshape;     // the reshape snapshot at the history's current index
    std::array<std::int32_t, kFacePointEditFlags> facePointEditState{};
};

// The 605 bytes of a record.
std::vector<std::uint8_t> SaveFaceRecord(const PLUGIN_FACE_RECORD& record);
// A record from the bytes of a "data.dat"; none for any length but 605.
std::optional<PLUGIN_FACE_RECORD> LoadFaceRecord(const std::uint8_t* bytes, std::size_t length);

// A fingerprint of an image's pixels (its size, format and every row, without row padding).
std::uint64_t PixelFingerprint(const CImageDataInfo& image);

// The document side of the files, implemented by the application: its faces and their
// records, the loaded photo, the blemish tool's state, and the work thread's progress.
class PluginDataDocument {
public:
    virtual ~PluginDataDocument() = default;
    virtual std::int32_t FaceCount() const = 0;
    virtual const CFace& Face(std::int32_t index) const = 0;
    virtual PLUGIN_FACE_RECORD Record(std::int32_t index) const = 0;
    // Adds a loaded face with its record: the face becomes current, and the live make-over
    // and reshape records take the record's values.
    virtual void AddFace(std::unique_ptr<CFace> face, const PLUGIN_FACE_RECORD& record) = 0;
    // Step image 0: the host's photo, on which loaded faces are rebuilt.
    virtual const CImageDataInfo& InputImage() const = 0;
    // The blemish tool's state as bytes; false when it has none to give.
    virtual bool SaveBlemishState(std::vector<std::uint8_t>& out) const = 0;
    virtual void LoadBlemishState(const std::uint8_t* bytes, std::size_t length) = 0;
    virtual void SetProgressPos(std::int32_t position, std::int32_t range) = 0;
};

// "plugin-data" in the data folder.
std::filesystem::path PluginDataFolder(const std::filesystem::path& dataFolder);
// Replaces the folder's content with the document's faces; returns how many were kept.
std::int32_t SavePluginData(const std::filesystem::path& dataFolder, PluginDataDocument& document);
// Adds the saved faces to the document, and hands the blemish state over; nothing when the
// data was made on other input pixels. Returns how many faces were added.
std::int32_t LoadPluginData(const std::filesystem::path& dataFolder, PluginDataDocument& document);
