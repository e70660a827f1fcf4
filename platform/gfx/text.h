// Text of the 2-D drawing layer: text formats (font, size, alignment, wrapping, trimming),
// text layouts (a text in a format inside a box, measured and drawn by a render target) and
// the factory that makes them. Fonts are looked up by family name; a family that is not
// installed ("Segoe UI" on most machines here) falls back to the system's sans-serif font.
// Sizes are pixels. Formats and layouts are plain values: any thread may use its own; the
// factory may be shared by all threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform::gfx {

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

enum class FontStyle { Normal, Oblique, Italic };
// Horizontal placement of each line in the box (left to right text: leading is left).
enum class TextAlignment { Leading, Trailing, Center };
// Vertical placement of the whole text in the box.
enum class ParagraphAlignment { Near, Far, Center };
// Wrap breaks between words and, for a word wider than the box, inside it; whole-word wrapping
// never breaks a word; no-wrap keeps each paragraph on one line.
enum class WordWrapping { Wrap, NoWrap, WholeWord };
enum class TrimmingGranularity { None, Character, Word };

// How text that overflows the box is cut. A delimiter marks path-like text: the cut then falls
// in the middle of the text, so that its end (a file name) stays visible; the delimiter and
// its count are kept with the format for the callers that read them back.
struct Trimming {
    TrimmingGranularity granularity = TrimmingGranularity::None;
    char32_t delimiter = 0;
    std::uint32_t delimiterCount = 0;
};

// The mark shown where trimmed text was cut: an ellipsis.
class TrimmingSign {};

class TextFormat {
public:
    TextFormat(std::string family, int weight, FontStyle style, float size, std::string locale);
    virtual ~TextFormat() = default;

    const std::string& GetFontFamilyName() const { return family_; }
    int GetFontWeight() const { return weight_; }
    FontStyle GetFontStyle() const { return style_; }
    float GetFontSize() const { return size_; }
    const std::string& GetLocaleName() const { return locale_; }
    // The family of the installed font that draws this format.
    std::string GetResolvedFamilyName() const;

    HRESULT SetTextAlignment(TextAlignment alignment);
    TextAlignment GetTextAlignment() const { return textAlignment_; }
    HRESULT SetParagraphAlignment(ParagraphAlignment alignment);
    ParagraphAlignment GetParagraphAlignment() const { return paragraphAlignment_; }
    HRESULT SetWordWrapping(WordWrapping wrapping);
    WordWrapping GetWordWrapping() const { return wordWrapping_; }
    // Text is cut with the sign when there is one and the granularity is not None; without a
    // sign it is left whole (a caller that wants it cut off clips the drawing).
    HRESULT SetTrimming(const Trimming& trimming, std::shared_ptr<TrimmingSign> sign);
    const Trimming& GetTrimming() const { return trimming_; }
    const std::shared_ptr<TrimmingSign>& GetTrimmingSign() const { return sign_; }

private:
    std::string family_;
    int weight_;
    FontStyle style_;
    float size_;
    std::string locale_;
    TextAlignment textAlignment_ = TextAlignment::Leading;
    ParagraphAlignment paragraphAlignment_ = ParagraphAlignment::Near;
    WordWrapping wordWrapping_ = WordWrapping::Wrap;
    Trimming trimming_;
    std::shared_ptr<TrimmingSign> sign_;
};

struct TextMetrics {
    float left = 0.0f;   // where the text starts in the box
    float top = 0.0f;
    float width = 0.0f;  // the text's extent
    float height = 0.0f;
    std::uint32_t lineCount = 0;
    bool trimmed = false; // part of the text was cut off with the sign
    // The widest line without the white space that ends it, as text is measured for fitting.
    float widthWithoutTrailingSpace = 0.0f;
};

// Characters of a layout's text (code points, not bytes) from the start position on.
struct TextRange {
    std::uint32_t startPosition = 0;
    std::uint32_t length = 0;
};

// A text in a format inside a box of maxWidth × maxHeight pixels. It starts with the format's
// settings and may change them without touching the format.
class TextLayout : public TextFormat {
public:
    TextLayout(std::string text, const TextFormat& format, float maxWidth, float maxHeight);
    const std::string& GetText() const { return text_; }
    float GetMaxWidth() const { return maxWidth_; }
    float GetMaxHeight() const { return maxHeight_; }
    HRESULT GetMetrics(TextMetrics& metrics) const;
    // Underlines (or not) the characters of the range; the part past the text's end is ignored.
    HRESULT SetUnderline(bool underline, TextRange range);
    bool GetUnderline(std::uint32_t position) const { return position < underline_.size() && underline_[position]; }
    // One flag per character; shorter than the text when its last characters are plain.
    const std::vector<bool>& GetUnderlines() const { return underline_; }

private:
    std::string text_;
    std::vector<bool> underline_;
    float maxWidth_;
    float maxHeight_;
};

class TextFactory {
public:
    // E_INVALIDARG for an empty family or a size that is not a positive number.
    HRESULT CreateTextFormat(const std::string& family, int weight, FontStyle style, float size,
                             const std::string& locale, std::shared_ptr<TextFormat>& format);
    HRESULT CreateEllipsisTrimmingSign(const TextFormat& format, std::shared_ptr<TrimmingSign>& sign);
    // E_INVALIDARG for text that is not UTF-8 or a box with a negative or not-a-number side.
    HRESULT CreateTextLayout(const std::string& text, const TextFormat& format, float maxWidth, float maxHeight,
                             std::shared_ptr<TextLayout>& layout);
};

// Fails only through the test hook below (E_FAIL).
HRESULT CreateTextFactory(std::unique_ptr<TextFactory>& factory);

// Test hook: the next `count` text factory creations fail.
void FailTextFactoryCreationsForTesting(int count);

} // namespace platform::gfx
