// The ".mvqp" content: the two field tables, and the writer and reader that walk them.
#include "app/preset.h"

#include <string_view>

namespace {

using M = MAKEOVER_VALUES;
using R = RESHAPE_VALUES;

constexpr std::uint32_t NoGroup = 0;
constexpr std::uint32_t SkinDetails = ADJUST_GROUP_SKIN_DETAILS;
constexpr std::uint32_t SkinColor = ADJUST_GROUP_SKIN_COLOR;
constexpr std::uint32_t Features = ADJUST_GROUP_FACIAL_FEATURES;
constexpr std::uint32_t Reshape = ADJUST_GROUP_RESHAPE;
constexpr std::uint32_t Contour = ADJUST_GROUP_FACE_CONTOUR;

constexpr std::int32_t CurrentVersion = 3;
constexpr std::int32_t MissingCategory = static_cast<std::int32_t>(ADJUST_GROUPS_SELECTABLE);

MAKEOVER_FIELD Skin(const char* key, std::int32_t M::*field, std::int32_t minimum, std::uint32_t group,
                    std::int32_t defaultValue = 0, const char* legacyKey = nullptr)
{
    return {"skin", key, field, minimum, 100, defaultValue, group, legacyKey};
}

MAKEOVER_FIELD Makeover(const char* element, const char* key, std::int32_t M::*field, std::int32_t minimum,
                        std::int32_t maximum = 100, std::int32_t defaultValue = 0, std::uint32_t group = Features)
{
    return {element, key, field, minimum, maximum, defaultValue, group, nullptr};
}

RESHAPE_FIELD Warp(const char* element, const char* key, std::int32_t R::*field)
{
    return {element, key, field, -100, 100, 0, Reshape, nullptr};
}

bool IsDefault(const MAKEOVER_VALUES& values, const MAKEOVER_FIELD& f)
{
    return f.field ? values.*f.field == f.defaultValue : !values.eye_colorize;
}

bool IsDefault(const RESHAPE_VALUES& values, const RESHAPE_FIELD& f)
{
    return values.*f.field == f.defaultValue;
}

void SetDefault(MAKEOVER_VALUES& values, const MAKEOVER_FIELD& f)
{
    if (f.field)
        values.*f.field = f.defaultValue;
    else
        values.eye_colorize = false;
}

void SetDefault(RESHAPE_VALUES& values, const RESHAPE_FIELD& f)
{
    values.*f.field = f.defaultValue;
}

void AppendValue(TiXmlElement& group, const MAKEOVER_VALUES& values, const MAKEOVER_FIELD& f)
{
    if (!f.field)
        group.LinkEndChild(NewXmlBoolElement(values.eye_colorize, f.key).release());
    else if (!IsDefault(values, f))
        group.LinkEndChild(NewXmlIntElement(values.*f.field, f.key).release());
}

void AppendValue(TiXmlElement& group, const RESHAPE_VALUES& values, const RESHAPE_FIELD& f)
{
    if (!IsDefault(values, f))
        group.LinkEndChild(NewXmlIntElement(values.*f.field, f.key).release());
}

void ReadValue(MAKEOVER_VALUES& values, const MAKEOVER_FIELD& f, const TiXmlElement* child)
{
    if (f.field)
        values.*f.field = GetXmlElementInt(child, f.defaultValue, f.minimum, f.maximum);
    else
        values.eye_colorize = GetXmlElementBool(child, false);
}

void ReadValue(RESHAPE_VALUES& values, const RESHAPE_FIELD& f, const TiXmlElement* child)
{
    values.*f.field = GetXmlElementInt(child, f.defaultValue, f.minimum, f.maximum);
}

// The group elements of a table in the order they first appear.
template <typename Block>
std::vector<const char*> ElementsOf(const std::vector<PRESET_FIELD<Block>>& fields)
{
    std::vector<const char*> elements;
    for (const auto& f : fields)
        if (elements.empty() || std::string_view(elements.back()) != f.element)
            elements.push_back(f.element);
    return elements;
}

// Builds `name` with one child per group element. With allGroups every group element is
// written; otherwise only those holding a value that differs from its default.
template <typename Block>
XmlElementPtr BlockToXml(const char* name, const Block& values, const std::vector<PRESET_FIELD<Block>>& fields,
                         bool allGroups)
{
    auto block = std::make_unique<TiXmlElement>(name);
    for (const char* element : ElementsOf(fields)) {
        bool differs = false;
        for (const auto& f : fields)
            if (std::string_view(f.element) == element && !IsDefault(values, f))
                differs = true;
        if (!differs && !allGroups)
            continue;
        auto group = std::make_unique<TiXmlElement>(element);
        for (const auto& f : fields)
            if (std::string_view(f.element) == element)
                AppendValue(*group, values, f);
        block->LinkEndChild(group.release());
    }
    return block;
}

template <typename Block>
void BlockFromXml(Block& values, const TiXmlElement* block, const std::vector<PRESET_FIELD<Block>>& fields)
{
    if (!block)
        return;
    for (const auto& f : fields) {
        const TiXmlElement* group = block->FirstChildElement(f.element);
        if (!group)
            continue;
        const TiXmlElement* child = group->FirstChildElement(f.key);
        if (!child && f.legacyKey)
            child = group->FirstChildElement(f.legacyKey);
        ReadValue(values, f, child);
    }
}

} // namespace

