#include "batch/batch_items.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "foundation/strings.h"
#include "imagefile/date_time.h"
#include "imagefile/description_reader.h"
#include "platform/system/file_io.h"

namespace CVCTRL {

namespace {

std::string Number(const char* format, std::uint32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool ReadBatchPhoto(BATCH_PHOTO& photo, const std::string& path)
{
    photo = BATCH_PHOTO{};
    photo.path = path;
    ImageFile::IMAGE_FILE_DATA data;
    if (ImageFile::ReadImageFileMetadata(data, path) != ImageFile::ERR_OK)
        return false;
    photo.width = data.width;
    photo.height = data.height;
    ImageFile::DATE_TIME captured;
    if (ImageFile::GetCaptureTime(captured, data)) {
        photo.year = captured.local.year;
        photo.month = captured.local.month;
        photo.day = captured.local.day;
        photo.hour = captured.local.hour;
        photo.minute = captured.local.minute;
        photo.second = captured.local.second;
    }
    return true;
}

std::string MakeOutputName(const std::string& pattern, const std::string& oldName, std::uint32_t counter,
                           std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                           std::uint32_t minute, std::uint32_t second, bool& illegal)
{
    illegal = false;
    if (pattern.empty())
        return {};
    if (pattern.find_first_of("\\/:?\"<>|") != std::string::npos) {
        illegal = true;
        return {};
    }

    // The pattern's own tokens first, with "*" standing in for the old name, so that "#" or
    // "$Y" in a photo's name stay as they are.
    std::string text = pattern;
    if (const std::size_t firstHash = text.find('#'); firstHash != std::string::npos) {
        std::string digits = Number("%u", counter);
        std::reverse(digits.begin(), digits.end());
        std::reverse(text.begin(), text.end());
        std::size_t used = 0;
        for (char& c : text)
            if (c == '#')
                c = used < digits.size() ? digits[used++] : '0';
        std::reverse(text.begin(), text.end());
        std::string rest = digits.substr(used);
        std::reverse(rest.begin(), rest.end());
        text.insert(firstHash, rest);
    }
    ReplaceAll(text, "$Y", Number("%.4u", year).c_str());
    ReplaceAll(text, "$M", Number("%.2u", month).c_str());
    ReplaceAll(text, "$D", Number("%.2u", day).c_str());
    ReplaceAll(text, "$h", Number("%.2u", hour).c_str());
    ReplaceAll(text, "$m", Number("%.2u", minute).c_str());
    ReplaceAll(text, "$s", Number("%.2u", second).c_str());
    if (!oldName.empty())
        ReplaceAll(text, "*", oldName.c_str());
    else
        text.erase(std::remove(text.begin(), text.end(), '*'), text.end());
    return text;
}

std::string GetExtension(std::int32_t fileType)
{
    switch (fileType) {
    case BATCH_FILE_TIFF:
        return ".tif";
    case BATCH_FILE_PNG:
        return ".png";
    case BATCH_FILE_BMP:
        return ".bmp";
    default:
        return ".jpg";
    }
}

std::string CleanOutputFolder(const std::string& folder)
{
    std::size_t start = 0;
    while (start < folder.size() && std::isspace(static_cast<unsigned char>(folder[start])))
        ++start;
    std::string out;
    out.reserve(folder.size() - start);
    for (std::size_t i = start; i < folder.size(); ++i) {
        const char c = folder[i];
        if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            continue;
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

std::string TrimFolder(const std::string& folder)
{
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string NumberedPath(const std::string& folder, const std::string& name, std::int32_t number,
                         const std::string& extension)
{
    std::string tail = "(";
    tail.append(std::to_string(number)).append(")").append(extension);
    const std::size_t limit = platform::NameLimit(folder.empty() ? std::string(".") : folder);
    const std::size_t room = limit > tail.size() ? limit - tail.size() : 0;
    return JoinPath(folder, platform::ShortenName(name, room) + tail);
}

std::string DateSubfolder(std::int32_t year, std::int32_t month, std::int32_t day, bool yearFirst,
                          std::int32_t separator)
{
    const char* sep = separator == 1 ? "-" : (separator == 2 ? "_" : "");
    char text[64];
    if (yearFirst)
        std::snprintf(text, sizeof text, "/%d%s%.2d%s%.2d", year, sep, month, sep, day);
    else
        std::snprintf(text, sizeof text, "/%.2d%s%.2d%s%d", month, sep, day, sep, year);
    return text;
}

bool IsUsableOutputName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void BuildBatchItems(const CBatchParams& params, const std::vector<BATCH_PHOTO>& photos,
                     std::vector<BATCH_INPUT_ITEM>& inputs, std::vector<BATCH_OUTPUT_ITEM>& outputs)
{
    inputs.assign(photos.size(), BATCH_INPUT_ITEM{});
    outputs.assign(photos.size(), BATCH_OUTPUT_ITEM{});
    const BATCH_OUTPUT_OPTIONS& output = params.output;
    const std::string baseFolder = TrimFolder(CleanOutputFolder(output.folder));
    const auto oldNames = static_cast<std::size_t>(std::count(output.filename.begin(), output.filename.end(), '*'));
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const BATCH_PHOTO& photo = photos[i];
        BATCH_INPUT_ITEM& in = inputs[i];
        in.index = static_cast<std::int32_t>(i);
        in.path = photo.path;
        const std::size_t slash = photo.path.rfind('/');
        in.folder = slash == std::string::npos ? std::string() : photo.path.substr(0, slash);
        if (slash == 0)
            in.folder.assign(1, '/');
        const std::string fileName = slash == std::string::npos ? photo.path : photo.path.substr(slash + 1);
        const std::size_t dot = fileName.rfind('.');
        in.name = fileName.substr(0, dot);
        in.extension = dot == std::string::npos ? std::string() : Lower(fileName.substr(dot));
        in.year = photo.year;
        in.month = photo.month;
        in.day = photo.day;
        in.hour = photo.hour;
        in.minute = photo.minute;
        in.second = photo.second;
        in.width = photo.width;
        in.height = photo.height;

        BATCH_OUTPUT_ITEM& out = outputs[i];
        out.index = in.index;
        out.folder = output.to_source_folder ? in.folder : baseFolder;
        out.extension = params.mode == BATCH_MODE_RENAME ? in.extension : GetExtension(output.format.file_type);
        bool illegal = false;
        const auto counter = static_cast<std::uint32_t>(output.num_start) + static_cast<std::uint32_t>(i);
        const auto date = [](std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
        const auto name = [&](const std::string& oldName) {
            return MakeOutputName(output.filename, oldName, counter, date(in.year), date(in.month), date(in.day),
                                  date(in.hour), date(in.minute), date(in.second), illegal);
        };
        out.name = name(in.name);
        if (output.create_date_subfolder)
            out.folder = TrimFolder(out.folder) == "/"
                             ? DateSubfolder(in.year, in.month, in.day, output.date_ymd, output.date_sep)
                             : out.folder + DateSubfolder(in.year, in.month, in.day, output.date_ymd, output.date_sep);
        if (oldNames > 0 && output.filename.find('#') != std::string::npos) {
            const std::size_t limit = platform::NameLimit(out.folder.empty() ? std::string(".") : out.folder);
            std::string oldName = in.name;
            // Each "*" holds the old name, so each byte over costs every copy of it.
            while (out.name.size() + out.extension.size() > limit && !oldName.empty()) {
                const std::size_t cut = (out.name.size() + out.extension.size() - limit + oldNames - 1) / oldNames;
                oldName = platform::ShortenName(oldName, oldName.size() > cut ? oldName.size() - cut : 0);
                out.name = name(oldName);
            }
        }
        if (!IsUsableOutputName(out.name))
            out.name.clear();
    }
}

std::string InputPath(const BATCH_INPUT_ITEM& item)
{
    // The extension is kept in lower case for the output names: the file itself is found by
    // the path as it was given ("IMG.JPG" and "IMG.jpg" are two files here).
    if (!item.path.empty())
        return item.path;
    return JoinPath(item.folder, item.name + item.extension);
}

std::string OutputPath(const BATCH_OUTPUT_ITEM& item)
{
    return JoinPath(item.folder, item.name + item.extension);
}

std::vector<std::string> ListExistingTargets(const std::vector<BATCH_OUTPUT_ITEM>& outputs)
{
    std::vector<std::string> existing;
    std::set<std::string> listed;
    for (const BATCH_OUTPUT_ITEM& item : outputs) {
        if (item.name.empty())
            continue;
        const std::string path = OutputPath(item);
        if (listed.count(path) != 0)
            continue;
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            existing.push_back(path);
            listed.insert(path);
        }
    }
    return existing;
}

} // namespace CVCTRL
