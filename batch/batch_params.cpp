#include "batch/batch_params.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>

#include "foundation/xml_file.h"

namespace CVCTRL {

namespace {

using ImageProcess::ColorProfile::Profile;

void Append(TiXmlElement* node, XmlElementPtr child)
{
    if (child)
        node->LinkEndChild(child.release());
}

void AppendText(TiXmlElement* node, const char* name, const std::string& text)
{
    Append(node, NewXmlTextElementW(text.c_str(), name));
}

// The element's text, empty without one.
std::string Text(const TiXmlElement* element)
{
    std::string text;
    GetXmlElementText(text, element);
    return text;
}

// The index of the text in the table, or `fallback`.
template <std::size_t N>
std::int32_t Lookup(const std::string& text, const char* const (&names)[N], std::int32_t first, std::int32_t fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return first + static_cast<std::int32_t>(i);
    return fallback;
}

// "true", "yes", "1" / "false", "no", "0", ignoring case; a missing attribute or any other
// value (an empty one too) leaves the value. TinyXML's own boolean query is not used: it stops
// the program on an empty value.
void ReadBoolAttribute(const TiXmlElement* element, const char* name, bool& value)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text == nullptr)
        return;
    const auto is = [text](const char* word) { return strcasecmp(text, word) == 0; };
    if (is("true") || is("yes") || is("1"))
        value = true;
    else if (is("false") || is("no") || is("0"))
        value = false;
}

const char* const kInputTypes[] = {"jpg", "tif", "heif", "png", "bmp", "raw"};
const char* const kSortKeys[] = {"name", "date_time", "size", "type"};
const char* const kOverwrite[] = {"rename", "overwrite", "skip"};
const char* const kRotate[] = {"ccw", "cw", "180"};
const char* const kFlip[] = {"hori", "vert"};

const char* FileTypeText(std::int32_t type)
{
    switch (type) {
    case BATCH_FILE_JPEG:
        return "jpg";
    case BATCH_FILE_TIFF:
        return "tif";
    case BATCH_FILE_PNG:
        return "png";
    default:
        return "bmp";
    }
}

const char* Named(std::int32_t value, const char* const* names, std::int32_t count, const char* fallback)
{
    return value >= 1 && value <= count ? names[value - 1] : fallback;
}

void FormatToXml(const BATCH_FILE_FORMAT& format, TiXmlElement* node)
{
    AppendText(node, "file_type", FileTypeText(format.file_type));
    Append(node, NewXmlIntElement(format.quality, "quality"));
    AppendText(node, "compression", format.compression == 0 ? "none" : (format.compression == 1 ? "lzw" : "zip"));
    AppendText(node, "bit_depth", format.sixteenBit ? "16" : "8");
    if (format.profile != nullptr && format.profile->IsValid())
        AppendText(node, "color_space", format.profile->GetDescription());
    Append(node, NewXmlIntElement(format.remove_metadata, "remove_metadata"));
    Append(node, NewXmlBoolElement(format.remove_all_metadata, "remove_all_metadata"));
}

void FormatFromXml(BATCH_FILE_FORMAT& format, const TiXmlElement* node)
{
    std::string text;
    // A word this program does not write (another program's, a hand edit) reads as JPEG, the
    // format every photo software opens, rather than as BMP.
    if (GetXmlElementText(text, node->FirstChildElement("file_type")))
        format.file_type = text == "bmp"   ? BATCH_FILE_BMP
                           : text == "png" ? BATCH_FILE_PNG
                           : text == "tif" ? BATCH_FILE_TIFF
                                           : BATCH_FILE_JPEG;
    format.quality = GetXmlElementInt(node->FirstChildElement("quality"), std::clamp(format.quality, 1, 100), 1, 100);
    if (GetXmlElementText(text, node->FirstChildElement("compression")))
        format.compression = strcasecmp(text.c_str(), "none") == 0 ? 0 : (strcasecmp(text.c_str(), "lzw") == 0 ? 1 : 2);
    format.sixteenBit = GetXmlElementInt(node->FirstChildElement("bit_depth"), 8, 8, 16) == 16;
    // The name is resolved at once, so that a run and the next save of these settings keep
    // the profile the user chose.
    format.color_space = Text(node->FirstChildElement("color_space"));
    format.profile = ResolveOutputProfile(format.color_space);
    format.remove_metadata = GetXmlElementInt(node->FirstChildElement("remove_metadata"),
                                              std::clamp(format.remove_metadata, 0, 255), 0, 255);
    format.remove_all_metadata =
        GetXmlElementBool(node->FirstChildElement("remove_all_metadata"), format.remove_all_metadata);
}