const std::vector<MAKEOVER_FIELD>& MakeoverFields()
{
    static const std::vector<MAKEOVER_FIELD> fields{
        Skin("pores", &M::pores, 0, SkinDetails),
        Skin("wrinkles", &M::wrinkles, 0, SkinDetails),
        Skin("shine", &M::shine, 0, SkinDetails),
        Skin("shadow", &M::shadow, 0, SkinDetails),
        Skin("redness", &M::redness, 0, SkinDetails),
        Skin("yellow", &M::yellow, 0, SkinDetails),
        Skin("smoothing", &M::smoothing, 0, SkinDetails),
        Skin("fine_details", &M::fine_details, -100, SkinDetails, 50, "details"),
        Skin("medium_details", &M::medium_details, -100, SkinDetails, -50),
        Skin("coarse_details", &M::coarse_details, -100, SkinDetails),
        Skin("crows_feet", &M::crows_feet, 0, SkinDetails),
        Skin("dark_circles", &M::dark_circles, -100, SkinDetails, 0, "eye_bag_lighting"),
        Skin("eye_bag", &M::eye_bag, 0, SkinDetails),
        Skin("texture_amount", &M::texture_amount, 0, SkinDetails),
        Skin("texture_size", &M::texture_size, 0, SkinDetails),
        Skin("temp", &M::temp, -100, SkinColor),
        Skin("tint", &M::tint, -100, SkinColor),
        Skin("saturation", &M::saturation, -100, SkinColor),
        Skin("lighting", &M::lighting, -100, SkinColor),
        Skin("contrast", &M::contrast, -100, SkinColor),
        Skin("color_shadow", &M::color_shadow, -100, SkinColor),
        Skin("highlight", &M::highlight, -100, SkinColor),
        Skin("cheek_saturation", &M::cheek_saturation, -100, SkinColor),
        Skin("cheek_color", &M::cheek_color, -100, SkinColor),
        Skin("nose_shadow", &M::nose_shadow, -100, Contour),
        Skin("nose_highlight", &M::nose_highlight, -100, Contour),
        Skin("cheek_shadow", &M::cheek_shadow, -100, Contour),
        Skin("cheek_highlight", &M::cheek_highlight, -100, Contour),
        Skin("jaw_shadow", &M::jaw_shadow, -100, Contour),
        Skin("jaw_highlight", &M::jaw_highlight, -100, Contour),
        Skin("chin_shadow", &M::chin_shadow, -100, Contour),
        Skin("chin_highlight", &M::chin_highlight, -100, Contour),
        Skin("forehead_shadow", &M::forehead_shadow, -100, Contour),
        Skin("forehead_highlight", &M::forehead_highlight, -100, Contour),
        Skin("eye_shadow", &M::eye_shadow, -100, Contour),
        Skin("eye_highlight", &M::eye_highlight, -100, Contour),
        Skin("lip_shadow", &M::lip_shadow, -100, Contour),
        Skin("lip_highlight", &M::lip_highlight, -100, Contour),

        Makeover("eye", "redeye_darken", &M::redeye_darken, 0, 100, 0, NoGroup),
        Makeover("eye", "sharpen", &M::eye_sharpen, 0),
        Makeover("eye", "sharpen_l", &M::eye_sharpen_l, 0),
        Makeover("eye", "sharpen_r", &M::eye_sharpen_r, 0),
        Makeover("eye", "iris", &M::iris, -100),
        Makeover("eye", "iris_l", &M::iris_l, -100),
        Makeover("eye", "iris_r", &M::iris_r, -100),
        Makeover("eye", "eye_sat", &M::eye_sat, -100),
        Makeover("eye", "eye_sat_l", &M::eye_sat_l, -100),
        Makeover("eye", "eye_sat_r", &M::eye_sat_r, -100),
        Makeover("eye", "whites", &M::whites, 0),
        Makeover("eye", "whites_l", &M::whites_l, 0),
        Makeover("eye", "whites_r", &M::whites_r, 0),
        {"eye", "eye_colorize", nullptr, 0, 1, 0, Features, nullptr},
        Makeover("eye", "eye_color", &M::eye_color, -100),
        Makeover("eye", "eye_color_l", &M::eye_color_l, -100),
        Makeover("eye", "eye_color_r", &M::eye_color_r, -100),
        Makeover("eye", "eye_color_sat", &M::eye_color_sat, -100, 100, 25),
        Makeover("eye", "eye_color_sat_l", &M::eye_color_sat_l, -100, 100, 25),
        Makeover("eye", "eye_color_sat_r", &M::eye_color_sat_r, -100, 100, 25),

        Makeover("eyebrow", "sharpen", &M::eyebrow_sharpen, 0),
        Makeover("eyebrow", "sharpen_l", &M::eyebrow_sharpen_l, 0),
        Makeover("eyebrow", "sharpen_r", &M::eyebrow_sharpen_r, 0),
        Makeover("eyebrow", "darken", &M::eyebrow_darken, 0),
        Makeover("eyebrow", "darken_l", &M::eyebrow_darken_l, 0),
        Makeover("eyebrow", "darken_r", &M::eyebrow_darken_r, 0),

        Makeover("mouth", "teeth_whiten", &M::teeth_whiten, 0),
        Makeover("mouth", "teeth_brighten", &M::teeth_brighten, 0),
        Makeover("mouth", "lip_brightness", &M::lip_brightness, -100),
        Makeover("mouth", "lip_contrast", &M::lip_contrast, -100),
        Makeover("mouth", "lip_saturation", &M::lip_saturation, -100),
        Makeover("mouth", "lip_color", &M::lip_color, 0, 360),
    };
    return fields;
}

