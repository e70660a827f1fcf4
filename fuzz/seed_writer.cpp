// Writes the small seed corpora of the fuzz targets with the program's own writers:
//   fuzz_seeds <corpus folder>
// Each target's folder gets a few well-formed inputs that reach deep into its reader.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/preset.h"
#include "batch/batch_dlg.h"
#include "batch/mvq_batch_params.h"
#include "console/installer.h"
#include "face/face_model.h"
#include "face/face_templates.h"
#include "foundation/data_pack.h"
#include "foundation/exchange_block.h"
#include "foundation/scrambled_codec.h"
#include "foundation/selected_region.h"
#include "foundation/xml_file.h"
#include "platform/color/builtin_profiles.h"
#include "platform/imaging/codecs/codec.h"
#include "platform/imaging/codecs/exif_block.h"
#include "platform/imaging/metadata/iptc_record.h"
#include "platform/imaging/metadata/tiff_structure.h"
#include "platform/registry/registry.h"
#include "imageprocess/color_profile.h"
#include "tests/face/synthetic_face.h"
#include "tools/datapack/datapack_writer.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace platform::codecs;

namespace {

fs::path gRoot;
bool gOk = true;

void Seed(const char* target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out || bytes.empty()) {
        std::fprintf(stderr, "cannot write seed %s/%s\n", target, name.c_str());
        gOk = false;
    }
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

void BlobSeeds()
{
    const struct {
        const char* name;
        std::int32_t w, h, channels, bytesPerChannel;
    } images[] = {{"bgr8", 3, 2, 3, 1}, {"grey16", 2, 2, 1, 2}, {"rgba-float", 1, 1, 4, 4}};
    for (const auto& c : images) {
        CImageDataInfo image(c.w, c.h, c.channels, c.bytesPerChannel);
        for (std::int32_t i = 0; i < image.stride * image.height; ++i)
            image.GetData()[i] = static_cast<unsigned char>(i * 7);
        Bytes blob(image.GetBlobSize(true));
        image.WriteBlob(blob.data());
        Seed("img_blob", c.name, blob);
    }
    CSelectedRegion region;
    region.Create(2, 3, 5, 3, 0);
    auto* values = reinterpret_cast<std::uint16_t*>(region.mask.GetData() + region.mask.stride);
    values[1] = 65535;
    values[2] = 1000;
    Bytes blob;
    region.SaveToBlob(blob);
    Seed("rgn_blob", "soft-edge", blob);
    region.Create(-4, 7, 2, 1, 300);
    region.SaveToBlob(blob);
    Seed("rgn_blob", "negative-x", blob);
}

std::string Utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void TextFileSeeds()
{
    DataPackWriter pack;
    const Bytes table{1, 2, 3, 4, 5, 6, 7, 8};
    pack.Add(1, table.data(), table.size());
    pack.Add(7, "curve", 5);
    pack.Add(300, table.data(), 1);
    Seed("data_pack", "three-entries", pack.Build());

    const std::string lines = "\"IDS_OPEN\" = \"Open %s\"\r\n\"IDS_SAVE\" = \"Save \\\"%@\\\"\\n\"\r\nIDS_BARE\r\n";
    Seed("dictionary", "utf16", Text(Utf16(lines)));
    Seed("dictionary", "placeholders", Text(Utf16("\"A\" = \"%d of %s\"\r\n")));
    Seed("dictionary", "hex", Text(Hex(Utf16(lines))));

    const std::string configs =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<appConfigs>\n"
        "    <IPConfigs><hwAccl>1</hwAccl><vramUsage>high</vramUsage></IPConfigs>\n"
        "    <IFConfigs><demosaic>ahd</demosaic><cameras>"
        "<camera model=\"Maker Model\" whiteLevel=\"4000\" demosaic=\"dcb\"/></cameras></IFConfigs>\n"
        "</appConfigs>\n";
    Seed("xml", "configs", Text(configs));
    const std::string settings = "<settings><zoom>-3</zoom><grid>1</grid><name>\xC3\xA9t\xC3\xA9</name></settings>";
    Seed("xml", "settings", Text(settings));
    Bytes scrambled;
    ScrambleData(scrambled, settings.data(), settings.size());
    Seed("xml", "settings-scrambled", scrambled);
    Seed("xml", "latin1-edits",
         Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<metadataEdit><keywords>Caf\xE9, Caf\xE8</keywords>"
              "<title>Caf\xE9</title></metadataEdit>\n"));
    // Declarations with a '>' in a quoted value, at the top and inside an element, and a
    // reference to U+0000.
    Seed("xml", "declaration-with-quoted-gt-before-a-surrogate-reference",
         Text("<?xml version=\"><!--\"?><r>&#xD800;</r><!-- -->"));
    Seed("xml", "declaration-with-quoted-gt-inside-an-element",
         Text("<r><?xml version=\">\" &#x</r><s>x110000;</s></r>"));
    Seed("xml", "character-reference-to-zero", Text("<r>a&#0;b</r>"));

