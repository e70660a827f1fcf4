#include "imagefile/photo_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "foundation/com_init.h"
#include "foundation/files.h"
#include "imagefile/exiftool_driver.h"
#include "imagefile/exiftool_protocol.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/metadata_blocks.h"
#include "imagefile/program_paths.h"
#include "imagefile/write_failure.h"
#include "imageprocess/resize.h"
#include "platform/imaging/codecs/jpeg_segments.h"
#include "platform/window/session_watchdog.h"

namespace ImageFile {

namespace {

using platform::PixelFormat;
using platform::PropVariant;
using platform::codecs::Container;

constexpr int kStandardSrgb = 0;
constexpr std::int32_t kThumbnailBox = 256;

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// A unique empty file in the temp folder, held so that it goes on every path.
bool MakeTempFile(const std::filesystem::path& folder, const char* suffix, TempFilePath& holder)
{
    std::filesystem::path path;
    if (!GetUniqueFileName(path, folder, suffix))
        return false;
    holder.Reset(std::filesystem::absolute(path));
    return true;
}

float JpegQuality(std::int32_t quality)
{
    if (quality == 0)
        quality = 1;
    if (quality < 0 || quality > 100)
        quality = 100;
    return static_cast<float>(quality) / 100.0f;
}

std::uint8_t TiffMethod(std::int32_t compression)
{
    if (compression == 1)
        return platform::codecs::TiffCompressionLZW;
    if (compression == 2)
        return platform::codecs::TiffCompressionZIP;
    return platform::codecs::TiffCompressionNone;
}

std::uint64_t Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return static_cast<std::uint64_t>(denominator) << 32 | numerator;
}

TagItems& Block(std::unique_ptr<TagItems>& block)
{
    if (!block)
        block = std::make_unique<TagItems>();
    return *block;
}

// The resolution every block of the file receives, in pixels per inch: a per-centimetre value
// times 2.54, and 96 for none.
double FileDpi(const CVCTRL::SAVE_OPTIONS& options)
{
    double dpi = std::max(options.resolution, 0.0);
    if (options.resolutionUnit == 4)
        dpi *= 2.54;
    return dpi > 0.0 ? dpi : 96.0;
}

// The source metadata as the save writes it: filtered, with this file's own facts.
void PrepareMetadata(const METADATA& source, const CVCTRL::SAVE_OPTIONS& options, const CImageDataInfo& image,
                     bool srgb, METADATA& local)
{
    CopyMetadataForSave(static_cast<std::uint32_t>(options.removeMetadata), source, local);
    TagItems& ifd = Block(local.ifd);
    const std::string software = GetSoftwareText();
    if (!software.empty())
        ifd[305] = PropVariant::Text(platform::VT_LPSTR, software);
    // Per inch, as the frame's own resolution says it.
    const auto numerator = static_cast<std::uint32_t>(std::min(std::rint(FileDpi(options) * 10000.0), 4294967295.0));
    ifd[282] = PropVariant::UInt(platform::VT_UI8, Rational(numerator, 10000));
    ifd[283] = PropVariant::UInt(platform::VT_UI8, Rational(numerator, 10000));
    ifd[296] = PropVariant::UInt(platform::VT_UI2, 2);
    ifd[256] = PropVariant::UInt(platform::VT_UI4, static_cast<std::uint32_t>(image.width));
    ifd[257] = PropVariant::UInt(platform::VT_UI4, static_cast<std::uint32_t>(image.height));
    TagItems& exif = Block(local.exif);
    exif[40962] = PropVariant::UInt(platform::VT_UI4, static_cast<std::uint32_t>(image.width));
    exif[40963] = PropVariant::UInt(platform::VT_UI4, static_cast<std::uint32_t>(image.height));
    exif[40961] = PropVariant::UInt(platform::VT_UI2, srgb ? 1 : 65535);
}

// An 8-bit copy of a 16-bit image (a depth change only); false when it cannot be made.
bool EightBitCopy(const CImageDataInfo& image, CImageDataInfo& out)
{
    return out.New(image.width, image.height, image.channels, 1) && out.ConvertColors(image, 0, 0, nullptr, nullptr);
}

// Embeds a small JPEG of the image; any failure only leaves the file without one.
void EmbedThumbnail(const CImageDataInfo& image, const std::filesystem::path& folder,
                    platform::codecs::FrameEncoder& frame, platform::ImagingFactory* factory)
{
    const double scale = std::min(static_cast<double>(kThumbnailBox) / image.width,
                                  static_cast<double>(kThumbnailBox) / image.height);
    const auto width = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::rint(image.width * scale)));
    const auto height = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::rint(image.height * scale)));
    CImageDataInfo small;
    if (!ImageProcess::ResizeImage(image, small, width, height, ImageProcess::RESAMPLE_AUTO, nullptr))
        return;
    if (small.bytesPerChannel == 2) {
        CImageDataInfo eight;
        if (EightBitCopy(small, eight))
            small.Swap(eight);
        else
            return; // the thumbnail record writes 8 bits only
    }
    TempFilePath jpeg;
    if (!MakeTempFile(folder, ".jpg", jpeg))
        return;
    CVCTRL::SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatJpeg;
    options.quality = 95;
    options.removeMetadata = 255;
    options.metadataPadding = false;
    options.embedThumbnail = false;
    options.profile = &ImageProcess::ColorProfile::GetStandardProfile(kStandardSrgb);
    if (SaveImageFile(small, METADATA{}, options, jpeg.path().string(), std::string()) != ERR_OK)
        return;
    GUID container = GUID_ContainerFormatJpeg;
    std::shared_ptr<DECODER_STREAM> stream;
    std::unique_ptr<platform::codecs::ImageDecoder> decoder;
    std::shared_ptr<platform::codecs::FrameDecoder> thumbnail;
    if (OpenFrameDecoder(jpeg.path().string(), factory, stream, decoder, thumbnail, container) == ERR_OK)
        frame.SetThumbnail(*thumbnail);
}