void OutputToXml(const BATCH_OUTPUT_OPTIONS& output, TiXmlElement* node, bool presetForm)
{
    auto format = std::make_unique<TiXmlElement>("format");
    FormatToXml(output.format, format.get());
    node->LinkEndChild(format.release());
    Append(node, NewXmlBoolElement(output.to_source_folder, "to_source_folder"));
    if (!output.folder.empty())
        AppendText(node, "folder", output.folder);
    Append(node, NewXmlBoolElement(output.create_date_subfolder, "create_date_subfolder"));
    Append(node, NewXmlBoolElement(output.date_ymd, "date_ymd"));
    if (output.date_sep != 0)
        AppendText(node, "date_sep", output.date_sep == 2 ? "_" : "-");
    AppendText(node, "filename", output.filename);
    Append(node, NewXmlIntElement(output.num_start, "num_start"));
    if (!presetForm && !output.filename_list.empty()) {
        auto list = std::make_unique<TiXmlElement>("filename_list");
        for (const std::string& pattern : output.filename_list)
            AppendText(list.get(), "filename", pattern);
        node->LinkEndChild(list.release());
    }
}

void OutputFromXml(BATCH_OUTPUT_OPTIONS& output, const TiXmlElement* node)
{
    if (const TiXmlElement* format = node->FirstChildElement("format"))
        FormatFromXml(output.format, format);
    output.to_source_folder = GetXmlElementBool(node->FirstChildElement("to_source_folder"), output.to_source_folder);
    output.folder = Text(node->FirstChildElement("folder"));
    output.create_date_subfolder =
        GetXmlElementBool(node->FirstChildElement("create_date_subfolder"), output.create_date_subfolder);
    output.date_ymd = GetXmlElementBool(node->FirstChildElement("date_ymd"), output.date_ymd);
    const std::string separator = Text(node->FirstChildElement("date_sep"));
    output.date_sep = separator == "-" ? 1 : (separator == "_" ? 2 : 0);
    output.filename = Text(node->FirstChildElement("filename"));
    output.num_start = GetXmlElementInt(node->FirstChildElement("num_start"), 1, 0, 999999);
    if (const TiXmlElement* list = node->FirstChildElement("filename_list")) {
        std::vector<std::string> patterns;
        for (const TiXmlElement* entry = list->FirstChildElement("filename"); entry != nullptr;
             entry = entry->NextSiblingElement("filename")) {
            std::string pattern = Text(entry);
            if (!pattern.empty())
                patterns.push_back(std::move(pattern));
        }
        // An empty history is never written; a list that gives no pattern reads as an absent
        // one, so that what is read is what the next save writes.
        if (!patterns.empty())
            output.filename_list = std::move(patterns);
    }
}

void BasicEditToXml(const BATCH_BASIC_EDIT& edit, TiXmlElement* node, bool presetForm)
{
    const char* rotate = Named(edit.rotate, kRotate, 3, "none");
    const char* flip = Named(edit.flip, kFlip, 2, "none");
    if (presetForm) {
        if (edit.rotateFlip && edit.rotate != 0)
            AppendText(node, "rotate", rotate);
        if (edit.rotateFlip && edit.flip != 0)
            AppendText(node, "flip", flip);
        if (edit.resizeEnabled) {
            auto resize = std::make_unique<TiXmlElement>("resize");
            edit.resize.ToXml(resize.get());
            node->LinkEndChild(resize.release());
        }
        return;
    }
    auto rotateFlip = std::make_unique<TiXmlElement>("rotate_flip");
    rotateFlip->SetAttribute("enable", edit.rotateFlip ? "true" : "false");
    AppendText(rotateFlip.get(), "rotate", rotate);
    AppendText(rotateFlip.get(), "flip", flip);
    node->LinkEndChild(rotateFlip.release());
    auto resize = std::make_unique<TiXmlElement>("resize");
    resize->SetAttribute("enable", edit.resizeEnabled ? "true" : "false");
    edit.resize.ToXml(resize.get());
    node->LinkEndChild(resize.release());
}

