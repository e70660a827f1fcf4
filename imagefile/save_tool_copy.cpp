// The metadata tool's part of a save: which tags it copies from the source photo.
#include "imagefile/photo_writer.h"

namespace ImageFile {

namespace {

constexpr std::uint16_t kTagMakerNote = 37500;

void Add(std::vector<std::string>& arguments, std::initializer_list<const char*> items)
{
    arguments.insert(arguments.end(), items.begin(), items.end());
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
    if (xmp)
        arguments.emplace_back("-XMP:all");
    arguments.emplace_back("--photoshop:all");
    // Each removal flag leaves out its fields in every form the tool copies: the Photoshop and
    // IPTC-core XMP fields, and the XMP copies of the EXIF and TIFF tags.
    if (removeFlags & RemoveCameraAndDate)
        Add(arguments, {"--XMP-photoshop:DateCreated", "--XMP-tiff:all", "--XMP-exif:all", "--XMP-exifEX:all",
                        "--XMP-aux:all", "--XMP-xmp:CreateDate", "--XMP-xmp:ModifyDate"});
    if (removeFlags & RemoveAuthorAndCopyright)
        Add(arguments, {"--XMP-dc:Creator", "--XMP-photoshop:AuthorsPosition", "--XMP-photoshop:Credit",
                        "--XMP-dc:Rights", "--XMP-photoshop:CaptionWriter", "--XMP-iptcCore:Creator*",
                        "--XMP-xmpRights:UsageTerms", "--XMP-xmpRights:WebStatement", "--XMP-xmpRights:all",
                        "--XMP-plus:all", "--XMP-dc:Contributor", "--XMP-dc:Publisher"});
    if (removeFlags & RemoveLocation)
        Add(arguments, {"--XMP-photoshop:Country", "--XMP-iptcCore:CountryCode", "--XMP-photoshop:State",
                        "--XMP-photoshop:City", "--XMP-iptcCore:Location", "--XMP-exif:GPS*",
                        "--XMP-iptcExt:Location*"});
    arguments.push_back(targetPath);
    return arguments;
}

} // namespace ImageFile
