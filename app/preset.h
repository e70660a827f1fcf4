// The adjustment preset: a named pair of make-over and reshape blocks with the group mask that
// says which of their groups it carries, stored as one ".mvqp" file:
//
//   mv_morvane_preset
//     id          the identifier (written by the preset base)
//     version     3
//     category    the group mask
//     makeover    skin, eye, eyebrow, mouth: each only when one of its values differs from
//                 its default; "makeover" only when one of them is written
//     reshape     face, eye, nose, mouth: all four whenever one reshape value is not 0
//
// Inside a group element a value is written only when it differs from its default, except
// "eye_colorize", which every make-over "eye" element holds. Values are decimal element
// texts. Reading clamps every value to its field's range, leaves what the file does not hold
// at its default, ignores element order and unknown elements, and takes the first of two
// elements with one name. The file's layout is the two field tables below, which the writer
// and the reader both walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/adjust_param.h"
#include "app/adjustment_preset.h"
#include "foundation/xml_file.h"

constexpr const char* AdjustmentPresetTypeName = "mv_morvane_preset";
constexpr const char* AdjustmentPresetExtension = ".mvqp";

// One value of a preset file: the group element inside "makeover" or "reshape", the key of
// the child that holds it, the field, its range and default, and the preset group it belongs
// to (0: none). The tables list the values in the order they are written.
template <typename Block>
struct PRESET_FIELD {
    const char* element;
    const char* key;
    std::int32_t Block::*field; // null for make-over "eye_colorize", the one boolean
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
    std::uint32_t group;
    const char* legacyKey; // an older name, read when the key is absent; never written
};
using MAKEOVER_FIELD = PRESET_FIELD<MAKEOVER_VALUES>;
using RESHAPE_FIELD = PRESET_FIELD<RESHAPE_VALUES>;

const std::vector<MAKEOVER_FIELD>& MakeoverFields();
const std::vector<RESHAPE_FIELD>& ReshapeFields();

// The "makeover" element of a block, and the block read back from one (null: the defaults).
XmlElementPtr MakeoverToXml(const MAKEOVER_VALUES& values);
void MakeoverFromXml(MAKEOVER_VALUES& values, const TiXmlElement* element);
XmlElementPtr ReshapeToXml(const RESHAPE_VALUES& values);
void ReshapeFromXml(RESHAPE_VALUES& values, const TiXmlElement* element);

class CPreset : public CAdjustmentPreset {
public:
    // The defaults, every group (0x3F) and a fresh identifier.
    CPreset();

    void CopyFrom(const CAdjustmentPreset& source) override;
    void WriteContent(TiXmlElement& root) const override;
    // False without "version". A missing "category" gives 0x37; a present one is clamped to
    // 0..63, so a preset saved with no group reads back with none.
    bool ReadContent(const TiXmlElement& root) override;

    // Names the preset (SetName), takes the mask and both blocks whole, then puts every group
    // outside the mask back to its defaults. redeye_darken belongs to no group and is always
    // taken.
    void FillFromValues(const std::string& presetName, std::int32_t mask, const MAKEOVER_VALUES& makeoverValues,
                        const RESHAPE_VALUES& reshapeValues);

    std::int32_t category = static_cast<std::int32_t>(ADJUST_GROUPS_ALL);
    MAKEOVER_VALUES makeover;
    RESHAPE_VALUES reshape;
};

class CPresets : public CAdjustmentPresets {
public:
    std::unique_ptr<CAdjustmentPreset> CreateEmptyPreset() const override;
};
