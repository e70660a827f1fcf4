#include "imagefile/metadata_edit_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "foundation/files.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/exiftool_protocol.h"
#include "imagefile/program_paths.h"
#include "imagefile/write_failure.h"
#include "platform/file/private_file.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/codecs/jpeg_segments.h"

namespace ImageFile {
namespace {

// The tags the first run copies back after wiping IPTC and XMP.
constexpr const char* kKeptTags[] = {"-IPTC:ObjectName",      "-IPTC:Keywords",       "-IPTC:Headline",
                                     "-IPTC:Caption-Abstract", "-XMP-dc:Title",        "-XMP-dc:Subject",
                                     "-XMP-photoshop:Headline", "-XMP-dc:Description"};
constexpr const char* kKeptLocationTags[] = {
    "-IPTC:City",           "-IPTC:Sub-location",     "-IPTC:Province-State", "-IPTC:Country-PrimaryLocationName",
    "-XMP-photoshop:City",  "-XMP-iptcCore:Location", "-XMP-photoshop:State", "-XMP-photoshop:Country"};
constexpr const char* kKeptAuthorTags[] = {"-IPTC:By-line", "-IPTC:CopyrightNotice", "-XMP-dc:Creator",
                                           "-XMP-dc:Rights"};

// The tags each text item writes, by item index.
const std::map<int, std::vector<const char*>>& ItemTags()
{
    static const std::map<int, std::vector<const char*>> tags = {
        {ModifyCreators, {"-EXIF:XPAuthor", "-EXIF:Artist", "-IPTC:By-line", "-XMP-dc:Creator"}},
        {ModifyCopyright, {"-EXIF:Copyright", "-IPTC:CopyrightNotice", "-XMP-dc:Rights"}},
        {ModifyTitle, {"-EXIF:XPTitle", "-EXIF:DocumentName", "-IPTC:ObjectName", "-XMP-dc:Title"}},
        {ModifyHeadline, {"-IPTC:Headline", "-XMP-photoshop:Headline"}},
        {ModifyDescription,
         {"-EXIF:XPSubject", "-EXIF:ImageDescription", "-IPTC:Caption-Abstract", "-XMP-dc:Description"}},
        {ModifyCountry, {"-IPTC:Country-PrimaryLocationName", "-XMP-photoshop:Country"}},
        {ModifyState, {"-IPTC:Province-State", "-XMP-photoshop:State"}},
        {ModifyCity, {"-IPTC:City", "-XMP-photoshop:City"}},
        {ModifyLocation, {"-IPTC:Sub-location", "-XMP-iptcCore:Location"}},
        {ModifyKeywords, {"-EXIF:XPKeywords", "-IPTC:Keywords", "-XMP-dc:Subject"}},
        {ModifyComment, {"-EXIF:XPComment", "-EXIF:UserComment"}},
    };
    return tags;
}

bool IsActive(const MetadataModifyItems& items, int index, std::uint32_t removeFlags)
{
    if (!items[index] || !items[index]->IsEnabled())
        return false;
    if ((removeFlags & RemoveLocation) && index >= ModifyCountry && index <= ModifyLocation)
        return false;
    if ((removeFlags & RemoveAuthorAndCopyright) && (index == ModifyCreators || index == ModifyCopyright))
        return false;
    return true;
}

// The photo's extension for the work copy when it is a plain one; the tool may go by it.
std::string WorkFileSuffix(const std::filesystem::path& photo)
{
    const std::string extension = photo.extension().string();
    const bool plain = extension.size() >= 2 && extension.size() <= 10 &&
                       std::all_of(extension.begin() + 1, extension.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    return plain ? extension : ".tmp";
}

// Values the argument file cannot carry exactly (a line break or leading blank together with
// "$" or "@") go to the tool in private files, read as "-TAG<=file". The files go with this.
class ValueFiles {
public:
    explicit ValueFiles(std::filesystem::path folder) : folder(std::move(folder)) {}
    ~ValueFiles()
    {
        for (auto& file : files)
            file.Remove();
    }

    // The argument that assigns `value` to `tag` ("-GROUP:Name"); empty when there is none.
    std::string Assignment(const char* tag, const std::string& value)
    {
        std::string assignment = std::string(tag) + "=" + value;
        std::string line;
        if (AppendExifToolArgument(line, assignment))
            return assignment;
        auto known = byValue.find(value);
        if (known == byValue.end()) {
            auto& file = files.emplace_back();
            if (!file.Create(folder, ".txt") || !file.Append(value) || IsExifToolNamePattern(file.path().string()))
                return {};
            known = byValue.emplace(value, file.path().string()).first;
        }
        return std::string(tag) + "<=" + known->second;
    }

private:
    std::filesystem::path folder;
    std::list<platform::PrivateFile> files;
    std::map<std::string, std::string> byValue;
};

// Runs the tool; a run that writes must also report the file updated (or already as asked).
bool RunTool(const std::vector<std::string>& arguments, bool writes)
{
    std::vector<const char*> pointers;
    for (const auto& argument : arguments)
        pointers.push_back(argument.c_str());
    std::string answer;
    if (!ExecuteExifTool(static_cast<int>(pointers.size()), pointers.data(), &answer))
        return false;
    return !writes || answer.find("1 image files updated") != std::string::npos ||
           answer.find("1 image files unchanged") != std::string::npos;
}

bool StartsAsJpeg(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char start[2] = {};
    return in.read(start, sizeof start) && start[0] == '\xFF' && start[1] == '\xD8';
}

// Whether the edited work file may replace the photo: a JPEG's EXIF block must lie in one
// segment, as every JPEG this program writes has it. The tool spreads a block that outgrows a
// segment over several, and many readers take only the first of them.
ERR_CODE CheckExifSegments(const std::filesystem::path& file)
{
    if (!StartsAsJpeg(file))
        return ERR_OK; // other containers have no segments to split
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (Failed(platform::codecs::ReadFileBytes(file, bytes)))
        return ERR_WRITE_METADATA;
    return platform::codecs::JpegExifSplit(bytes->data(), bytes->size()) ? ERR_METADATA_TOO_LARGE : ERR_OK;
}

} // namespace

std::vector<std::string> CaptureTimeAssignments(const DATE_TIME& dateTime)
{
    const auto& t = dateTime.local;
    char date[32], time[32], offset[32] = "";
    std::snprintf(date, sizeof date, "%.4d:%.2d:%.2d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
    if (dateTime.hasZone) {
        const std::int32_t zone = std::clamp(dateTime.zoneMinutes, -720, 840);
        const std::int32_t size = zone < 0 ? -zone : zone;
        std::snprintf(offset, sizeof offset, "%c%.2d:%.2d", zone < 0 ? '-' : '+', size / 60, size % 60);
    }
    std::vector<std::string> assignments = {std::string("-EXIF:DateTimeOriginal=") + date + " " + time};
    if (dateTime.hasZone)
        assignments.push_back(std::string("-EXIF:OffsetTimeOriginal=") + offset);
    assignments.push_back("-XMP-photoshop:DateCreated=" + FormatDateTime(dateTime));
    assignments.push_back(std::string("-IPTC:DateCreated=") + date);
    assignments.push_back(std::string("-IPTC:TimeCreated=") + time + offset);
    return assignments;
}

ERR_CODE WriteMetadataWithExifTool(const IMAGE_FILE_DATA& data, const MetadataModifyItems& items,
                                   std::uint32_t removeFlags, bool /*temporaryCopy*/,
                                   const MetadataEditProgress& progress)
{
    std::error_code error;
    const std::filesystem::path photo = std::filesystem::absolute(data.path, error);
    if (data.path.empty() || error || !std::filesystem::is_regular_file(photo, error) ||
        ::access(photo.c_str(), R_OK | W_OK) != 0)
        return ERR_FILE_NOT_ACCESSIBLE;
    if (std::none_of(items.begin(), items.end(), [](const auto& item) { return item && item->IsEnabled(); }))
        return ERR_OK;

    // The tool only ever sees a private copy: a failed run cannot leave the photo half written.
    constexpr int kSteps = 6;
    int step = 0;
    auto next = [&] {
        if (progress)
            progress(++step, kSteps);
    };
    std::filesystem::path folder;
    try {
        folder = std::filesystem::absolute(RequireTempFolder());
    } catch (const NoTempFolder&) {
        return ERR_UNEXPECTED;
    }
    std::filesystem::path name;
    if (!GetUniqueFileName(name, folder, WorkFileSuffix(photo).c_str()))
        return ERR_UNEXPECTED;
    TempFilePath work(name);
    if (!CopyFileData(photo, work.path(), true))
        return ERR_UNEXPECTED;
    const std::string workPath = work.path().string();
    next();

    bool active[kMetadataModifyItemCount];
    bool anyText = false;
    for (int i = 0; i < kMetadataModifyItemCount; ++i) {
        active[i] = IsActive(items, i, removeFlags);
        anyText = anyText || (i != ModifyCapTime && active[i]);
    }

    std::vector<std::string> captureTime;
    if (active[ModifyCapTime]) {
        DATE_TIME dateTime;
        if (!GetCaptureTime(dateTime, data))
            return ERR_READ_METADATA;
        if (!dynamic_cast<const MetadataModifyCapTime&>(*items[ModifyCapTime]).modify.Apply(dateTime))
            return ERR_UNEXPECTED;
        captureTime = CaptureTimeAssignments(dateTime);
    }
    next();

    std::vector<std::string> first = {"-overwrite_original"};
    if (anyText) {
        first.insert(first.end(), {"-IPTC:all=", "-CodedCharacterSet=UTF8", "-XMP:all=", "-tagsFromFile", "@"});
        first.insert(first.end(), std::begin(kKeptTags), std::end(kKeptTags));
        if (!(removeFlags & RemoveLocation))
            first.insert(first.end(), std::begin(kKeptLocationTags), std::end(kKeptLocationTags));
        if (!(removeFlags & RemoveAuthorAndCopyright))
            first.insert(first.end(), std::begin(kKeptAuthorTags), std::end(kKeptAuthorTags));
    }
    first.push_back(workPath);
    if (!RunTool(first, anyText))
        return ERR_WRITE_METADATA;
    next();

    ValueFiles values(folder);
    std::vector<std::string> second = {"-overwrite_original", "-sep", ", "};
    second.insert(second.end(), captureTime.begin(), captureTime.end());
    for (const auto& [index, tags] : ItemTags()) {
        if (!active[index])
            continue;
        const auto& item = dynamic_cast<const MetadataModifyString&>(*items[index]);
        const std::string value = item.clear ? std::string() : item.value->GetText();
        for (const char* tag : tags) {
            std::string assignment = values.Assignment(tag, value);
            if (assignment.empty())
                return ERR_WRITE_METADATA;
            second.push_back(std::move(assignment));
        }
    }
    second.push_back(workPath);
    if (!RunTool(second, second.size() > 4))
        return ERR_WRITE_METADATA;
    next();

    if (const ERR_CODE layout = CheckExifSegments(work.path()); layout != ERR_OK)
        return layout;
    // A write into the photo itself names its own causes; any other refusal is told as before.
    CopyWriteFailure failure;
    if (!CopyFileData(work.path(), photo, true, folder, &failure))
        return failure.keptOldContent.empty() && !failure.oldContentNotKept ? ERR_FILE_NOT_ACCESSIBLE
                                                                            : WriteFailureCode(failure, photo);
    next();
    return ERR_OK;
}

} // namespace ImageFile