    // Effect descriptions as the effects write them: inputs, typed properties with defaults
    // and limits, a declared single-byte encoding.
    Seed("effect_description", "tint",
         Text("<?xml version='1.0'?>\r\n<Effect>\r\n"
              "\t<Property name='DisplayName' type='string' value='Tint'/>\r\n"
              "\t<Property name='Author' type='string' value='x'/>\r\n"
              "\t<Inputs>\r\n\t\t<Input name='Source'/>\r\n\t\t<Input name='Mask'/>\r\n\t</Inputs>\r\n"
              "\t<Property name='Level' type='float'>\r\n"
              "\t\t<Property name='DisplayName' type='string' value='Level'/>\r\n"
              "\t\t<Property name='Default' type='float' value='0.5'/>\r\n"
              "\t\t<Property name='Min' type='float' value='0.0'/>\r\n"
              "\t\t<Property name='Max' type='float' value='1.0'/>\r\n"
              "\t</Property>\r\n"
              "\t<Property name='Colour' type='vector4'>\r\n"
              "\t\t<Property name='Default' type='vector4' value='(1.0, 0.5, 0.25, 1.0)'/>\r\n"
              "\t</Property>\r\n"
              "\t<Property name='Mode' type='uint32'><Property name='Default' type='uint32' value='2'/></Property>\r\n"
              "\t<Property name='Invert' type='bool'><Property name='Default' type='bool' value='true'/></Property>\r\n"
              "\t<Property name='Offset' type='int32'><Property name='Default' type='int32' value='-3'/></Property>\r\n"
              "\t<Property name='Centre' type='vector2'><Property name='Default' type='vector2' value='(2.0, -3.0)'/></Property>\r\n"
              "\t<Property name='Axis' type='vector3'><Property name='Default' type='vector3' value='(0, 0, 1)'/></Property>\r\n"
              "</Effect>\r\n"));
    Seed("effect_description", "latin1-name",
         Text("<?xml version='1.0' encoding='windows-1252'?><Effect><Property name='DisplayName' type='string' "
              "value='Caf\xE9 \x80'/><Inputs/></Effect>"));

    std::string ppm = "P6\n# a comment\n3 2\n255\n";
    for (int i = 0; i < 18; ++i)
        ppm += static_cast<char>(i * 13);
    Seed("ppm", "3x2", Bytes(ppm.begin(), ppm.end()));
}