// Writes the rows in the layout the encoder answered: blue-green-red(-alpha) bytes as the
// buffer holds them, or 16-bit red-green-blue(-alpha).
ERR_CODE WriteRows(platform::codecs::FrameEncoder& frame, const CImageDataInfo& image, PixelFormat layout)
{
    const std::int32_t channels = image.channels;
    const auto rowBytes = static_cast<std::size_t>(image.width) * channels * image.bytesPerChannel;
    const bool swap = layout == PixelFormat::Format48bppRGB || layout == PixelFormat::Format64bppRGBA;
    std::vector<std::uint8_t> row;
    if (swap)
        row.resize(rowBytes);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* source = image.GetPixelPtr(0, y);
        if (swap) {
            const auto* in = reinterpret_cast<const std::uint16_t*>(source);
            auto* out = reinterpret_cast<std::uint16_t*>(row.data());
            for (std::int32_t x = 0; x < image.width * channels; x += channels) {
                out[x] = in[x + 2];
                out[x + 1] = in[x + 1];
                out[x + 2] = in[x];
                if (channels == 4)
                    out[x + 3] = in[x + 3];
            }
            source = row.data();
        }
        if (const HRESULT hr = frame.WritePixels(1, static_cast<std::uint32_t>(rowBytes), rowBytes, source); Failed(hr))
            // The first row starts the file: a metadata block the container has no room for
            // fails it there.
            return hr == WINCODEC_ERR_TOOMUCHMETADATA ? ERR_METADATA_TOO_LARGE : ERR_WRITE_IMAGE_DATA;
    }
    return ERR_OK;
}

// Whether the JPEG file's EXIF block lies in more than one segment.
bool ExifSplit(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::codecs::JpegExifSplit(bytes.data(), bytes.size());
}

// Runs the metadata tool; whether it ran and answered that it succeeded.
bool RunTool(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    return ExecuteExifTool(static_cast<int>(pointers.size()), pointers.data(), nullptr);
}

// The same copy with the room the save reserved in the EXIF block (zeros for later edits in
// place) taken out again; the target path stays last.
std::vector<std::string> WithoutPadding(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end() - 1, {"-IFD0:Padding=", "-ExifIFD:Padding="});
    return arguments;
}