const std::vector<RESHAPE_FIELD>& ReshapeFields()
{
    static const std::vector<RESHAPE_FIELD> fields{
        Warp("face", "slim_face", &R::slim_face),
        Warp("face", "slim_jaw", &R::slim_jaw),
        Warp("eye", "enlarge", &R::enlarge),
        Warp("eye", "enlarge_l", &R::enlarge_l),
        Warp("eye", "enlarge_r", &R::enlarge_r),
        Warp("eye", "corner_lift", &R::corner_lift),
        Warp("eye", "corner_lift_l", &R::corner_lift_l),
        Warp("eye", "corner_lift_r", &R::corner_lift_r),
        Warp("nose", "slim_nose", &R::slim_nose),
        Warp("nose", "slim_tip", &R::slim_tip),
        Warp("mouth", "smile", &R::smile),
    };
    return fields;
}

XmlElementPtr MakeoverToXml(const MAKEOVER_VALUES& values)
{
    return BlockToXml("makeover", values, MakeoverFields(), false);
}

void MakeoverFromXml(MAKEOVER_VALUES& values, const TiXmlElement* element)
{
    values.Reset();
    BlockFromXml(values, element, MakeoverFields());
}

XmlElementPtr ReshapeToXml(const RESHAPE_VALUES& values)
{
    return BlockToXml("reshape", values, ReshapeFields(), true);
}

void ReshapeFromXml(RESHAPE_VALUES& values, const TiXmlElement* element)
{
    values = RESHAPE_VALUES{};
    BlockFromXml(values, element, ReshapeFields());
}

// ---- CPreset ----

CPreset::CPreset() : CAdjustmentPreset(AdjustmentPresetTypeName) {}

void CPreset::CopyFrom(const CAdjustmentPreset& source)
{
    CAdjustmentPreset::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CPreset*>(&source)) {
        category = other->category;
        makeover = other->makeover;
        reshape = other->reshape;
    }
}

void CPreset::WriteContent(TiXmlElement& root) const
{
    root.LinkEndChild(NewXmlIntElement(CurrentVersion, "version").release());
    root.LinkEndChild(NewXmlIntElement(category, "category").release());
    // The values as they stand: FillFromValues already put the groups outside the mask to
    // their defaults, so they are left out.
    XmlElementPtr makeoverElement = MakeoverToXml(makeover);
    if (makeoverElement->FirstChildElement())
        root.LinkEndChild(makeoverElement.release());
    bool reshaped = false;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        reshaped = reshaped || !IsDefault(reshape, f);
    if (reshaped)
        root.LinkEndChild(ReshapeToXml(reshape).release());
}

bool CPreset::ReadContent(const TiXmlElement& root)
{
    // Every version reads alike; the element only has to be there.
    if (!root.FirstChildElement("version"))
        return false;
    category = GetXmlElementInt(root.FirstChildElement("category"), MissingCategory, 0,
                                static_cast<std::int32_t>(ADJUST_GROUPS_ALL));
    MakeoverFromXml(makeover, root.FirstChildElement("makeover"));
    ReshapeFromXml(reshape, root.FirstChildElement("reshape"));
    return true;
}

void CPreset::FillFromValues(const std::string& presetName, std::int32_t mask, const MAKEOVER_VALUES& makeoverValues,
                             const RESHAPE_VALUES& reshapeValues)
{
    SetName(presetName);
    category = mask;
    makeover = makeoverValues;
    reshape = reshapeValues;
    const auto selected = static_cast<std::uint32_t>(mask);
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.group != NoGroup && (selected & f.group) == 0)
            SetDefault(makeover, f);
    for (const RESHAPE_FIELD& f : ReshapeFields())
        if ((selected & f.group) == 0)
            SetDefault(reshape, f);
}

std::unique_ptr<CAdjustmentPreset> CPresets::CreateEmptyPreset() const
{
    return std::make_unique<CPreset>();
}