void BasicEditFromXml(BATCH_BASIC_EDIT& edit, const TiXmlElement* node, bool presetForm)
{
    const auto readTurns = [&edit](const TiXmlElement* parent) {
        edit.rotate = Lookup(Text(parent->FirstChildElement("rotate")), kRotate, 1, 0);
        edit.flip = Lookup(Text(parent->FirstChildElement("flip")), kFlip, 1, 0);
    };
    if (presetForm) {
        readTurns(node);
        edit.rotateFlip = edit.rotate != 0 || edit.flip != 0;
    } else if (const TiXmlElement* rotateFlip = node->FirstChildElement("rotate_flip")) {
        readTurns(rotateFlip);
        ReadBoolAttribute(rotateFlip, "enable", edit.rotateFlip);
    }
    if (const TiXmlElement* resize = node->FirstChildElement("resize")) {
        if (presetForm)
            edit.resizeEnabled = true;
        else
            ReadBoolAttribute(resize, "enable", edit.resizeEnabled);
        edit.resize.FromXml(resize);
    }
}

} // namespace

std::vector<std::string> BATCH_OUTPUT_OPTIONS::DefaultPatterns()
{
    return {"*", "IMG-#", "IMG_#", "IMG-####", "IMG_####", "$Y$M$D-$h$m$s", "$Y$M$D_$h$m$s"};
}

const Profile* ResolveOutputProfile(const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (int i = 0; i < ImageProcess::ColorProfile::kStandardProfileCount; ++i) {
        const Profile& profile = ImageProcess::ColorProfile::GetStandardProfile(i);
        if (profile.IsValid() && strcasecmp(profile.GetDescription(), name.c_str()) == 0)
            return &profile;
    }
    return ImageProcess::ColorProfile::FindProfileByWideName(ImageProcess::ColorProfile::SystemProfiles, name);
}

CBatchParams::CBatchParams()
{
    ImageFile::CreateMetadataModifyItems(metadataItems);
}

CBatchParams::~CBatchParams()
{
    ImageFile::FreeMetadataModifyItems(metadataItems);
}

bool CBatchParams::HasMetadataEdits() const
{
    if (!metadataEnabled)
        return false;
    return std::any_of(metadataItems.begin(), metadataItems.end(),
                       [](const auto& item) { return item && item->IsEnabled(); });
}

void CBatchParams::CopyTo(CBatchParams& other) const
{
    if (&other == this)
        return;
    other.mode = mode;
    other.output = output;
    other.basic_edit = basic_edit;
    other.metadataEnabled = metadataEnabled;
    ImageFile::CopyMetadataModifyItems(other.metadataItems, metadataItems);
    other.overwrite_option = overwrite_option;
    other.show_folder_after_batch = show_folder_after_batch;
    other.remove_processed = remove_processed;
}

void CBatchParams::Assign(const CBatchParams& other)
{
    if (&other == this)
        return;
    mode = other.mode;
    output.to_source_folder = other.output.to_source_folder;
    output.folder = other.output.folder;
    output.create_date_subfolder = other.output.create_date_subfolder;
    output.date_ymd = other.output.date_ymd;
    output.date_sep = other.output.date_sep;
    output.filename = other.output.filename;
    output.num_start = other.output.num_start;
    if (mode != BATCH_MODE_RENAME)
        output.format = other.output.format;

    basic_edit.rotateFlip = other.basic_edit.rotateFlip;
    if (other.basic_edit.rotateFlip) {
        basic_edit.rotate = other.basic_edit.rotate;
        basic_edit.flip = other.basic_edit.flip;
    }
    basic_edit.resizeEnabled = other.basic_edit.resizeEnabled;
    if (other.basic_edit.resizeEnabled)
        basic_edit.resize = other.basic_edit.resize;
    metadataEnabled = other.metadataEnabled;
    if (other.metadataEnabled)
        ImageFile::CopyMetadataModifyItems(metadataItems, other.metadataItems);

    overwrite_option = other.overwrite_option;
    show_folder_after_batch = other.show_folder_after_batch;
    remove_processed = other.remove_processed;
}

