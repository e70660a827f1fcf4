// The metadata tool's part of a save: which tags it copies from the source photo, and the same
// removals applied to the XMP a save writes from the metadata record instead.
#include <cctype>
#include <string_view>

#include "imagefile/photo_writer.h"

namespace ImageFile {

namespace {

constexpr std::uint16_t kTagMakerNote = 37500;

void Add(std::vector<std::string>& arguments, std::initializer_list<const char*> items)
{
    arguments.insert(arguments.end(), items.begin(), items.end());
}

// What each removal flag leaves out of the XMP, by the tool's group and tag names ("all": the
// whole group; a trailing "*": every tag that starts so). Each flag leaves out its fields in
// every form the XMP holds them: the Photoshop and IPTC-core fields, and the XMP copies of the
// EXIF and TIFF tags.
struct XmpExclusion {
    std::uint32_t flag;
    const char* group; // after "XMP-"
    const char* tag;
};

constexpr XmpExclusion kXmpExclusions[] = {
    {RemoveCameraAndDate, "photoshop", "DateCreated"}, {RemoveCameraAndDate, "tiff", "all"},
    {RemoveCameraAndDate, "exif", "all"},              {RemoveCameraAndDate, "exifEX", "all"},
    {RemoveCameraAndDate, "aux", "all"},               {RemoveCameraAndDate, "xmp", "CreateDate"},
    {RemoveCameraAndDate, "xmp", "ModifyDate"},

    {RemoveAuthorAndCopyright, "dc", "Creator"},          {RemoveAuthorAndCopyright, "photoshop", "AuthorsPosition"},
    {RemoveAuthorAndCopyright, "photoshop", "Credit"},    {RemoveAuthorAndCopyright, "dc", "Rights"},
    {RemoveAuthorAndCopyright, "photoshop", "CaptionWriter"}, {RemoveAuthorAndCopyright, "iptcCore", "Creator*"},
    {RemoveAuthorAndCopyright, "xmpRights", "UsageTerms"}, {RemoveAuthorAndCopyright, "xmpRights", "WebStatement"},
    {RemoveAuthorAndCopyright, "xmpRights", "all"},       {RemoveAuthorAndCopyright, "plus", "all"},
    {RemoveAuthorAndCopyright, "dc", "Contributor"},      {RemoveAuthorAndCopyright, "dc", "Publisher"},

    {RemoveLocation, "photoshop", "Country"}, {RemoveLocation, "iptcCore", "CountryCode"},
    {RemoveLocation, "photoshop", "State"},   {RemoveLocation, "photoshop", "City"},
    {RemoveLocation, "iptcCore", "Location"}, {RemoveLocation, "exif", "GPS*"},
    {RemoveLocation, "iptcExt", "Location*"},
};

// The prefix a photo's XMP uses for the tool's group.
std::string_view GroupPrefix(std::string_view group)
{
    if (group == "iptcCore")
        return "Iptc4xmpCore";
    if (group == "iptcExt")
        return "Iptc4xmpExt";
    return group;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether the exclusion takes the property named "/prefix:name" (the tool's tag names are the
// properties' names, whatever their case).
bool Takes(const XmpExclusion& exclusion, std::string_view property)
{
    const auto colon = property.find(':');
    if (property.empty() || property[0] != '/' || colon == std::string_view::npos)
        return false;
    if (property.substr(1, colon - 1) != GroupPrefix(exclusion.group))
        return false;
    const std::string_view name = property.substr(colon + 1);
    const std::string_view tag = exclusion.tag;
    if (tag == "all")
        return true;
    if (tag.back() == '*')
        return name.size() >= tag.size() - 1 && SameLetters(name.substr(0, tag.size() - 1), tag.substr(0, tag.size() - 1));
    return SameLetters(name, tag);
}

} // namespace

std::vector<std::string> BuildSaveToolArguments(const METADATA& source, std::uint32_t removeFlags,
                                                const std::string& sourcePath, const std::string& targetPath,
                                                bool withMakerNotes)
{
    const bool makerNotes = withMakerNotes && source.exif && source.exif->count(kTagMakerNote) != 0 &&
                            !(removeFlags & RemoveCameraAndDate);
    const bool xmp = source.xmp != nullptr;
    if (!makerNotes && !xmp)
        return {};

    std::vector<std::string> arguments = {"-overwrite_original", "-tagsFromFile", sourcePath};
    if (makerNotes)
        Add(arguments, {"-EXIF:Make", "-EXIF:Model", "-MakerNotes"});
    // The XMP as one block, as the photo holds it: copied tag by tag, the tool would drop the
    // structs of namespaces it does not know and move their texts into schemas it knows.
    if (xmp)
        arguments.emplace_back("-XMP");
    arguments.emplace_back("--photoshop:all");
    arguments.push_back(targetPath);
    return arguments;
}

std::vector<std::string> BuildXmpRemovalArguments(const METADATA& source, std::uint32_t removeFlags,
                                                  const std::string& targetPath)
{
    std::vector<std::string> arguments;
    if (!source.xmp)
        return arguments;
    for (const XmpExclusion& exclusion : kXmpExclusions)
        if (removeFlags & exclusion.flag)
            arguments.push_back(std::string("-XMP-") + exclusion.group + ":" + exclusion.tag + "=");
    if (arguments.empty())
        return arguments;
    arguments.insert(arguments.begin(), "-overwrite_original");
    arguments.push_back(targetPath);
    return arguments;
}

bool KeepXmpForSave(const METADATA_XMP_NODE& source, std::uint32_t removeFlags, METADATA_XMP_NODE& kept)
{
    kept.kind = source.kind;
    kept.name = source.name;
    kept.value = source.value;
    kept.children.clear();
    for (const METADATA_XMP_NODE& property : source.children) {
        bool keep = true;
        for (const XmpExclusion& exclusion : kXmpExclusions)
            if ((removeFlags & exclusion.flag) && Takes(exclusion, property.name))
                keep = false;
        if (keep)
            kept.children.push_back(property);
    }
    return !kept.children.empty();
}

} // namespace ImageFile