// The photo's file as the metadata tool takes it: one that is there, under a name the tool
// takes as it stands; empty where the tool cannot copy from it. A name the tool would read as
// a pattern ("20%off.jpg") is copied from under a plain private name in the temp folder, a
// second link to the file (or a copy where no link can be made) that `plain` removes again;
// `linked` says it is a link, which moved the file's change time.
std::filesystem::path ToolSource(const std::string& sourcePath, const std::filesystem::path& folder,
                                 TempFilePath& plain, bool& linked)
{
    linked = false;
    if (sourcePath.empty())
        return {};
    std::error_code ec;
    std::filesystem::path source = std::filesystem::absolute(sourcePath, ec);
    if (ec || !std::filesystem::is_regular_file(source, ec))
        return {};
    if (!IsExifToolNamePattern(source.string()))
        return source;
    const std::string extension = source.extension().string();
    if (!MakeTempFile(folder, IsExifToolNamePattern(extension) ? "" : extension.c_str(), plain))
        return {};
    // The temp folder is the program's own: the name stays free between the two steps.
    const std::filesystem::path name = plain.path();
    std::filesystem::remove(name, ec);
    std::filesystem::create_hard_link(source, name, ec);
    linked = !ec;
    if (ec && !CopyFileData(source, name, true))
        return {};
    return IsExifToolNamePattern(name.string()) ? std::filesystem::path() : name;
}

// Runs the tool's copy, then takes out of the copied XMP block what the removal flags leave out;
// whether both ran and succeeded.
bool RunCopy(const std::vector<std::string>& arguments, const METADATA& metadata, std::uint32_t removeFlags,
             const std::filesystem::path& file)
{
    if (!RunTool(arguments))
        return false;
    const std::vector<std::string> removal = BuildXmpRemovalArguments(metadata, removeFlags, file.string());
    return removal.empty() || RunTool(removal);
}

// The metadata tool copies the source photo's XMP and maker notes into the finished file;
// `copied` says whether the run that stands in the file succeeded. A JPEG keeps its EXIF block
// in one segment: where the maker notes would split it, the reserved room gives way first;
// where they still do not fit, the file goes back to the program's own block without them (the
// XMP copied again on its own) and `notes` says so. A caller without `notes` could not tell the
// user: its save fails with ERR_METADATA_TOO_LARGE instead. A split that cannot be undone fails
// the save.
ERR_CODE CopyToolTags(const METADATA& metadata, std::uint32_t removeFlags, const std::filesystem::path& source,
                      const std::filesystem::path& folder, const std::filesystem::path& file, bool jpeg,
                      SaveNotes* notes, bool& copied)
{
    const std::vector<std::string> arguments = BuildSaveToolArguments(metadata, removeFlags, source.string(),
                                                                      file.string());
    const std::vector<std::string> withoutNotes =
        BuildSaveToolArguments(metadata, removeFlags, source.string(), file.string(), false);
    if (!jpeg || arguments == withoutNotes) {
        copied = RunCopy(arguments, metadata, removeFlags, file);
        return ERR_OK;
    }
    // Only the maker notes enter the EXIF block; the program's own file is kept to go back to.
    TempFilePath own;
    const bool kept = MakeTempFile(folder, ".jpg", own) && CopyFileData(file, own.path(), true);
    copied = RunCopy(arguments, metadata, removeFlags, file);
    if (!ExifSplit(file))
        return ERR_OK;
    if (!kept || !CopyFileData(own.path(), file, true))
        return ERR_WRITE_METADATA;
    copied = RunCopy(WithoutPadding(arguments), metadata, removeFlags, file);
    if (!ExifSplit(file))
        return ERR_OK;
    if (!CopyFileData(own.path(), file, true))
        return ERR_WRITE_METADATA;
    if (!notes)
        return ERR_METADATA_TOO_LARGE;
    notes->makerNotesLeftOut = true;
    copied = RunCopy(withoutNotes, metadata, removeFlags, file);
    return ExifSplit(file) ? ERR_WRITE_METADATA : ERR_OK;
}

// Puts the source photo's EXIF blocks after its first into the finished JPEG as they were,
// right behind the program's own block. Done after the metadata tool, which would write into
// every EXIF block of the file.
bool AddFurtherExif(const std::filesystem::path& file, const std::vector<std::vector<std::uint8_t>>& blocks)
{
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return false;
    }
    if (!platform::codecs::InsertJpegApp1Segments(bytes, blocks))
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Whether the save's tool copy carries the camera's maker notes.
bool CopiesMakerNotes(const METADATA& metadata, std::uint32_t removeFlags)
{
    return BuildSaveToolArguments(metadata, removeFlags, "/", "/") !=
           BuildSaveToolArguments(metadata, removeFlags, "/", "/", false);
}