void CBatchParams::ToXml(TiXmlElement* node, bool presetForm) const
{
    if (node == nullptr)
        return;
    const std::uint8_t features = GetBatchFeatures();
    if (!(features & BATCH_FEATURE_NO_MODE) && mode != BATCH_MODE_EDIT)
        AppendText(node, "mode", mode == BATCH_MODE_RENAME ? "rename" : "convert");

    auto outputElement = std::make_unique<TiXmlElement>("output");
    OutputToXml(output, outputElement.get(), presetForm);
    node->LinkEndChild(outputElement.release());

    if (!(features & BATCH_FEATURE_NO_BASIC_EDIT) && mode == BATCH_MODE_EDIT) {
        auto edit = std::make_unique<TiXmlElement>("basic_edit");
        BasicEditToXml(basic_edit, edit.get(), presetForm);
        node->LinkEndChild(edit.release());
    }
    if (!(features & BATCH_FEATURE_NO_METADATA) && (!presetForm || HasMetadataEdits())) {
        auto metadata = std::make_unique<TiXmlElement>("metadata");
        if (!presetForm)
            metadata->SetAttribute("enable", metadataEnabled ? "true" : "false");
        ImageFile::SaveMetadataModifyItems(metadataItems, metadata.get());
        node->LinkEndChild(metadata.release());
    }

    AppendText(node, "overwrite_option", Named(overwrite_option, kOverwrite, 3, "ask"));
    Append(node, NewXmlBoolElement(show_folder_after_batch, "show_folder_after_batch"));
    Append(node, NewXmlBoolElement(remove_processed, "remove_processed"));
    if (presetForm)
        return;
    AppendText(node, "input_file_type", Named(input_file_type, kInputTypes, 6, "all"));
    auto sortElement = NewXmlTextElement(Named(sort, kSortKeys, 4, "none"), "sort");
    sortElement->SetAttribute("ascending", ascending ? "true" : "false");
    node->LinkEndChild(sortElement.release());
    AppendText(node, "thumb_type", thumb_type == 1 ? "medium" : (thumb_type == 2 ? "large" : "small"));
    Append(node, NewXmlBoolElement(preview_effect, "preview_effect"));
    Append(node, NewXmlBoolElement(thumb_quality, "thumb_quality"));
    AppendText(node, "last_input_folder", last_input_folder);
}

void CBatchParams::FromXml(const TiXmlElement* node, bool presetForm)
{
    if (node == nullptr)
        return;
    const std::uint8_t features = GetBatchFeatures();
    mode = BATCH_MODE_EDIT;
    if (!(features & BATCH_FEATURE_NO_MODE)) {
        const std::string text = Text(node->FirstChildElement("mode"));
        if (text == "rename")
            mode = BATCH_MODE_RENAME;
        else if (text == "convert")
            mode = BATCH_MODE_CONVERT;
    }
    if (const TiXmlElement* outputElement = node->FirstChildElement("output"))
        OutputFromXml(output, outputElement);

    if (features & BATCH_FEATURE_NO_BASIC_EDIT) {
        basic_edit.rotateFlip = false;
        basic_edit.resizeEnabled = false;
    } else if (const TiXmlElement* edit = node->FirstChildElement("basic_edit")) {
        BasicEditFromXml(basic_edit, edit, presetForm);
    }

    if (features & BATCH_FEATURE_NO_METADATA) {
        metadataEnabled = false;
    } else if (const TiXmlElement* metadata = node->FirstChildElement("metadata")) {
        if (presetForm)
            metadataEnabled = true;
        else
            ReadBoolAttribute(metadata, "enable", metadataEnabled);
        ImageFile::LoadMetadataModifyItems(metadataItems, metadata);
    }

    overwrite_option = Lookup(Text(node->FirstChildElement("overwrite_option")), kOverwrite, 1, BATCH_OVERWRITE_ASK);
    show_folder_after_batch =
        GetXmlElementBool(node->FirstChildElement("show_folder_after_batch"), show_folder_after_batch);
    remove_processed = GetXmlElementBool(node->FirstChildElement("remove_processed"), remove_processed);
    if (presetForm)
        return;
    input_file_type = Lookup(Text(node->FirstChildElement("input_file_type")), kInputTypes, 1, 0);
    if (const TiXmlElement* sortElement = node->FirstChildElement("sort")) {
        ReadBoolAttribute(sortElement, "ascending", ascending);
        sort = Lookup(Text(sortElement), kSortKeys, 1, 0);
    }
    if (std::string text; GetXmlElementText(text, node->FirstChildElement("thumb_type")))
        thumb_type = text == "medium" ? 1 : (text == "large" ? 2 : 0);
    preview_effect = GetXmlElementBool(node->FirstChildElement("preview_effect"), preview_effect);
    thumb_quality = GetXmlElementBool(node->FirstChildElement("thumb_quality"), thumb_quality);
    last_input_folder = Text(node->FirstChildElement("last_input_folder"));
}

} // namespace CVCTRL