// A small EXIF block: primary directory with Orientation, Make and a pointer to an EXIF
// directory with ColorSpace and a user comment, and a GPS directory.
Bytes ExifBlock()
{
    using namespace platform::metadata;
    TiffWriter writer(ByteOrder::Little);
    auto field = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes value) {
        return TiffField{tag, type, count, std::move(value)};
    };
    TiffDirectory exif;
    exif.fields.push_back(field(40961, kTiffShort, 1, {1, 0}));
    exif.fields.push_back(field(37510, kTiffUndefined, 12, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', '!', 0}));
    exif.fields.push_back(field(33434, kTiffRational, 1, {1, 0, 0, 0, 125, 0, 0, 0}));
    TiffDirectory gps;
    gps.fields.push_back(field(1, kTiffAscii, 2, {'N', 0}));
    TiffDirectory primary;
    primary.fields.push_back(field(274, kTiffShort, 1, {6, 0}));
    primary.fields.push_back(field(271, kTiffAscii, 6, {'M', 'a', 'k', 'e', 'r', 0}));
    primary.subDirectories.emplace_back(34665, exif);
    primary.subDirectories.emplace_back(34853, gps);
    return writer.WriteStructure(primary);
}

Bytes IptcRecord()
{
    using platform::PropVariant;
    std::vector<platform::metadata::IptcItem> items;
    items.push_back({"Caption-Abstract", PropVariant::Text(platform::VT_LPWSTR, std::string("A portrait"))});
    items.push_back({"Keywords", PropVariant::TextVector(platform::VT_LPWSTR, {"one", "two"})});
    return platform::metadata::WriteIptcRecord(items);
}

Bytes PhotoshopResources(const Bytes& iptc)
{
    Bytes out{'8', 'B', 'I', 'M', 4, 4, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(iptc.size() >> shift));
    out.insert(out.end(), iptc.begin(), iptc.end());
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

const std::string kXmp =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<dc:subject><rdf:Bag><rdf:li>face</rdf:li></rdf:Bag></dc:subject>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T</rdf:li></rdf:Alt></dc:title>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

struct Picture {
    Container container;
    PixelFormat layout;
    std::uint32_t w, h;
    std::uint8_t tiffCompression = TiffCompressionDontCare;
    const FrameDecoder* thumbnail = nullptr;
    bool metadata = false;
};

Bytes Encode(const Picture& p)
{
    auto target = std::make_shared<Bytes>();
    std::unique_ptr<ImageEncoder> encoder;
    std::unique_ptr<FrameEncoder> frame;
    std::unique_ptr<EncoderOptions> options;
    if (Failed(CreateEncoder(p.container, encoder)) || Failed(encoder->Initialize(CreateMemoryStream(target))) ||
        Failed(encoder->CreateNewFrame(frame, options)))
        return {};
    if (p.container == Container::Jpeg)
        options->Write("ImageQuality", platform::PropVariant::Float(0.5f));
    if (p.container == Container::Tiff)
        options->Write("TiffCompressionMethod", platform::PropVariant::UInt(platform::VT_UI1, p.tiffCompression));
    PixelFormat layout = p.layout;
    if (Failed(frame->Initialize(options.get())) || Failed(frame->SetSize(p.w, p.h)) ||
        Failed(frame->SetResolution(300, 300)) || Failed(frame->SetPixelLayout(layout)))
        return {};
    if (p.thumbnail)
        frame->SetThumbnail(const_cast<FrameDecoder&>(*p.thumbnail));
    if (p.metadata) {
        MetadataBlocks blocks;
        blocks.exif = ExifBlock();
        blocks.xmp.assign(kXmp.begin(), kXmp.end());
        blocks.iptc = p.container == Container::Jpeg ? PhotoshopResources(IptcRecord()) : IptcRecord();
        frame->SetMetadata(blocks);
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(p.w) * BitsPerPixel(layout) + 7) / 8;
    Bytes row(rowBytes);
    for (std::uint32_t y = 0; y < p.h; ++y) {
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<std::uint8_t>(i * 29 + y * 71);
        if (Failed(frame->WritePixels(1, static_cast<std::uint32_t>(rowBytes), rowBytes, row.data())))
            return {};
    }
    if (Failed(frame->Commit()) || Failed(encoder->Commit()))
        return {};
    return *target;
}

std::unique_ptr<FrameDecoder> Decode(Container container, const Bytes& bytes)
{
    std::unique_ptr<ImageDecoder> decoder;
    std::unique_ptr<FrameDecoder> frame;
    if (Succeeded(OpenDecoder(container, std::make_shared<const Bytes>(bytes), decoder)))
        decoder->GetFrame(0, frame);
    return frame;
}

void PhotoSeeds()
{
    using F = PixelFormat;
    const Bytes thumbJpeg = Encode({Container::Jpeg, F::Format24bppBGR, 8, 8});
    const auto thumb = Decode(Container::Jpeg, thumbJpeg);
    Seed("jpeg_file", "colour-with-metadata-and-thumbnail",
         Encode({Container::Jpeg, F::Format24bppBGR, 24, 16, TiffCompressionDontCare, thumb.get(), true}));
    Seed("jpeg_file", "grey", Encode({Container::Jpeg, F::Format8bppGray, 17, 9}));
    Seed("png_file", "rgba64", Encode({Container::Png, F::Format64bppRGBA, 5, 4}));
    Seed("png_file", "grey8", Encode({Container::Png, F::Format8bppGray, 9, 3}));
    Seed("png_file", "palette", Encode({Container::Png, F::Format8bppIndexed, 6, 2}));
    Seed("tiff_file", "lzw-with-metadata-and-thumbnail",
         Encode({Container::Tiff, F::Format24bppBGR, 12, 8, TiffCompressionLZW, thumb.get(), true}));
    Seed("tiff_file", "zip-grey16", Encode({Container::Tiff, F::Format16bppGray, 7, 5, TiffCompressionZIP}));
    Seed("tiff_file", "plain-rgba", Encode({Container::Tiff, F::Format32bppBGRA, 3, 3, TiffCompressionNone}));
    Seed("bmp_file", "bgr24", Encode({Container::Bmp, F::Format24bppBGR, 5, 3}));
    Seed("bmp_file", "bgra32", Encode({Container::Bmp, F::Format32bppBGRA, 2, 2}));
    // An 8-bit run-length BMP: a run, a literal run, a move, the end of a line and the end.
    Bytes rle{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0, 40, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0,
              1, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
              0, 0, 255, 0, 255, 255, 255, 0,
              3, 1, 0, 3, 1, 0, 1, 0, 0, 0, 0, 2, 1, 1, 2, 1, 0, 1};
    rle[2] = static_cast<std::uint8_t>(rle.size());
    Seed("bmp_file", "rle8", rle);

    const Bytes exif = ExifBlock();
    Seed("metadata_blocks", "exif", exif);
    Seed("metadata_blocks", "photoshop-resources", PhotoshopResources(IptcRecord()));
    Seed("metadata_blocks", "iptc", IptcRecord());
    Seed("metadata_blocks", "xmp", Text(kXmp));

    Bytes withThumbnail;
    AttachExifThumbnail(exif, Bytes{0xFF, 0xD8, 0xFF, 0xD9}, 65533, withThumbnail);
    Seed("exif_thumbnail", "exif-with-thumbnail", withThumbnail);
    Seed("exif_thumbnail", "exif", exif);
}

} // namespace

// A frontal face fitted from a drawn detection and a profile face placed by hand, on a photo
// the size of the one the face-blob target loads onto.
void FaceSeeds()
{
    ImageProcess::ColorProfile::Initialize();
    CImageDataInfo photo(640, 480, 3, 2);
    CFace frontal;
    facetest::DetectionLayout layout;
    layout.leftOuter = {250, 180};
    layout.rightOuter = {390, 180};
    layout.nose = {320, 262};
    layout.chin = {320, 400};
    Bytes blob;
    if (frontal.InitFromLandmarks(facetest::MakeDetection(layout), photo) == 1 &&
        frontal.partRegions[PART_FACE].Create(280, 200, 40, 30, 50000) && frontal.SaveData(blob))
        Seed("face_blob", "frontal", blob);
    else
        gOk = false;

    CFace profile;
    profile.profile = 1;
    profile.fitted = 1;
    for (int k = 0; k < PROFILE_POINTS_MOUTH_CLOSED; ++k)
        profile.profilePoints[k] = {200 + 4 * k, 100 + 6 * k};
    BlendProfileTemplate(profile.profileTemplate, 0.5);
    profile.CalcMeasures();
    blob.clear();
    if (profile.partRegions[PART_FACE].Create(220, 150, 40, 30, 65535) && profile.SaveData(blob))
        Seed("face_blob", "profile", blob);
    else
        gOk = false;
}

// Adjustment presets as the program saves them, and older and damaged forms it still reads.
void PresetSeeds()
{
    const fs::path folder = gRoot / "preset_file";
    fs::create_directories(folder);
    auto save = [&](CPreset& preset, const char* name) {
        preset.SetName(name);
        if (!preset.SaveToFolder(folder, AdjustmentPresetExtension)) {
            std::fprintf(stderr, "cannot write seed preset_file/%s\n", name);
            gOk = false;
            return;
        }
        fs::rename(preset.path, folder / name);
    };
    MAKEOVER_VALUES live;
    live.smoothing = 60;
    live.fine_details = 20;
    live.temp = 10;
    RESHAPE_VALUES liveReshape;
    liveReshape.slim_face = -15;
    CPreset example;
    example.FillFromValues("", 0x11, live, liveReshape);
    save(example, "skin-and-reshape");

    CPreset everything;
    for (const MAKEOVER_FIELD& f : MakeoverFields())
        if (f.field)
            everything.makeover.*f.field = f.maximum;
    everything.makeover.eye_colorize = true;
    for (const RESHAPE_FIELD& f : ReshapeFields())
        everything.reshape.*f.field = f.minimum;
    save(everything, "every-value");

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<mv_morvane_preset>\n"
                             "    <id>5A0F3C1E-7B22-4D0A-9E61-0C4B8F2D7A13</id>\n";
    Seed("preset_file", "legacy-keys",
         Text(head + "    <version>2</version>\n    <makeover><skin><details>30</details>"
                     "<eye_bag_lighting>-40</eye_bag_lighting></skin></makeover>\n</mv_morvane_preset>\n"));
    Seed("preset_file", "out-of-range",
         Text(head + "    <category>640</category><version/>\n    <makeover><mouth><lip_color>400</lip_color></mouth>"
                     "<eye><eye_colorize>-1</eye_colorize><iris>x</iris></eye></makeover>\n"
                     "    <reshape><mouth><smile>-300</smile></mouth><face/></reshape>\n</mv_morvane_preset>\n"));
}

// Batch presets and the batch dialog's settings as the program writes them: every section
// switched on, with texts that keep their blanks, and a rename run with the least of them.
void BatchSeeds()
{
    CVCTRL::SetBatchFeatures(0);
    const fs::path presets = gRoot / "batch_preset";
    fs::create_directories(presets);
    auto save = [&](CMVQBatchPreset& preset, const char* name) {
        if (!preset.SaveToFile(presets / name)) {
            std::fprintf(stderr, "cannot write seed batch_preset/%s\n", name);
            gOk = false;
        }
    };
    auto fill = [](CMVQBatchParams& params) {
        params.output.folder = "/home/u/Exports  2024 ";
        params.output.filename = "IMG-$Y$M$D-###";
        params.output.num_start = 7;
        params.output.date_sep = 2;
        params.output.create_date_subfolder = true;
        params.output.format.file_type = CVCTRL::BATCH_FILE_TIFF;
        params.output.format.sixteenBit = true;
        params.output.format.profile = &ImageProcess::ColorProfile::GetStandardProfile(1);
        params.basic_edit.rotateFlip = true;
        params.basic_edit.rotate = 2;
        params.basic_edit.flip = 1;
        params.basic_edit.resizeEnabled = true;
        params.basic_edit.resize.mode = CVCTRL::RESIZE_OPTIONS::WidthHeight;
        params.basic_edit.resize.unit = CVCTRL::RESIZE_OPTIONS::Inches;
        params.basic_edit.resize.value1 = 8.5;
        params.basic_edit.resize.value2 = 11;
        params.basic_edit.resize.setResolution = true;
        params.basic_edit.resize.resolution = 300;
        params.metadataEnabled = true;
        auto& title = static_cast<ImageFile::MetadataModifyString&>(*params.metadataItems[ImageFile::ModifyTitle]);
        title.enabled = true;
        title.value->SetText("\xEF\xBB\xBF Harbour  at dusk ");
        params.overwrite_option = CVCTRL::BATCH_OVERWRITE_RENAME;
        params.preset.FromString("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        params.copyNoFaceFiles = false;
        params.noFaceDir = "/home/u/No Face";
    };
    CMVQBatchPreset every;
    fill(*every.params);
    save(every, "every-section");
    CMVQBatchPreset rename;
    rename.params->mode = CVCTRL::BATCH_MODE_RENAME;
    rename.params->output.to_source_folder = true;
    rename.params->output.filename = "$Y_####";
    save(rename, "rename");

    CBatchDlg dialog;
    fill(*dialog.mvqParams);
    dialog.params->sort = 2;
    dialog.params->ascending = false;
    dialog.params->last_input_folder = " /home/u/in";
    dialog.placementWidth = 900;
    dialog.placementHeight = 700;
    TiXmlElement settings("batch_settings");
    dialog.SaveSettings(&settings);
    fs::create_directories(gRoot / "batch_settings");
    if (!SaveXmlElementToFile(&settings, gRoot / "batch_settings" / "every-section"))
        gOk = false;
    CBatchDlg fresh;
    TiXmlElement defaults("batch_settings");
    fresh.SaveSettings(&defaults);
    if (!SaveXmlElementToFile(&defaults, gRoot / "batch_settings" / "defaults"))
        gOk = false;
}

// The settings file with every key the program reads, plain and scrambled.
void SettingsSeeds()
{
    const std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<settings>\n"
        "    <product>MV Morvane - Zentor Edition</product>\n    <version>6.0.1</version>\n"
        "    <prev_launch_time>133000000000000000</prev_launch_time>\n    <start_times>12</start_times>\n"
        "    <product_shared>1</product_shared>\n    <product_share_last_show>3</product_share_last_show>\n"
        "    <mainwnd_rect x=\"-50\" y=\"20\" width=\"5000\" height=\"700\" maximized=\"0\" />\n"
        "    <version_check_address>https://example.invalid/check?%s&amp;%s</version_check_address>\n"
        "    <page_address>https://example.invalid/%s/%s/%s</page_address>\n"
        "    <last_open_path>/tmp</last_open_path>\n"
        "    <save_format>tiff</save_format>\n    <save_quality>77</save_quality>\n"
        "    <save_compression>lzw</save_compression>\n    <save_color_space>Adobe RGB (1998)</save_color_space>\n"
        "    <save_bit_depth>16</save_bit_depth>\n    <save_filename_prefix> pre  </save_filename_prefix>\n"
        "    <save_filename_suffix>_web</save_filename_suffix>\n    <save_remove_metadata>3</save_remove_metadata>\n"
        "    <save_remove_all_metadata>0</save_remove_all_metadata>\n"
        "    <save_dont_ask_overwrite>1</save_dont_ask_overwrite>\n    <display_mode>ubda</display_mode>\n"
        "    <bottom_panel_dock>0</bottom_panel_dock>\n    <bottom_panel_height>150</bottom_panel_height>\n"
        "    <crop_custom_ratios>\n        <ratio>3.141593:1.000000</ratio>\n        <ratio>16:10</ratio>\n"
        "    </crop_custom_ratios>\n"
        "    <browser_folders>\n        <folder>/home/u/Pictures</folder>\n        <folder>/home/u/Two  blanks</folder>\n"
        "    </browser_folders>\n"
        "    <default_preset>6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90</default_preset>\n"
        "    <last_host_doc_info name=\"Portr\xC3\xA4t.psd\" width=\"640\" height=\"480\" />\n"
        "    <tool_options>\n        <skin_brush>\n"
        "            <brush><size>30</size><feather>50</feather><flow>80</flow><opacity>90</opacity>"
        "<auto_mask>0</auto_mask></brush>\n"
        "            <eraser><size>10</size></eraser>\n        </skin_brush>\n    </tool_options>\n"
        "</settings>\n";
    Seed("settings_file", "every-key", Text(settings));
    Bytes scrambled;
    ScrambleData(scrambled, settings.data(), settings.size() + 1);
    Seed("settings_file", "every-key-scrambled", scrambled);
}

// The key store: a recent file whose name ends in a Latin-1 letter (stored escaped), nested keys
// of both roots' kinds, and a store an earlier build wrote with that letter raw.
void KeyStoreSeeds()
{
    using platform::RegistryStoreKey;
    RegistryStoreKey recent{"Recent File List",
                            {{"File1", "string", "/photos/Caf\xE9.jpg"}, {"File2", "string", "/photos/b.jpg"}},
                            {}};
    RegistryStoreKey latin1{{}, {}, {{"Software", {}, {{"Orvessa", {}, {{"MV Morvane", {}, {recent}}}}}}}};
    Seed("key_store", "latin1-value", Text(platform::WriteRegistryStore(latin1)));

    RegistryStoreKey settings{"Settings", {{"Launches", "dword", "3"}, {"Skin", "string", "dark \"one\" & 'two'"}}, {}};
    RegistryStoreKey host{"Host", {}, {{"12.0", {{"PluginPath", "string", "/opt/host/Plug-ins/"}}, {}},
                                       {"11.0", {{"PluginPath", "string", "/opt/host 11/Plug-ins/"}}, {}}}};
    RegistryStoreKey nested{{}, {}, {{"Software", {}, {{"Orvessa", {}, {{"MV Morvane", {}, {settings}}}}, host}},
                                     {"SOFTWARE", {}, {{"Policies", {}, {{"System", {{"EnableLUA", "dword", "0"}}, {}}}}}}}};
    Seed("key_store", "nested-keys", Text(platform::WriteRegistryStore(nested)));

    Seed("key_store", "raw-latin1-earlier-build",
         Text("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<registry>\n    <key name=\"Recent File List\">\n"
              "        <value name=\"File1\" type=\"string\" data=\"/photos/Caf\xE9\" />\n"
              "        <value name=\"File2\" type=\"string\" data=\"/photos/b.jpg\" />\n    </key>\n</registry>\n"));
}

// A second start's argument: a path with blanks, a relative name, quotes (one, both, inside a
// path), a leading blank, the program's own text beyond ASCII, a byte that is not UTF-8, and a
// line in the filter plug-in's form.
void HandOverSeeds()
{
    Seed("handover", "path-with-blanks", Text("/home/u/My Photos/a  b.jpg"));
    Seed("handover", "relative", Text("portrait.jpg"));
    Seed("handover", "quote", Text("a\"b c"));
    Seed("handover", "both-quotes", Text("/home/u/it's \"my\" photo.jpg"));
    Seed("handover", "leading-blank", Text(" /home/u/ portrait.jpg"));
    Seed("handover", "utf8", Text("/tmp/Caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg"));
    Seed("handover", "latin1", Text("/tmp/Caf\xE9 \"x\".jpg"));
    Seed("handover", "filter-form", Text("pn|6.0.1|00001234|1a"));
}

// The plug-in's command lines: each mode, another version, damaged fields.
void FilterCommandLineSeeds()
{
    Seed("filter_command_line", "filter", Text("pn|6.0.1|00001234|1a"));
    Seed("filter_command_line", "filter-upper-window", Text("ps|6.0.1|0000abcd|1A"));
    Seed("filter_command_line", "about", Text("pa|6.0.1|00001234|1a"));
    Seed("filter_command_line", "other-version", Text("pn|6.0.10|00001234|1a"));
    Seed("filter_command_line", "no-window", Text("pn|6.0.1|00001234|0"));
    Seed("filter_command_line", "a-photo", Text("/photos/a.jpg"));
}

// A block's whole mapping: its size field and payload.
Bytes Mapping(const NS_PSFILTER::ExchangeObject& block)
{
    if (!block.IsOpen()) {
        gOk = false;
        return {};
    }
    const std::uint8_t* first = block.Payload() - NS_PSFILTER::kSizeFieldBytes;
    return Bytes(first, first + NS_PSFILTER::kSizeFieldBytes + block.PayloadSize());
}

// Rows of a layer: a ramp, padded.
Bytes LayerRows(int width, int height, int channels, int bytes, int stride)
{
    Bytes rows(std::size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels * bytes; ++i)
            rows[std::size_t(y) * stride + i] = static_cast<std::uint8_t>(i * 11 + y * 37);
    return rows;
}

void AppendPart(Bytes& input, const Bytes& part)
{
    for (int shift = 0; shift < 32; shift += 8)
        input.push_back(static_cast<std::uint8_t>(part.size() >> shift));
    input.insert(input.end(), part.begin(), part.end());
}

// The blocks of a run as the plug-in makes them (document name, colour profile, layer,
// transparency, output), made with the blocks' own writers.
void FilterBlockSeeds()
{
    using namespace NS_PSFILTER;
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    struct Layer {
        const char* name;
        int width, height, channels, bytes;
        bool profile, transparency, sixteenBitMask;
    };
    for (const Layer& l : {Layer{"rgb16-profile-mask16", 5, 3, 3, 2, true, true, true},
                           Layer{"rgb8-mask8", 4, 2, 3, 1, false, true, false},
                           Layer{"grey16", 3, 3, 1, 2, true, false, false},
                           Layer{"grey8", 2, 5, 1, 1, false, false, false}}) {
        const int stride = l.width * l.channels * l.bytes + 3;
        const Bytes rows = LayerRows(l.width, l.height, l.channels, l.bytes, stride);
        ExchangeObject document, profile;
        ExchangeImage input, output;
        ExchangeMask mask;
        document.CreateText(ExchangeName(pid, "doc"), u"Portr\u00E4t 1.psd");
        Bytes input_;
        AppendPart(input_, Mapping(document));
        if (l.profile) {
            const std::vector<std::uint8_t>& icc = platform::BuiltinProfileBytes(1);
            profile.Create(ExchangeName(pid, "color_profile"), static_cast<std::uint32_t>(icc.size()));
            std::copy(icc.begin(), icc.end(), profile.Payload());
            AppendPart(input_, Mapping(profile));
        } else {
            AppendPart(input_, {});
        }
        input.Create(ExchangeName(pid, "img_in"), l.width, l.height, l.channels, l.bytes * 8, stride, rows.data());
        AppendPart(input_, Mapping(input));
        if (l.transparency) {
            const int maskStride = l.width * (l.sixteenBitMask ? 2 : 1);
            const Bytes alpha = LayerRows(maskStride, l.height, 1, 1, maskStride);
            mask.Create(ExchangeName(pid, "mask_transparency"), 0, 0, l.width, l.height, maskStride, alpha.data());
            AppendPart(input_, Mapping(mask));
        } else {
            AppendPart(input_, {});
        }
        output.Create(ExchangeName(pid, "img_out"), l.width, l.height, l.channels, l.bytes * 8, stride, rows.data());
        AppendPart(input_, Mapping(output));
        Seed("filter_blocks", l.name, input_);
    }
}

// The output block as the program leaves it: its pixels changed, or its header changed.
void FilterImageOutSeeds()
{
    using namespace NS_PSFILTER;
    struct Layer {
        const char* name;
        std::uint8_t width, height, planes, padding; // the target's four choosing bytes
        bool changeHeader;
    };
    for (const Layer& l : {Layer{"rgb16-padded", 4, 2, 0x82, 3, false}, Layer{"grey8", 6, 1, 0x00, 0, false},
                           Layer{"width-changed", 2, 2, 0x02, 1, true}}) {
        const int width = 1 + l.width % 64, height = 1 + l.height % 64, channels = 1 + l.planes % 3;
        const int bytes = l.planes & 0x80 ? 2 : 1;
        const int stride = width * channels * bytes + l.padding % 8;
        Bytes rows = LayerRows(width, height, channels, bytes, stride);
        ExchangeImage block;
        block.Create(ExchangeName(static_cast<std::uint32_t>(getpid()), "img_out"), width, height, channels, bytes * 8,
                     stride, rows.data());
        if (!block.IsOpen()) {
            gOk = false;
            continue;
        }
        for (int i = 0; i < width * channels * bytes; ++i)
            block.Rows()[i] = static_cast<std::uint8_t>(~block.Rows()[i]);
        if (l.changeHeader)
            platform::WriteI32LE(block.Payload(), width + 1);
        Bytes input{l.width, l.height, l.planes, l.padding};
        const Bytes mapping = Mapping(block);
        input.insert(input.end(), mapping.begin(), mapping.end());
        Seed("filter_image_out", l.name, input);
    }
}

// Installation records as the console writes them, with a folder of blanks and one beyond ASCII.
void AppInfoSeeds()
{
    const fs::path folder = gRoot / "app_info";
    fs::create_directories(folder);
    for (const auto& [name, program] : {std::pair<const char*, const char*>{"installed", "/opt/morvane/"},
                                        {"blanks", " /home/u/Morvane  6 "},
                                        {"utf8", "/opt/Mor\xC3\xB6vane"}})
        if (!SaveAppInfoXml(folder / name, program))
            gOk = false;
    Seed("app_info", "hand-written", Text("<appinfo><version>5.2</version><path>/opt/x</path><path>/y</path></appinfo>"));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    gRoot = argv[1];
    BlobSeeds();
    TextFileSeeds();
    PhotoSeeds();
    FaceSeeds();
    PresetSeeds();
    BatchSeeds();
    SettingsSeeds();
    HandOverSeeds();
    FilterCommandLineSeeds();
    FilterBlockSeeds();
    FilterImageOutSeeds();
    AppInfoSeeds();
    KeyStoreSeeds();
    return gOk ? 0 : 1;
}