// Encodes the image into `file` (steps up to the committed encoder), with `xmp` (null: none) as
// its XMP.
ERR_CODE Encode(const CImageDataInfo& image, const METADATA& metadata, const CVCTRL::SAVE_OPTIONS& options,
                Container container, const std::filesystem::path& folder, const std::filesystem::path& file,
                const METADATA_XMP_NODE* xmp)
{
    platform::ImagingFactory* factory = &platform::ImagingFactory::Instance();
    std::unique_ptr<platform::codecs::OutputStream> stream;
    if (Failed(platform::codecs::CreateFileStream(file, stream)))
        return ERR_FILE_NOT_ACCESSIBLE;
    std::unique_ptr<platform::codecs::ImageEncoder> encoder;
    if (Failed(platform::codecs::CreateEncoder(container, encoder)))
        return ERR_FORMAT_NOT_SUPPORTED;
    if (Failed(encoder->Initialize(std::move(stream))))
        return ERR_FILE_NOT_ACCESSIBLE;
    std::unique_ptr<platform::codecs::FrameEncoder> frame;
    std::unique_ptr<platform::codecs::EncoderOptions> bag;
    if (Failed(encoder->CreateNewFrame(frame, bag)) || !frame)
        return ERR_FORMAT_NOT_SUPPORTED;

    if (bag && container == Container::Jpeg)
        bag->Write("ImageQuality", PropVariant::Float(JpegQuality(options.quality)));
    if (bag && container == Container::Tiff)
        bag->Write("TiffCompressionMethod", PropVariant::UInt(platform::VT_UI1, TiffMethod(options.compression)));
    if (Failed(frame->Initialize(bag.get())))
        return ERR_FORMAT_NOT_SUPPORTED;

    const double dpi = FileDpi(options);
    frame->SetResolution(dpi, dpi);

    // A JPEG read from a JPEG keeps its sampling, and its comments with its metadata.
    if (container == Container::Jpeg) {
        platform::codecs::JpegExtras extras;
        extras.sampling = metadata.jpegSampling;
        if (!options.removeAllMetadata)
            extras.comments = metadata.jpegComments;
        if (Failed(frame->SetJpegExtras(extras)))
            return ERR_WRITE_METADATA;
    }

    const ImageProcess::ColorProfile::Profile& srgb = ImageProcess::ColorProfile::GetStandardProfile(kStandardSrgb);
    const ImageProcess::ColorProfile::Profile& chosen =
        options.profile && options.profile->IsValid() ? *options.profile : srgb;
    if (container != Container::Bmp) {
        std::shared_ptr<platform::ColorContext> context;
        std::vector<std::uint8_t> icc;
        if (Failed(factory->CreateColorContext(context)) || !context)
            return ERR_UNEXPECTED;
        if (chosen.SaveToMemory(icc) != 0 &&
            Succeeded(context->InitializeFromMemory(icc.data(), static_cast<std::uint32_t>(icc.size()))))
            frame->SetColorContext(*context);
    }

    const bool tagged = container == Container::Jpeg || container == Container::Tiff;
    if (tagged && !options.removeAllMetadata) {
        try {
            METADATA local;
            PrepareMetadata(metadata, options, image, chosen.IsSame(srgb), local);
            const bool written = container == Container::Jpeg
                                     ? WriteMetadataToJpegFrame(factory, frame.get(), local, options.metadataPadding)
                                     : WriteMetadataToTiffFrame(factory, frame.get(), local, options.metadataPadding);
            if (!written || (xmp && !WriteXmpToFrame(factory, frame.get(), *xmp)))
                return ERR_WRITE_METADATA;
        } catch (...) {
            return ERR_WRITE_METADATA;
        }
    }

    // Four channels (a PNG's transparency kept) only where SaveImageFile lets them through.
    const bool alpha = image.channels == 4;
    PixelFormat layout = alpha ? (options.sixteenBit ? PixelFormat::Format64bppRGBA : PixelFormat::Format32bppBGRA)
                               : (options.sixteenBit ? PixelFormat::Format48bppRGB : PixelFormat::Format24bppBGR);
    if (Failed(frame->SetSize(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height))) ||
        Failed(frame->SetPixelLayout(layout)))
        return ERR_FORMAT_NOT_SUPPORTED;
    // Containers without 16-bit samples answer blue-green-red bytes: the image is written at
    // 8 bits then, never as 16-bit rows read as bytes.
    const CImageDataInfo* rows = &image;
    CImageDataInfo eight;
    const bool eightBitLayout = layout == PixelFormat::Format24bppBGR || layout == PixelFormat::Format32bppBGRA;
    if (eightBitLayout && image.bytesPerChannel == 2) {
        if (!EightBitCopy(image, eight))
            return ERR_OUT_OF_MEMORY;
        rows = &eight;
    } else if (alpha ? layout != PixelFormat::Format32bppBGRA && layout != PixelFormat::Format64bppRGBA
                     : layout != PixelFormat::Format24bppBGR && layout != PixelFormat::Format48bppRGB) {
        return ERR_FORMAT_NOT_SUPPORTED;
    }

    if (tagged && options.embedThumbnail && (image.width > kThumbnailBox || image.height > kThumbnailBox))
        EmbedThumbnail(image, folder, *frame, factory);

    if (const ERR_CODE result = WriteRows(*frame, *rows, layout); result != ERR_OK)
        return result;
    if (Failed(frame->Commit()) || Failed(encoder->Commit()))
        return ERR_WRITE_IMAGE_DATA;
    return ERR_OK;
}

