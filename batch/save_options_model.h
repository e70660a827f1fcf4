// The rules of the save options dialog without its windows: the format and its quality or
// compression, the output profile by name or by depth, the prefix and suffix with their
// example name, the output size in pixels, inches or centimetres with its resolution and the
// aspect lock, the metadata to leave out, and the check before the dialog ends. The dialog
// (save_options_dlg.h) writes what it shows from here and hands every user change back.
//
// The output size lives in two forms: the pixel size in the options and the physical size,
// always in inches, whatever unit is shown. Pixel sizes are rounded half to even and are at
// least 1.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "imagefile/save_options.h"

namespace CVCTRL {

// The numbers of the save and resize dialogs: three decimals at most, trailing zeros and a
// trailing point dropped (2.5 shows "2.5", 3.0 "3", 2.9996 "3").
std::string FormatDialogNumber(double value);

// The dictionary text of the key (the key itself when the files lack it).
std::string DialogText(const char* key);

// `format` with each "%s" replaced by the next argument in turn ("%%" stays a percent sign);
// a placeholder without an argument is left out. Texts from the dictionary are never handed
// to printf.
std::string FillText(const std::string& format, std::initializer_list<std::string> args);

class SaveOptionsModel {
public:
    enum Format : int { Jpeg = 0, Tiff = 1, Png = 2, Bmp = 3 };
    // The size units shown: pixels, or the resolution unit codes of inches and centimetres.
    enum SizeUnit : int { UnitPixels = 0, UnitInches = 8, UnitCentimetres = 4 };
    // What the check before ending found.
    enum Check : int { CheckPassed = 0, CheckPrefix = 1, CheckSuffix = 2, CheckSize = 3 };
    // Maps the output size to the final pixel size (a caller's own rule; none here).
    using SizeCalculator = std::function<void(int width, int height, int& finalWidth, int& finalHeight)>;

    static constexpr const char* kIllegalCharacters = "\\/:*?\"<>|";

    SaveOptionsModel();

    // Copies and normalises the record: a foreign container becomes JPEG, quality 0 becomes
    // 1 and any other value outside 1..100 becomes 100, compression is clamped to 0..2. The
    // record's output size becomes the source size and the output size.
    void SetOptions(const SAVE_OPTIONS& options);

    // The profile on opening: the record's own, else the one named by colorSpace (standard
    // list first), else ProPhoto RGB for 16-bit and sRGB for 8-bit output. Fills the profile
    // lists first when either is empty. Sets the record's profile and colorSpace.
    void ChooseInitialProfile();
    // A name from the colour-space list; a name in neither list changes nothing (false).
    bool SelectColorSpace(const std::string& name);

    int FormatIndex() const;
    void SetFormatIndex(int index);
    // The leading integer of the text, brought inside 1..100, becomes the quality (true); a text
    // that does not begin with a digit changes nothing (false). The dialog's edit shows the
    // quality in force again once it loses the focus and before the dialog ends.
    bool TypeQuality(const std::string& text);
    void SetQuality(int quality);
    void SetCompression(int compression);
    // The row under the format is the format's own: the quality for JPEG, the compression for
    // TIFF, and neither for PNG and BMP, which have no such setting.
    bool QualityRowShown() const { return FormatIndex() == Jpeg; }
    bool CompressionRowShown() const { return FormatIndex() == Tiff; }
    bool ColorSpaceEnabled() const { return FormatIndex() != Bmp; }
    bool BitDepthEnabled() const { return FormatIndex() == Png || FormatIndex() == Tiff; }
    // Metadata is written into JPEG and TIFF files only.
    bool MetadataEnabled() const { return FormatIndex() == Jpeg || FormatIndex() == Tiff; }
    void SetRemoveBit(int bit, bool on);

    // "<prefix>-[<file name text>]-<suffix>.<extension of the format>", each dash only beside
    // a part that is there.
    std::string ExampleName(const std::string& fileNameText) const;
    static const char* Extension(int formatIndex);

    // The resolution in pixels per inch.
    double PixelsPerInch() const;
    // The size unit from the list entry (0 pixels, 1 inches, 2 centimetres) and back.
    void SetSizeUnitIndex(int index);
    int SizeUnitIndex() const;
    // The resolution unit from the list entry (0 per inch, 1 per centimetre): in pixel mode
    // the pixel size stays, else the physical size stays.
    void SetResolutionUnitIndex(int index);
    int ResolutionUnitIndex() const { return options.resolutionUnit == 4 ? 1 : 0; }
    // A typed width or height, read by the unit shown; true when the size changed. With the
    // aspect lock the other side follows from the source's proportions.
    bool TypeWidth(const std::string& text);
    bool TypeHeight(const std::string& text);
    // A typed resolution above 0 that differs from the current one; true when taken. In
    // inches or centimetres a resolution that makes a size the format cannot hold is refused.
    // Sizes follow SizeFits: a side beyond it (or, with the lock, the other side) is refused
    // like a number that does not parse.
    bool TypeResolution(const std::string& text);
    // Checking the lock puts the output size back to the source size.
    void SetKeepAspect(bool keep);

    // What the width, height and resolution edits show.
    std::string WidthText() const;
    std::string HeightText() const;
    std::string ResolutionText() const { return FormatDialogNumber(options.resolution); }
    // True when an edit showing `text` already holds the number `value` shows (so the text
    // the user is typing, such as "2.", stays).
    bool EditHolds(const std::string& text, const std::string& value) const;
    // "<sizing text>" with the source and the output size, each as "[W×H]".
    std::string SizingCaption() const;
    // The calculator's row ("" without a calculator).
    std::string OutputSizeText() const;
    // Save (1018) is possible only at the photo's own size.
    bool SaveEnabled() const { return options.width == sourceWidth && options.height == sourceHeight; }

    // Before ending with Save or Save as copy: settings the dialog forces, then the prefix
    // and the suffix are checked for kIllegalCharacters, in that order, then the output size
    // against the chosen format (CheckSize).
    Check Validate();
    // True when the chosen format, at the chosen depth and compression, can be written at
    // that size and read back by the program.
    bool SizeFits(std::int64_t width, std::int64_t height) const;

    // A width, height or resolution the dialog refused stays in its edit as typed, while the
    // value before it stays in force: which edit, given their texts, does not show what
    // saving would write.
    enum Unshown : int { UnshownNone = 0, UnshownWidth = 1, UnshownHeight = 2, UnshownResolution = 3 };
    Unshown FindUnshownValue(const std::string& widthText, const std::string& heightText,
                             const std::string& resolutionText) const;
    // True for a text that reads as a number above 0: one refused for the size it makes,
    // not for its form.
    static bool IsNumberAboveZero(const std::string& text);

    SAVE_OPTIONS options;
    std::string colorSpace;
    std::int32_t sourceWidth = 1;
    std::int32_t sourceHeight = 1;
    double physicalWidth = 0.0; // inches
    double physicalHeight = 0.0;
    std::int32_t sizeUnit = UnitPixels;
    bool keepAspect = true;
    bool hideColorSettings = false;
    SizeCalculator sizeCalculator;

private:
    int ToPixels(double inches) const;
    double ShownValue(double inches) const;
    std::string ShownText(double inches) const;
    // A typed side in inches; false for text that is not a value above 0.
    bool ReadSide(const std::string& text, double& inches, std::int32_t& pixels) const;
    bool TypeSide(const std::string& text, bool width);
    void RecomputePhysical();
    void RecomputePixels();
};

} // namespace CVCTRL