// Whether the target is still as the caller found it: the same file, its stamp as it was (but
// for the change time when `ownLink`: the save's own private name for it moved that), or still
// none where there was none. A target gone meanwhile may be written: that loses nothing.
bool TargetStillAsFound(const std::string& target, const TargetAsFound& found, bool ownLink)
{
    if (!found.known)
        return true;
    platform::FileStamp now;
    if (!platform::GetFileStamp(target, now)) {
        std::error_code ec;
        const bool none = std::filesystem::status(target, ec).type() == std::filesystem::file_type::not_found;
        return none;
    }
    if (!found.existed)
        return false;
    if (ownLink)
        now.changeTime = found.stamp.changeTime;
    return now == found.stamp;
}

} // namespace

TargetAsFound FindTarget(const std::string& target)
{
    TargetAsFound found;
    if (target.empty())
        return found;
    found.existed = platform::GetFileStamp(target, found.stamp);
    std::error_code ec;
    found.known =
        found.existed || std::filesystem::status(target, ec).type() == std::filesystem::file_type::not_found;
    return found;
}

ERR_CODE SaveImageFile(const CImageDataInfo& image, const METADATA& metadata, const CVCTRL::SAVE_OPTIONS& options,
                       const std::string& target, const std::string& sourcePath, SaveNotes* notes,
                       const TargetAsFound& found)
{
    const platform::SaveInProgress saving; // an end of the session lets the write finish
    const std::filesystem::path folder = std::filesystem::absolute(RequireTempFolder());

    // Three channels; a PNG may take a fourth, its transparency.
    const std::int32_t bits = image.channels * image.bytesPerChannel * 8;
    const bool alpha = image.channels == 4 && options.container == GUID_ContainerFormatPng;
    if (target.empty() || !image.IsValid(true) || (options.profile && !options.profile->IsValid()) ||
        bits != (options.sixteenBit ? 48 : 24) * (alpha ? 4 : 3) / 3)
        return ERR_BAD_ARGUMENT;
    Container container;
    if (!IsSupportedContainerFormat(options.container) ||
        !platform::codecs::ContainerFromId(options.container, container))
        return ERR_FORMAT_NOT_SUPPORTED;
    // A file that may not be written is refused before anything is made; a link leading nowhere
    // names the file the save makes.
    if (FileExists(target) && ::access(target.c_str(), W_OK) != 0 && errno != ENOENT)
        return WriteFailureCode(errno, target);

    TempFilePath temp;
    if (!MakeTempFile(folder, ".tmp", temp))
        return ERR_FILE_NOT_ACCESSIBLE;
    GS_COM::CComAutoInit apartment;

    // The metadata tool copies from the photo's file as it was opened; without that file the
    // record's XMP is written with the rest, so that none of it is lost.
    const bool carried = (container == Container::Jpeg || container == Container::Tiff) && !options.removeAllMetadata;
    const auto removeFlags = static_cast<std::uint32_t>(options.removeMetadata);
    // The tool copies a JPEG's XMP block without its extended part: XMP larger than one
    // segment always comes from the record, which holds it whole.
    const bool extendedXmp = metadata.xmp && std::any_of(metadata.xmp->children.begin(), metadata.xmp->children.end(),
                                                         [](const METADATA_XMP_NODE& property) {
                                                             return property.name == "/xmpNote:HasExtendedXMP";
                                                         });
    METADATA withoutXmp;
    if (extendedXmp) {
        withoutXmp = metadata;
        withoutXmp.xmp.reset();
    }
    const METADATA& toolMetadata = extendedXmp ? withoutXmp : metadata;
    const bool toolCopies = carried && !BuildSaveToolArguments(toolMetadata, removeFlags, "/", "/").empty();
    TempFilePath plainSource;
    bool linked = false;
    const std::filesystem::path source =
        toolCopies ? ToolSource(sourcePath, folder, plainSource, linked) : std::filesystem::path();
    const bool fromFile = !source.empty();
    METADATA_XMP_NODE recordXmp;
    const bool withRecordXmp = carried && metadata.xmp && KeepXmpForSave(*metadata.xmp, removeFlags, recordXmp);
    auto encode = [&](bool xmp) {
        const ERR_CODE result = Encode(image, metadata, options, container, folder, temp.path(),
                                       xmp && withRecordXmp ? &recordXmp : nullptr);
        // The encoders say only that a write failed; a disk left with less room than a few of
        // their blocks is why.
        if (result != ERR_WRITE_IMAGE_DATA || !NoRoomLeft(folder))
            return result;
        return NoRoomLeft(std::filesystem::absolute(target).parent_path()) ? ERR_DISK_FULL : ERR_TEMP_FOLDER_FULL;
    };
    if (const ERR_CODE result = encode(!fromFile || extendedXmp); result != ERR_OK)
        return result;

    SaveNotes made;
    bool copied = false;
    if (fromFile) {
        if (const ERR_CODE result = CopyToolTags(toolMetadata, removeFlags, source, folder, temp.path(),
                                                 container == Container::Jpeg, notes ? &made : nullptr, copied);
            result != ERR_OK)
            return result;
        // The tool failed: the file again, with the record's XMP; the maker notes once more on
        // their own (the XMP block may be what the tool could not write, as one larger than a
        // JPEG segment).
        if (!copied && withRecordXmp && !extendedXmp) {
            if (const ERR_CODE result = encode(true); result != ERR_OK)
                return result;
            withoutXmp = metadata;
            withoutXmp.xmp.reset();
            if (!BuildSaveToolArguments(withoutXmp, removeFlags, "/", "/").empty())
                if (const ERR_CODE result = CopyToolTags(withoutXmp, removeFlags, source, folder, temp.path(),
                                                         container == Container::Jpeg, notes ? &made : nullptr, copied);
                    result != ERR_OK)
                    return result;
        }
    }
    // Blocks that cannot be filtered stand only where nothing is to be left out.
    constexpr std::uint32_t kFiltered = RemoveCameraAndDate | RemoveAuthorAndCopyright | RemoveLocation;
    if (container == Container::Jpeg && carried && !metadata.jpegFurtherExif.empty()) {
        if (removeFlags & kFiltered)
            made.furtherExifLeftOut = metadata.jpegFurtherExif.size();
        else if (!AddFurtherExif(temp.path(), metadata.jpegFurtherExif))
            return ERR_WRITE_METADATA;
    }
    made.makerNotesNotCopied =
        toolCopies && !copied && !made.makerNotesLeftOut && CopiesMakerNotes(toolMetadata, removeFlags);
    // A caller that cannot tell the user (a turn in place) keeps the file as it was instead.
    if (made.makerNotesNotCopied && !notes)
        return ERR_WRITE_METADATA;

    // The tool's private name for the photo goes first: a second name at the moment of the write
    // would send it into the file itself, where a rename would do.
    bool ownLink = false;
    if (linked && found.known && found.existed) {
        platform::FileStamp linkStamp;
        ownLink = platform::GetFileStamp(plainSource.path(), linkStamp) && linkStamp.device == found.stamp.device &&
                  linkStamp.inode == found.stamp.inode;
    }
    plainSource.Remove();
    // Another program's change made while the photo was encoded is not written over unasked.
    if (!TargetStillAsFound(target, found, ownLink))
        return ERR_TARGET_CHANGED;

    // Where the target can only be written into, its old bytes wait in the temp folder meanwhile.
    CopyWriteFailure failure;
    if (CopyFileData(temp.path(), target, true, folder, &failure)) {
        if (notes)
            *notes = made;
        return ERR_OK;
    }
    if (notes)
        notes->oldContentKept = failure.keptOldContent;
    return WriteFailureCode(failure, target);
}

} // namespace ImageFile
