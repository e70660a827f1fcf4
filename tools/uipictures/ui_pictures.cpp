#include "tools/uipictures/ui_pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <system_error>

#include "platform/gfx/factory.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/text.h"
#include "platform/imaging/codecs/codec.h"
#include "tools/uipictures/guide_pictures.h"

namespace uipictures {

namespace {

using platform::gfx::ColorF;
using platform::gfx::RectF;

const std::vector<unsigned> kAllSteps{96, 120, 144, 168, 192, 240, 288};
const std::vector<unsigned> kOnly96{96};
const std::vector<unsigned> kWholeSteps{96, 192, 288};

// Tool icons are 32 px at 96 DPI, button icons 24 px; the few others are sized for where
// they are shown (a name ending in a number gives its size).
constexpr int kToolSize = 32;
constexpr int kButtonSize = 24;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

void Add(std::vector<PictureSpec>& list, const std::string& name, const std::vector<unsigned>& steps, int size,
         PictureFolder folder)
{
    list.push_back({name, steps, size, size, folder});
}

void AddIcon(std::vector<PictureSpec>& list, const std::string& name, const std::vector<unsigned>& steps, bool hot)
{
    int size = StartsWith(name, "ICON_TOOL_") ? kToolSize : kButtonSize;
    if (EndsWith(name, "_22"))
        size = 22;
    else if (EndsWith(name, "_16"))
        size = 16;
    Add(list, name, steps, size, PictureFolder::Icons);
    if (hot)
        Add(list, name + "_HOT", steps, size, PictureFolder::Icons);
}

std::vector<PictureSpec> BuildList()
{
    std::vector<PictureSpec> list;
    for (const char* name :
         {"ICON_BROWSER_CMD_DELETE", "ICON_BROWSER_CMD_RENAME", "ICON_BROWSER_CMD_ROTATEL", "ICON_BROWSER_CMD_ROTATER",
          "ICON_BTN_ABOUT", "ICON_BTN_BROWSER_BACK", "ICON_BTN_BROWSER_BROWSE", "ICON_BTN_BROWSER_FORWARD",
          "ICON_BTN_BROWSER_UPLEVEL", "ICON_BTN_COLORPICKER_22", "ICON_BTN_COLORPICKER_MINUS_22",
          "ICON_BTN_COLORPICKER_PLUS_22", "ICON_BTN_COLORSLIDER_22", "ICON_BTN_DUPLICATE_LAYER",
          "ICON_BTN_DUPLICATE_LAYER_SELECTED", "ICON_BTN_HELP", "ICON_BTN_OPEN", "ICON_BTN_OUTPUT_MASK",
          "ICON_BTN_OUTPUT_MASK_SELECTED", "ICON_BTN_PLUGIN", "ICON_BTN_PRESET_CREATE", "ICON_BTN_PRESET_MANAGE",
          "ICON_BTN_PRESET_RESET", "ICON_BTN_REDO", "ICON_BTN_SAVE", "ICON_BTN_SAVE_AS", "ICON_BTN_SMART_FILTER",
          "ICON_BTN_SMART_FILTER_SELECTED", "ICON_BTN_SUBPANEL_HELP", "ICON_BTN_UNDO", "ICON_TOOL_BLEMISH",
          "ICON_TOOL_CROP", "ICON_TOOL_FLIPH", "ICON_TOOL_FLIPV", "ICON_TOOL_REDEYE", "ICON_TOOL_ROTATECCW",
          "ICON_TOOL_ROTATECW", "ICON_TOOL_SKINAREA"})
        AddIcon(list, name, kAllSteps, true);
    // The navigator's zoom buttons sit in a title bar, one control high.
    for (const char* name : {"ICON_BTN_ZOOM_IN_16", "ICON_BTN_ZOOM_OUT_16"})
        AddIcon(list, name, kAllSteps, true);
    Add(list, "ICON_TOPPANEL_ICON", kAllSteps, 32, PictureFolder::Icons);
    Add(list, "SKIN_BLACK_CROSS", kAllSteps, 16, PictureFolder::Skins);
    Add(list, "SKIN_KEY_POINT", kAllSteps, 15, PictureFolder::Skins);

    for (const char* name : {"ICON_BTN_FACE", "ICON_BTN_PROFILE"}) {
        AddIcon(list, name, kOnly96, true);
        AddIcon(list, std::string(name) + "_CHK", kOnly96, false);
    }
    for (const char* name :
         {"ICON_BTN_LIQUIFY_BLOAT", "ICON_BTN_LIQUIFY_FORWARD_WARP", "ICON_BTN_LIQUIFY_PUCKER",
          "ICON_BTN_LIQUIFY_PUSH_LEFT", "ICON_BTN_LIQUIFY_RECONSTRUCT", "ICON_BTN_LIQUIFY_TWIRL",
          "ICON_BTN_MASK_MODE_ADD", "ICON_BTN_MASK_MODE_INT", "ICON_BTN_MASK_MODE_SUB"})
        AddIcon(list, name, kOnly96, true);
    // The share buttons carry their size in their names.
    for (const auto& [name, size] : {std::pair{"ICON_FB_24", 24}, std::pair{"ICON_FB_50", 50},
                                     std::pair{"ICON_GP_24", 24}, std::pair{"ICON_GP_50", 50},
                                     std::pair{"ICON_TT_50", 50}})
        Add(list, name, kOnly96, size, PictureFolder::Icons);
    // The loading picture is an animation elsewhere; only its first frame is ever drawn, so it
    // is made as a still PNG like the rest.
    Add(list, "SKIN_LOADING_96", kOnly96, 32, PictureFolder::Skins);
    for (const char* name : {"SKIN_PHOTOLIST_FILE", "SKIN_PHOTOLIST_FOLDER", "SKIN_PHOTOLIST_UPLEVEL"})
        Add(list, name, kWholeSteps, 64, PictureFolder::Skins);
    // The volume glyph of the photo browser's computer view, in the two sizes the browser
    // looks for (it scales whichever it finds).
    Add(list, "ICON_DRIVE_48", kOnly96, 48, PictureFolder::Icons);
    Add(list, "ICON_DRIVE_256", kOnly96, 256, PictureFolder::Icons);
    // The main window's icon (icon resource 128), drawn by the editor window's block below.
    Add(list, "ICON_128", kOnly96, 48, PictureFolder::Icons);
    return list;
}

// The initials shown on a placeholder: the first letters of the words that tell pictures of
// one kind apart (kind prefixes and state suffixes left out), at most two.
std::string Initials(const std::string& name)
{
    std::string rest = name;
    for (const char* prefix : {"ICON_BROWSER_CMD_", "ICON_BTN_", "ICON_TOOL_", "ICON_", "SKIN_"})
        if (StartsWith(rest, prefix)) {
            rest = rest.substr(std::string(prefix).size());
            break;
        }
    std::string letters;
    std::size_t at = 0;
    while (at < rest.size() && letters.size() < 2) {
        const std::size_t end = std::min(rest.find('_', at), rest.size());
        const std::string word = rest.substr(at, end - at);
        const bool state = word == "HOT" || word == "CHK" || word == "SELECTED";
        if (!word.empty() && !state && std::isalpha(static_cast<unsigned char>(word[0])))
            letters += word[0];
        at = end + 1;
    }
    return letters;
}

enum class State { Normal, Hot, Checked };

// The social buttons of the about box and the share question: a coloured tile with a white
// lower-case letter, one colour per page (blue, sky blue, red).
bool IsShareButton(const std::string& name)
{
    return StartsWith(name, "ICON_FB_") || StartsWith(name, "ICON_TT_") || StartsWith(name, "ICON_GP_");
}

ColorF ShareTileColor(const std::string& name)
{
    if (StartsWith(name, "ICON_FB_"))
        return {0.23f, 0.35f, 0.60f, 1.0f};
    if (StartsWith(name, "ICON_TT_"))
        return {0.11f, 0.63f, 0.95f, 1.0f};
    return {0.86f, 0.29f, 0.22f, 1.0f};
}

State StateOf(const std::string& name)
{
    if (EndsWith(name, "_HOT"))
        return State::Hot;
    if (EndsWith(name, "_CHK") || EndsWith(name, "_SELECTED"))
        return State::Checked;
    return State::Normal;
}

// A closed figure through the points, filled.
void FillPolygon(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory,
                 const std::vector<platform::gfx::PointF>& points, const platform::gfx::SolidColorBrush& brush)
{
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (points.empty() || Failed(factory.CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    sink->BeginFigure(points[0], platform::gfx::FigureBegin::Filled);
    for (std::size_t i = 1; i < points.size(); ++i)
        sink->AddLine(points[i]);
    sink->EndFigure(platform::gfx::FigureEnd::Closed);
    sink->Close();
    target.FillGeometry(*path, brush);
}

// The photo browser's cell pictures: a folder, a folder with an arrow up, a page with a
// turned corner, and a disk drive.
void DrawBrowserGlyph(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, const std::string& name,
                      float w, float h)
{
    const ColorF folderBack{0.80f, 0.62f, 0.26f, 1.0f};
    const ColorF folderFront{0.93f, 0.76f, 0.38f, 1.0f};
    platform::gfx::SolidColorBrush brush(folderBack);
    if (name == "SKIN_PHOTOLIST_FOLDER" || name == "SKIN_PHOTOLIST_UPLEVEL") {
        const float top = h * 0.18f, bottom = h * 0.84f, left = w * 0.08f, right = w * 0.92f;
        FillPolygon(target, factory,
                    {{left, top}, {w * 0.40f, top}, {w * 0.47f, top + h * 0.08f}, {right, top + h * 0.08f},
                     {right, bottom}, {left, bottom}},
                    brush);
        brush.SetColor(folderFront);
        FillPolygon(target, factory, {{left, top + h * 0.18f}, {right, top + h * 0.18f}, {right, bottom}, {left, bottom}},
                    brush);
        if (name == "SKIN_PHOTOLIST_UPLEVEL") {
            brush.SetColor({0.30f, 0.22f, 0.08f, 1.0f});
            const float cx = w / 2, arrowTop = top + h * 0.24f, arrowBottom = bottom - h * 0.08f;
            const float half = w * 0.16f, stem = w * 0.06f, headBottom = arrowTop + h * 0.22f;
            FillPolygon(target, factory,
                        {{cx, arrowTop}, {cx + half, headBottom}, {cx + stem, headBottom}, {cx + stem, arrowBottom},
                         {cx - stem, arrowBottom}, {cx - stem, headBottom}, {cx - half, headBottom}},
                        brush);
        }
        return;
    }
    if (name == "SKIN_PHOTOLIST_FILE") {
        const float left = w * 0.20f, right = w * 0.80f, top = h * 0.08f, bottom = h * 0.92f, fold = w * 0.18f;
        brush.SetColor({0.86f, 0.86f, 0.86f, 1.0f});
        FillPolygon(target, factory, {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}},
                    brush);
        brush.SetColor({0.62f, 0.62f, 0.62f, 1.0f});
        FillPolygon(target, factory, {{right - fold, top}, {right, top + fold}, {right - fold, top + fold}}, brush);
        // A small landscape: the page holds a photo.
        brush.SetColor({0.45f, 0.58f, 0.70f, 1.0f});
        FillPolygon(target, factory,
                    {{left + w * 0.08f, bottom - h * 0.12f}, {w * 0.42f, h * 0.52f}, {w * 0.55f, h * 0.66f},
                     {w * 0.63f, h * 0.58f}, {right - w * 0.08f, bottom - h * 0.12f}},
                    brush);
        return;
    }
    // A drive: a flat box with a light.
    const float left = w * 0.08f, right = w * 0.92f, top = h * 0.34f, bottom = h * 0.70f;
    brush.SetColor({0.62f, 0.64f, 0.68f, 1.0f});
    target.FillRoundedRectangle({{left, top, right, bottom}, w * 0.08f, w * 0.08f}, brush);
    brush.SetColor({0.40f, 0.42f, 0.46f, 1.0f});
    target.FillRectangle({left, bottom - (bottom - top) * 0.30f, right, bottom - (bottom - top) * 0.22f}, brush);
    brush.SetColor({0.30f, 0.85f, 0.40f, 1.0f});
    const float r = (bottom - top) * 0.09f;
    target.FillEllipse({{right - w * 0.12f, top + (bottom - top) * 0.38f}, r, r}, brush);
}

// ---- The top bar's pictures ----
// The logo and the file, edit and help buttons of the bar across the main window. A button
// picture is 24 px at 96 DPI but its button only 22 px high, and the picture is drawn from
// the button's top: the glyph sits in a 16-px box centred a little above the picture's middle.

bool IsTopBarPicture(const std::string& name)
{
    static const char* const names[] = {"ICON_TOPPANEL_ICON", "ICON_BTN_OPEN",  "ICON_BTN_SAVE",
                                        "ICON_BTN_SAVE_AS",   "ICON_BTN_UNDO",  "ICON_BTN_REDO",
                                        "ICON_BTN_HELP",      "ICON_BTN_ABOUT", "ICON_BTN_PLUGIN"};
    const std::string base = EndsWith(name, "_HOT") ? name.substr(0, name.size() - 4) : name;
    return std::find(std::begin(names), std::end(names), base) != std::end(names);
}

// A stroke through the points, open or closed.
void StrokePath(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory,
                const std::vector<platform::gfx::PointF>& points, bool closed, const platform::gfx::SolidColorBrush& brush,
                float width)
{
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (points.empty() || Failed(factory.CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    sink->BeginFigure(points[0], platform::gfx::FigureBegin::Hollow);
    for (std::size_t i = 1; i < points.size(); ++i)
        sink->AddLine(points[i]);
    sink->EndFigure(closed ? platform::gfx::FigureEnd::Closed : platform::gfx::FigureEnd::Open);
    sink->Close();
    target.DrawGeometry(*path, brush, width);
}

// One character centred on (cx, cy).
void DrawCentredCharacter(platform::gfx::RenderTarget& target, const char* text, float cx, float cy, float size,
                          const platform::gfx::SolidColorBrush& brush)
{
    std::unique_ptr<platform::gfx::TextFactory> factory;
    std::shared_ptr<platform::gfx::TextFormat> format;
    std::shared_ptr<platform::gfx::TextLayout> layout;
    if (Failed(platform::gfx::CreateTextFactory(factory)) ||
        Failed(factory->CreateTextFormat("Sans", platform::gfx::kFontWeightBold, platform::gfx::FontStyle::Normal, size,
                                         "", format)))
        return;
    format->SetTextAlignment(platform::gfx::TextAlignment::Center);
    format->SetParagraphAlignment(platform::gfx::ParagraphAlignment::Center);
    format->SetWordWrapping(platform::gfx::WordWrapping::NoWrap);
    const float box = size * 2;
    if (Succeeded(factory->CreateTextLayout(text, *format, box, box, layout)))
        target.DrawTextLayout({cx - box / 2, cy - box / 2}, *layout, brush);
}

// The logo: a night-blue tile with a warm portrait disc and the product's three rising bars.
void DrawTopBarLogo(platform::gfx::RenderTarget& target, float w, float h)
{
    const float u = std::min(w, h) / 32.0f;
    platform::gfx::SolidColorBrush brush({0.14f, 0.18f, 0.36f, 1.0f});
    target.FillRoundedRectangle({{u, u, w - u, h - u}, 6 * u, 6 * u}, brush);
    brush.SetColor({0.89f, 0.73f, 0.63f, 1.0f});
    target.FillEllipse({{w * 0.62f, h * 0.44f}, 8 * u, 10 * u}, brush);
    for (int bar = 0; bar < 3; ++bar) {
        brush.SetColor({0.98f, (205.0f - bar * 30) / 255.0f, (120.0f + bar * 40) / 255.0f, 1.0f});
        const float left = (5 + bar * 5) * u, top = (20 - bar * 5) * u;
        target.FillRectangle({left, top, left + 3.5f * u, 27 * u}, brush);
    }
}

// A floppy disk in the box of side 2r centred on (cx, cy).
void DrawDisk(platform::gfx::RenderTarget& target, float cx, float cy, float r, float line,
              const platform::gfx::SolidColorBrush& brush)
{
    target.DrawRoundedRectangle({{cx - r, cy - r, cx + r, cy + r}, r / 5, r / 5}, brush, line);
    target.FillRectangle({cx - r * 0.55f, cy - r, cx + r * 0.45f, cy - r * 0.3f}, brush);
    target.DrawRectangle({cx - r * 0.55f, cy + r * 0.15f, cx + r * 0.55f, cy + r}, brush, line);
}

// A curved arrow over the top, its head at the left (undo) or the right (redo).
void DrawTurnArrow(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, float cx, float cy, float u,
                   bool toLeft, float line, const platform::gfx::SolidColorBrush& brush)
{
    const float side = toLeft ? -1.0f : 1.0f;
    const float r = 5.5f * u, baseY = cy + 2 * u;
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Failed(factory.CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    sink->BeginFigure({cx - side * r, baseY + 4 * u}, platform::gfx::FigureBegin::Hollow);
    sink->AddLine({cx - side * r, baseY});
    sink->AddArc({{cx + side * r, baseY}, {r, r}, 0,
                  toLeft ? platform::gfx::SweepDirection::CounterClockwise : platform::gfx::SweepDirection::Clockwise,
                  platform::gfx::ArcSize::Small});
    sink->EndFigure(platform::gfx::FigureEnd::Open);
    sink->Close();
    target.DrawGeometry(*path, brush, line);
    const float tipX = cx + side * r;
    FillPolygon(target, factory, {{tipX - 3.5f * u, baseY - u}, {tipX + 3.5f * u, baseY - u}, {tipX, baseY + 4 * u}},
                brush);
}

// Draws the top bar's picture; false for any other picture.
bool DrawTopBarGlyph(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, const std::string& name,
                     float w, float h, float unit, State state)
{
    if (!IsTopBarPicture(name))
        return false;
    if (StartsWith(name, "ICON_TOPPANEL_ICON")) {
        DrawTopBarLogo(target, w, h);
        return true;
    }
    const ColorF colour = state == State::Hot ? ColorF{1, 1, 1, 1} : ColorF{0.82f, 0.82f, 0.82f, 1};
    platform::gfx::SolidColorBrush brush(colour);
    const float u = unit, cx = w / 2, cy = h * 0.46f, line = std::max(1.0f, std::round(1.5f * u));
    const std::string base = EndsWith(name, "_HOT") ? name.substr(0, name.size() - 4) : name;
    if (base == "ICON_BTN_OPEN") {
        // A folder, its front flap raised.
        FillPolygon(target, factory,
                    {{cx - 8 * u, cy - 6 * u}, {cx - 3 * u, cy - 6 * u}, {cx - u, cy - 4 * u}, {cx + 6 * u, cy - 4 * u},
                     {cx + 6 * u, cy - 2 * u}, {cx - 8 * u, cy - 2 * u}},
                    brush);
        FillPolygon(target, factory,
                    {{cx - 8 * u, cy - u}, {cx + 8 * u, cy - u}, {cx + 6 * u, cy + 6 * u}, {cx - 8 * u, cy + 6 * u}}, brush);
    } else if (base == "ICON_BTN_SAVE") {
        DrawDisk(target, cx, cy, 7 * u, line, brush);
    } else if (base == "ICON_BTN_SAVE_AS") {
        DrawDisk(target, cx - 2 * u, cy - u, 6 * u, line, brush);
        // A pencil across the disk's lower right corner.
        StrokePath(target, factory, {{cx + 2 * u, cy + 7 * u}, {cx + 8 * u, cy + u}}, false, brush, 3 * u);
    } else if (base == "ICON_BTN_UNDO" || base == "ICON_BTN_REDO") {
        DrawTurnArrow(target, factory, cx, cy, u, base == "ICON_BTN_UNDO", line, brush);
    } else if (base == "ICON_BTN_HELP" || base == "ICON_BTN_ABOUT") {
        target.DrawEllipse({{cx, cy}, 7.5f * u, 7.5f * u}, brush, line);
        DrawCentredCharacter(target, base == "ICON_BTN_HELP" ? "?" : "i", cx, cy, 11 * u, brush);
    } else {
        // The plug-in: a plug with two prongs and its cable.
        target.FillRoundedRectangle({{cx - 5 * u, cy - 2 * u, cx + 5 * u, cy + 4 * u}, 1.5f * u, 1.5f * u}, brush);
        target.FillRectangle({cx - 3.5f * u, cy - 7 * u, cx - 1.5f * u, cy - 2 * u}, brush);
        target.FillRectangle({cx + 1.5f * u, cy - 7 * u, cx + 3.5f * u, cy - 2 * u}, brush);
        target.FillRectangle({cx - u, cy + 4 * u, cx + u, cy + 8 * u}, brush);
    }
    return true;
}

// ---- end of the top bar's pictures ----


// ---- The preset strip's buttons: create (a plus), manage (a list) and reset (a turning
// arrow), drawn as themselves without the button frame or letters. ----

bool IsPresetButton(const std::string& name) { return StartsWith(name, "ICON_BTN_PRESET_"); }

void DrawPresetGlyph(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, const std::string& name,
                     float w, float h, float line, const platform::gfx::SolidColorBrush& brush)
{
    const float side = std::min(w, h);
    const float cx = w / 2, cy = h / 2;
    if (name.find("_CREATE") != std::string::npos) {
        const float arm = std::round(side * 0.32f), half = std::max(1.0f, std::round(line * 0.75f));
        target.FillRectangle({cx - arm, cy - half, cx + arm, cy + half}, brush);
        target.FillRectangle({cx - half, cy - arm, cx + half, cy + arm}, brush);
        return;
    }
    if (name.find("_MANAGE") != std::string::npos) {
        // Three rows of a list, each a dot and a line.
        const float left = std::round(side * 0.18f), right = w - std::round(side * 0.18f);
        const float dot = std::max(1.0f, std::round(line));
        for (int row = -1; row <= 1; ++row) {
            const float y = std::round(cy + row * side * 0.24f);
            target.FillRectangle({left, y - dot / 2, left + 1.5f * dot, y + dot / 2}, brush);
            target.FillRectangle({left + 3 * dot, y - dot / 2, right, y + dot / 2}, brush);
        }
        return;
    }
    // Reset: three quarters of a circle turning back from the left round the bottom to the
    // top, and the arrow's head there pointing on to the left.
    const float r = side * 0.30f;
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Succeeded(factory.CreatePathGeometry(path)) && Succeeded(path->Open(sink))) {
        sink->BeginFigure({cx - r, cy}, platform::gfx::FigureBegin::Hollow);
        sink->AddArc({{cx, cy - r}, {r, r}, 0, platform::gfx::SweepDirection::CounterClockwise,
                      platform::gfx::ArcSize::Large});
        sink->EndFigure(platform::gfx::FigureEnd::Open);
        sink->Close();
        target.DrawGeometry(*path, brush, line * 1.2f);
    }
    const float head = side * 0.16f;
    FillPolygon(target, factory, {{cx - head, cy - r}, {cx + head * 0.4f, cy - r - head}, {cx + head * 0.4f, cy - r + head}},
                brush);
}

// ---- The photo browser's buttons ("browser_*") -------------------------------------------
// Back, forward and up are arrows, browse a folder with three dots; the hover commands on a
// cell are an I-beam over a line (rename), a bin (delete) and a three-quarter turn with its
// arrow head (rotate left and right).

bool IsBrowserButton(const std::string& name)
{
    return StartsWith(name, "ICON_BTN_BROWSER_") || StartsWith(name, "ICON_BROWSER_CMD_");
}

// An arrow from the centre towards (dx, dy), one of the four directions.
void DrawBrowserArrow(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, float w, float h,
                      float dx, float dy, const platform::gfx::SolidColorBrush& brush)
{
    const float cx = w / 2, cy = h / 2, reach = w * 0.34f, head = w * 0.26f, stem = w * 0.08f;
    // Points in the arrow's own frame (x along it, y across), turned into the direction.
    auto at = [&](float along, float across) {
        return platform::gfx::PointF{cx + along * dx - across * dy, cy + along * dy + across * dx};
    };
    FillPolygon(target, factory,
                {at(reach, 0), at(reach - head, head), at(reach - head, stem), at(-reach, stem), at(-reach, -stem),
                 at(reach - head, -stem), at(reach - head, -head)},
                brush);
}

void DrawBrowserButton(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, const std::string& name,
                       float w, float h, float unit, State state)
{
    platform::gfx::SolidColorBrush brush(state == State::Hot ? ColorF{1, 1, 1, 1} : ColorF{0.82f, 0.82f, 0.82f, 1});
    const float line = std::max(1.0f, std::round(1.5f * unit));
    // The browser's buttons are one text row square (16 px at 96 DPI, more with a larger
    // font): their glyphs are drawn at four fifths, within the middle 16 of 24 px at 96 DPI,
    // which any row shows whole.
    if (StartsWith(name, "ICON_BTN_BROWSER_")) {
        const float k = 0.8f;
        target.SetTransform({k, 0.0f, 0.0f, k, (1 - k) * w / 2, (1 - k) * h / 2});
    }
    if (StartsWith(name, "ICON_BTN_BROWSER_BACK"))
        return DrawBrowserArrow(target, factory, w, h, -1, 0, brush);
    if (StartsWith(name, "ICON_BTN_BROWSER_FORWARD"))
        return DrawBrowserArrow(target, factory, w, h, 1, 0, brush);
    if (StartsWith(name, "ICON_BTN_BROWSER_UPLEVEL"))
        return DrawBrowserArrow(target, factory, w, h, 0, -1, brush);
    if (StartsWith(name, "ICON_BTN_BROWSER_BROWSE")) {
        const float top = h * 0.22f, bottom = h * 0.80f, left = w * 0.10f, right = w * 0.90f;
        FillPolygon(target, factory,
                    {{left, top}, {w * 0.40f, top}, {w * 0.48f, top + h * 0.08f}, {right, top + h * 0.08f},
                     {right, bottom}, {left, bottom}},
                    brush);
        platform::gfx::SolidColorBrush dots({0.15f, 0.15f, 0.15f, 1});
        const float r = std::max(0.75f, w * 0.05f);
        for (int i = -1; i <= 1; ++i)
            target.FillEllipse({{w / 2 + i * w * 0.18f, h * 0.56f}, r, r}, dots);
        return;
    }
    if (StartsWith(name, "ICON_BROWSER_CMD_RENAME")) {
        const float x = w * 0.62f;
        target.FillRectangle({x - line / 2, h * 0.18f, x + line / 2, h * 0.82f}, brush);
        target.FillRectangle({x - w * 0.12f, h * 0.18f - line / 2, x + w * 0.12f, h * 0.18f + line / 2}, brush);
        target.FillRectangle({x - w * 0.12f, h * 0.82f - line / 2, x + w * 0.12f, h * 0.82f + line / 2}, brush);
        target.FillRectangle({w * 0.14f, h * 0.62f - line / 2, x - w * 0.18f, h * 0.62f + line / 2}, brush);
        return;
    }
    if (StartsWith(name, "ICON_BROWSER_CMD_DELETE")) {
        target.FillRectangle({w * 0.22f, h * 0.22f, w * 0.78f, h * 0.22f + line}, brush);
        target.FillRectangle({w * 0.40f, h * 0.14f, w * 0.60f, h * 0.22f}, brush);
        FillPolygon(target, factory,
                    {{w * 0.28f, h * 0.30f}, {w * 0.72f, h * 0.30f}, {w * 0.67f, h * 0.86f}, {w * 0.33f, h * 0.86f}},
                    brush);
        return;
    }
    // A turn: three quarters of a circle, the arrow head where it ends.
    const bool right = StartsWith(name, "ICON_BROWSER_CMD_ROTATER");
    const float cx = w / 2, cy = h / 2 + h * 0.04f, r = w * 0.28f;
    const float side = right ? 1.0f : -1.0f;
    std::shared_ptr<platform::gfx::PathGeometry> path;
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    if (Failed(factory.CreatePathGeometry(path)) || Failed(path->Open(sink)))
        return;
    // From the side the turn goes to, round below, to the top, where the head points on.
    sink->BeginFigure({cx + side * r, cy}, platform::gfx::FigureBegin::Hollow);
    sink->AddArc({{cx, cy - r}, {r, r}, 0,
                  right ? platform::gfx::SweepDirection::Clockwise : platform::gfx::SweepDirection::CounterClockwise,
                  platform::gfx::ArcSize::Large});
    sink->EndFigure(platform::gfx::FigureEnd::Open);
    sink->Close();
    target.DrawGeometry(*path, brush, line);
    const float head = w * 0.16f;
    FillPolygon(target, factory,
                {{cx + side * head, cy - r}, {cx - side * head * 0.2f, cy - r - head}, {cx - side * head * 0.2f, cy - r + head}},
                brush);
}

// ---- end of the photo browser's buttons ---------------------------------------------------

// Draws the glyph of the picture's kind: a ring for tools, a rounded square for buttons, the
// marker itself for the two view markers, a frame for the rest.
void DrawGlyph(platform::gfx::RenderTarget& target, platform::gfx::Factory& factory, const PictureSpec& spec,
               float w, float h, float unit, State state)
{
    const ColorF light{0.82f, 0.82f, 0.82f, 1.0f};
    const ColorF hot{1.0f, 1.0f, 1.0f, 1.0f};
    const ColorF accent{0.20f, 0.56f, 0.95f, 1.0f};
    if (DrawTopBarGlyph(target, factory, spec.name, w, h, unit, state))
        return;
    platform::gfx::SolidColorBrush brush(state == State::Hot ? hot : light);
    const float line = std::max(1.0f, std::round(1.5f * unit));
    if (IsShareButton(spec.name)) {
        brush.SetColor(ShareTileColor(spec.name));
        const float r = std::min(w, h) / 6;
        target.FillRoundedRectangle({{unit / 2, unit / 2, w - unit / 2, h - unit / 2}, r, r}, brush);
        return;
    }
    if (spec.name == "SKIN_BLACK_CROSS") {
        brush.SetColor({0, 0, 0, 1});
        target.FillRectangle({w / 2 - line / 2, 0, w / 2 + line / 2, h}, brush);
        target.FillRectangle({0, h / 2 - line / 2, w, h / 2 + line / 2}, brush);
        return;
    }
    if (spec.name == "SKIN_KEY_POINT") {
        // A small target that reads on any photo: a light ring between two dark circles, and a
        // dark dot on the aimed pixel.
        const ColorF dark{0.06f, 0.06f, 0.06f, 1.0f};
        const platform::gfx::PointF centre{w / 2, h / 2};
        const float outer = std::min(w, h) / 2;
        brush.SetColor(dark);
        target.DrawEllipse({centre, outer - unit / 2, outer - unit / 2}, brush, unit);
        brush.SetColor({0.96f, 0.96f, 0.96f, 1.0f});
        target.DrawEllipse({centre, outer - 2 * unit, outer - 2 * unit}, brush, 2 * unit);
        brush.SetColor(dark);
        target.DrawEllipse({centre, outer - 3.5f * unit, outer - 3.5f * unit}, brush, unit);
        target.FillEllipse({centre, 1.5f * unit, 1.5f * unit}, brush);
        return;
    }
    if (StartsWith(spec.name, "SKIN_PHOTOLIST_") || StartsWith(spec.name, "ICON_DRIVE_")) {
        DrawBrowserGlyph(target, factory, spec.name, w, h);
        return;
    }
    if (IsBrowserButton(spec.name)) {
        DrawBrowserButton(target, factory, spec.name, w, h, unit, state);
        return;
    }
    if (IsPresetButton(spec.name)) {
        DrawPresetGlyph(target, factory, spec.name, w, h, line, brush);
        return;
    }
    if (StartsWith(spec.name, "ICON_BTN_ZOOM_")) {
        // A magnifying glass with a plus or a minus in its lens.
        const float r = std::min(w, h) * 0.30f;
        const platform::gfx::PointF centre{r + line, r + line};
        target.DrawEllipse({centre, r, r}, brush, line);
        const float d = r * 0.7071f;
        std::shared_ptr<platform::gfx::PathGeometry> handle;
        std::shared_ptr<platform::gfx::GeometrySink> sink;
        if (Succeeded(factory.CreatePathGeometry(handle)) && Succeeded(handle->Open(sink))) {
            sink->BeginFigure({centre.x + d, centre.y + d}, platform::gfx::FigureBegin::Hollow);
            sink->AddLine({w - line, h - line});
            sink->EndFigure(platform::gfx::FigureEnd::Open);
            sink->Close();
            target.DrawGeometry(*handle, brush, 1.5f * line);
        }
        const float arm = std::round(r * 0.55f);
        target.FillRectangle({centre.x - arm, centre.y - line / 2, centre.x + arm, centre.y + line / 2}, brush);
        if (spec.name.find("_IN_") != std::string::npos)
            target.FillRectangle({centre.x - line / 2, centre.y - arm, centre.x + line / 2, centre.y + arm}, brush);
        return;
    }
    const float inset = line / 2 + unit;
    const RectF box{inset, inset, w - inset, h - inset};
    if (state == State::Checked) {
        platform::gfx::SolidColorBrush fill(accent);
        target.FillRectangle(box, fill);
    }
    if (StartsWith(spec.name, "ICON_TOOL_")) {
        target.DrawEllipse({{w / 2, h / 2}, w / 2 - inset, h / 2 - inset}, brush, line);
        return;
    }
    if (StartsWith(spec.name, "ICON_")) {
        std::shared_ptr<platform::gfx::PathGeometry> path;
        if (Failed(factory.CreatePathGeometry(path)))
            return;
        const float r = std::min(box.right - box.left, box.bottom - box.top) / 5;
        std::shared_ptr<platform::gfx::GeometrySink> sink;
        if (Failed(path->Open(sink)))
            return;
        sink->BeginFigure({box.left + r, box.top}, platform::gfx::FigureBegin::Hollow);
        sink->AddLine({box.right - r, box.top});
        sink->AddArc({{box.right, box.top + r}, {r, r}, 0, platform::gfx::SweepDirection::Clockwise,
                      platform::gfx::ArcSize::Small});
        sink->AddLine({box.right, box.bottom - r});
        sink->AddArc({{box.right - r, box.bottom}, {r, r}, 0, platform::gfx::SweepDirection::Clockwise,
                      platform::gfx::ArcSize::Small});
        sink->AddLine({box.left + r, box.bottom});
        sink->AddArc({{box.left, box.bottom - r}, {r, r}, 0, platform::gfx::SweepDirection::Clockwise,
                      platform::gfx::ArcSize::Small});
        sink->AddLine({box.left, box.top + r});
        sink->AddArc({{box.left + r, box.top}, {r, r}, 0, platform::gfx::SweepDirection::Clockwise,
                      platform::gfx::ArcSize::Small});
        sink->EndFigure(platform::gfx::FigureEnd::Closed);
        sink->Close();
        target.DrawGeometry(*path, brush, line);
        return;
    }
    target.DrawRectangle(box, brush, line);
}

void DrawInitials(platform::gfx::RenderTarget& target, const PictureSpec& spec, float w, float h, State state)
{
    const bool share = IsShareButton(spec.name);
    std::string letters = Initials(spec.name);
    if (share && !letters.empty())
        letters = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letters[0]))));
    if (letters.empty() || std::min(w, h) < 14)
        return;
    std::unique_ptr<platform::gfx::TextFactory> text;
    std::shared_ptr<platform::gfx::TextFormat> format;
    std::shared_ptr<platform::gfx::TextLayout> layout;
    const float size = std::round(std::min(w, h) * (share ? 0.66f : (letters.size() > 1 ? 0.36f : 0.46f)));
    if (Failed(platform::gfx::CreateTextFactory(text)) ||
        Failed(text->CreateTextFormat("Sans", platform::gfx::kFontWeightBold, platform::gfx::FontStyle::Normal, size,
                                      "", format)))
        return;
    format->SetTextAlignment(platform::gfx::TextAlignment::Center);
    format->SetParagraphAlignment(platform::gfx::ParagraphAlignment::Center);
    format->SetWordWrapping(platform::gfx::WordWrapping::NoWrap);
    if (Failed(text->CreateTextLayout(letters, *format, w, h, layout)))
        return;
    const ColorF color = state == State::Hot || share ? ColorF{1, 1, 1, 1} : ColorF{0.82f, 0.82f, 0.82f, 1};
    platform::gfx::SolidColorBrush brush(color);
    target.DrawTextLayout({0, 0}, *layout, brush);
}

bool EncodeRows(platform::codecs::Container container, const std::filesystem::path& path, int width, int height,
                platform::PixelFormat layout, std::uint32_t stride, const std::vector<std::uint8_t>& rows,
                std::string& error)
{
    namespace codecs = platform::codecs;
    std::unique_ptr<codecs::ImageEncoder> encoder;
    std::unique_ptr<codecs::OutputStream> stream;
    std::unique_ptr<codecs::FrameEncoder> frame;
    std::unique_ptr<codecs::EncoderOptions> options;
    platform::PixelFormat answered = layout;
    const bool written =
        Succeeded(codecs::CreateEncoder(container, encoder)) && Succeeded(codecs::CreateFileStream(path, stream)) &&
        Succeeded(encoder->Initialize(std::move(stream))) && Succeeded(encoder->CreateNewFrame(frame, options)) &&
        Succeeded(frame->Initialize(options.get())) &&
        Succeeded(frame->SetSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) &&
        Succeeded(frame->SetPixelLayout(answered)) && answered == layout &&
        Succeeded(frame->WritePixels(static_cast<std::uint32_t>(height), stride, rows.size(), rows.data())) &&
        Succeeded(frame->Commit()) && Succeeded(encoder->Commit());
    if (!written)
        error = "cannot write " + path.string();
    return written;
}

bool CopyHandMade(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code failed;
    if (from.empty() || !std::filesystem::is_regular_file(from, failed))
        return false;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, failed);
}

} // namespace

// The editor window's pictures ---------------------------------------------------------------
//
// Icon 128: a rounded night-blue tile with a portrait disc and a warm retouching stroke.
// Bitmap 3001 (642 x 429), shown while no photo is open: a dark field with a picture frame
// (mountains under a sun) above the middle, in the main window's clickable area, and three
// step boxes joined by arrows along the foot, where the main window writes its step names. The
// field stays plain where the generic editor window writes its own invitation.

namespace {

platform::gfx::ColorF Rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

void DrawEditorIcon(platform::gfx::RenderTarget& target, float w, float h)
{
    using namespace platform::gfx;
    const float u = w / 48.0f;
    target.FillRoundedRectangle({{1 * u, 1 * u, w - 1 * u, h - 1 * u}, 9 * u, 9 * u}, SolidColorBrush(Rgb(32, 44, 78)));
    target.FillEllipse({{w * 0.5f, h * 0.46f}, 13 * u, 15 * u}, SolidColorBrush(Rgb(232, 190, 160)));
    target.FillRoundedRectangle({{10 * u, 33 * u, 38 * u, 38 * u}, 2.5f * u, 2.5f * u}, SolidColorBrush(Rgb(250, 200, 110)));
    target.DrawRoundedRectangle({{1.5f * u, 1.5f * u, w - 1.5f * u, h - 1.5f * u}, 9 * u, 9 * u},
                                SolidColorBrush(Rgb(120, 150, 220)), 1.0f * u);
}

// The picture drawn at 96 DPI into premultiplied BGRA rows (opaque).
bool DrawEmptyPicture(int width, int height, std::vector<std::uint8_t>& pixels)
{
    using namespace platform::gfx;
    pixels.assign(std::size_t(width) * height * 4, 0);
    std::unique_ptr<Factory> factory;
    std::shared_ptr<RenderTarget> target;
    const PixelBuffer buffer{pixels.data(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                             static_cast<std::uint32_t>(width) * 4};
    if (Failed(CreateFactory(factory)) || Failed(factory->CreateBitmapRenderTarget(buffer, target)))
        return false;
    const float w = float(width);
    target->BeginDraw();
    target->Clear(Rgb(36, 38, 44));
    // A soft light behind the frame.
    for (int ring = 12; ring > 0; --ring) {
        const float r = 30.0f + ring * 16.0f;
        target->FillEllipse({{w * 0.5f, 125.0f}, r * 1.3f, r}, SolidColorBrush(Rgb(60, 66, 80, 0.08f)));
    }
    // The picture frame of the clickable middle (206, 25)-(437, 225): a photo with mountains.
    const RectF frame{246.0f, 40.0f, 397.0f, 150.0f};
    target->FillRoundedRectangle({frame, 6.0f, 6.0f}, SolidColorBrush(Rgb(70, 78, 96)));
    target->DrawRoundedRectangle({frame, 6.0f, 6.0f}, SolidColorBrush(Rgb(150, 162, 186)), 3.0f);
    target->FillEllipse({{360.0f, 70.0f}, 11.0f, 11.0f}, SolidColorBrush(Rgb(246, 196, 92)));
    PathGeometry hills;
    std::shared_ptr<GeometrySink> sink;
    if (Succeeded(hills.Open(sink))) {
        sink->BeginFigure({252.0f, 144.0f}, FigureBegin::Filled);
        sink->AddLine({296.0f, 86.0f});
        sink->AddLine({326.0f, 120.0f});
        sink->AddLine({346.0f, 100.0f});
        sink->AddLine({391.0f, 144.0f});
        sink->EndFigure(FigureEnd::Closed);
        if (Succeeded(sink->Close()))
            target->FillGeometry(hills, SolidColorBrush(Rgb(120, 140, 176)));
    }
    // The three steps along the foot, joined by arrows.
    const SolidColorBrush step(Rgb(56, 62, 76)), edge(Rgb(100, 110, 132)), arrow(Rgb(150, 160, 180));
    for (int i = 0; i < 3; ++i) {
        const float left = 85.0f + 168.0f * i;
        const RectF box{left, 402.0f, left + 138.0f, 428.0f};
        target->FillRoundedRectangle({box, 5.0f, 5.0f}, step);
        target->DrawRoundedRectangle({box, 5.0f, 5.0f}, edge, 1.0f);
        if (i < 2) {
            PathGeometry head;
            std::shared_ptr<GeometrySink> s2;
            if (Succeeded(head.Open(s2))) {
                const float x = left + 138.0f + 10.0f;
                s2->BeginFigure({x, 408.0f}, FigureBegin::Filled);
                s2->AddLine({x + 10.0f, 415.0f});
                s2->AddLine({x, 422.0f});
                s2->EndFigure(FigureEnd::Closed);
                if (Succeeded(s2->Close()))
                    target->FillGeometry(head, arrow);
            }
        }
    }
    return Succeeded(target->EndDraw());
}

bool WriteEmptyPicture(const std::filesystem::path& path, const BitmapSpec& spec, std::string& error)
{
    std::vector<std::uint8_t> bgra;
    if (!DrawEmptyPicture(spec.width, spec.height, bgra)) {
        error = "cannot draw bitmap " + std::to_string(spec.id);
        return false;
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(spec.width) * 3;
    std::vector<std::uint8_t> rows(std::size_t(stride) * spec.height);
    for (std::size_t i = 0, n = std::size_t(spec.width) * spec.height; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rows[i * 3 + c] = bgra[i * 4 + c];
    return EncodeRows(platform::codecs::Container::Bmp, path, spec.width, spec.height,
                      platform::PixelFormat::Format24bppBGR, stride, rows, error);
}

} // namespace

const char* FolderName(PictureFolder folder) { return folder == PictureFolder::Icons ? "icons" : "skins"; }

const std::vector<PictureSpec>& Pictures()
{
    static const std::vector<PictureSpec> list = BuildList();
    return list;
}

int ScaleToDpi(int value, unsigned dpi)
{
    if (dpi == 96)
        return value;
    return std::max(1, static_cast<int>(std::lround(double(value) * dpi / 96.0)));
}

std::string PictureFileName(const PictureSpec& spec, unsigned dpi)
{
    return Lower(spec.name) + "[" + std::to_string(dpi) + "].png";
}

bool DrawPicture(const PictureSpec& spec, unsigned dpi, Picture& picture)
{
    picture.width = ScaleToDpi(spec.width96, dpi);
    picture.height = ScaleToDpi(spec.height96, dpi);
    picture.pixels.assign(std::size_t(picture.width) * picture.height * 4, 0);
    std::unique_ptr<platform::gfx::Factory> factory;
    std::shared_ptr<platform::gfx::RenderTarget> target;
    const platform::gfx::PixelBuffer buffer{picture.pixels.data(), static_cast<std::uint32_t>(picture.width),
                                            static_cast<std::uint32_t>(picture.height),
                                            static_cast<std::uint32_t>(picture.width) * 4};
    if (Failed(platform::gfx::CreateFactory(factory)) || Failed(factory->CreateBitmapRenderTarget(buffer, target)))
        return false;
    const State state = StateOf(Upper(spec.name));
    const float w = float(picture.width), h = float(picture.height), unit = float(dpi) / 96.0f;
    target->BeginDraw();
    target->Clear({0, 0, 0, 0});
    if (spec.name == "ICON_128") {
        DrawEditorIcon(*target, w, h);
        return Succeeded(target->EndDraw());
    }
    DrawGlyph(*target, *factory, spec, w, h, unit, state);
    // The two view markers are drawn as themselves, without letters.
    if (spec.name != "SKIN_BLACK_CROSS" && spec.name != "SKIN_KEY_POINT" && !StartsWith(spec.name, "ICON_BTN_ZOOM_") &&
        !StartsWith(spec.name, "SKIN_PHOTOLIST_") && !StartsWith(spec.name, "ICON_DRIVE_") &&
        !IsTopBarPicture(spec.name) && !IsPresetButton(spec.name) &&
        !IsBrowserButton(spec.name))
        DrawInitials(*target, spec, w, h, state);
    return Succeeded(target->EndDraw());
}

bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string& error)
{
    // The file holds straight alpha.
    std::vector<std::uint8_t> rows = picture.pixels;
    for (std::size_t at = 0; at + 3 < rows.size(); at += 4) {
        const unsigned alpha = rows[at + 3];
        for (int c = 0; c < 3; ++c)
            rows[at + c] = alpha ? static_cast<std::uint8_t>(std::min(255u, (rows[at + c] * 255u + alpha / 2) / alpha)) : 0;
    }
    return EncodeRows(platform::codecs::Container::Png, path, picture.width, picture.height,
                      platform::PixelFormat::Format32bppBGRA, static_cast<std::uint32_t>(picture.width) * 4, rows,
                      error);
}

const std::vector<BitmapSpec>& Bitmaps()
{
    // 3000: the about box's product picture; 3001: the picture the main window shows while no
    // photo is open.
    static const std::vector<BitmapSpec> list = [] {
        std::vector<BitmapSpec> specs{{3000, 409, 272}, {3001, 642, 429}};
        // The guide panels' pictures (guide_pictures.h).
        const std::vector<BitmapSpec>& guide = GuideBitmaps();
        specs.insert(specs.end(), guide.begin(), guide.end());
        return specs;
    }();
    return list;
}

namespace {

// The product picture: a night-blue field lit from the upper right, a soft portrait disc with
// a retouching stroke across it, the product's name in the upper left, and a darker band at
// the foot where the about box writes its version and rights lines.
void DrawProductPicture(const BitmapSpec& spec, std::vector<std::uint8_t>& rows, std::uint32_t stride)
{
    const double w = spec.width, h = spec.height;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            const double u = x / w, v = y / h;
            // Field: deep blue to violet, brighter towards the upper right.
            const double light = std::max(0.0, 1.0 - std::hypot(u - 0.85, v - 0.1) * 1.2);
            double r = 22 + 40 * u + 70 * light, g = 26 + 18 * u + 50 * light, b = 48 + 60 * (1 - v) + 90 * light;
            // Portrait disc with a soft rim.
            const double d = std::hypot((x - 0.7 * w) / (0.2 * w), (y - 0.45 * h) / (0.3 * h));
            const double disc = std::clamp((1.0 - d) * 6.0, 0.0, 1.0);
            r += disc * (228 - r) * 0.85;
            g += disc * (186 - g) * 0.85;
            b += disc * (160 - b) * 0.85;
            // A sweeping stroke: the brush of the retouch.
            const double stroke = std::abs((v - 0.62) - 0.5 * std::sin((u - 0.35) * 5.0) * 0.18);
            const double glow = std::clamp(1.0 - stroke * 40.0, 0.0, 1.0) * std::clamp((u - 0.25) * 4.0, 0.0, 1.0);
            r += glow * (255 - r) * 0.6;
            g += glow * (236 - g) * 0.6;
            b += glow * (170 - b) * 0.6;
            // The foot band stays dark for the text.
            const double foot = std::clamp((v - 0.8) * 8.0, 0.0, 1.0) * 0.55;
            r *= 1 - foot;
            g *= 1 - foot;
            b *= 1 - foot;
            // The product's mark: three bars rising in the upper left.
            for (int bar = 0; bar < 3; ++bar) {
                const int left = 14 + bar * 12, top = 52 - bar * 10;
                if (x >= left && x < left + 8 && y >= top && y < 62)
                    r = 250, g = 205 - bar * 30, b = 120 + bar * 40;
            }
            std::uint8_t* p = &rows[std::size_t(y) * stride + std::size_t(x) * 3];
            p[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
        }
}

} // namespace

bool WriteBitmap(const std::filesystem::path& path, const BitmapSpec& spec, std::string& error)
{
    // The guide panels' pictures (guide_pictures.h).
    if (IsGuideBitmap(spec.id)) {
        const std::uint32_t stride = static_cast<std::uint32_t>(spec.width) * 3;
        std::vector<std::uint8_t> rows(std::size_t(stride) * spec.height);
        if (!DrawGuideBitmap(spec, rows, stride)) {
            error = "cannot draw bitmap " + std::to_string(spec.id);
            return false;
        }
        return EncodeRows(platform::codecs::Container::Bmp, path, spec.width, spec.height,
                          platform::PixelFormat::Format24bppBGR, stride, rows, error);
    }
    if (spec.id == 3000) {
        const std::uint32_t stride = static_cast<std::uint32_t>(spec.width) * 3;
        std::vector<std::uint8_t> rows(std::size_t(stride) * spec.height);
        DrawProductPicture(spec, rows, stride);
        return EncodeRows(platform::codecs::Container::Bmp, path, spec.width, spec.height,
                          platform::PixelFormat::Format24bppBGR, stride, rows, error);
    }
    return WriteEmptyPicture(path, spec, error);
}

int WriteAllPictures(const std::filesystem::path& programFolder, const std::filesystem::path& handMadeFolder,
                     std::string& error)
{
    int written = 0;
    for (const PictureFolder folder : {PictureFolder::Icons, PictureFolder::Skins}) {
        std::error_code failed;
        std::filesystem::create_directories(programFolder / FolderName(folder), failed);
        if (failed) {
            error = "cannot make " + (programFolder / FolderName(folder)).string();
            return -1;
        }
    }
    auto handMade = [&](PictureFolder folder, const std::string& file) {
        return handMadeFolder.empty() ? std::filesystem::path() : handMadeFolder / FolderName(folder) / file;
    };
    for (const PictureSpec& spec : Pictures()) {
        for (const unsigned dpi : spec.steps) {
            const std::string file = PictureFileName(spec, dpi);
            const std::filesystem::path target = programFolder / FolderName(spec.folder) / file;
            if (!CopyHandMade(handMade(spec.folder, file), target)) {
                Picture picture;
                if (!DrawPicture(spec, dpi, picture)) {
                    error = "cannot draw " + file;
                    return -1;
                }
                if (!WritePng(target, picture, error))
                    return -1;
            }
            ++written;
        }
    }
    for (const BitmapSpec& spec : Bitmaps()) {
        const std::string file = std::to_string(spec.id) + ".bmp";
        const std::filesystem::path target = programFolder / FolderName(PictureFolder::Skins) / file;
        if (!CopyHandMade(handMade(PictureFolder::Skins, file), target) && !WriteBitmap(target, spec, error))
            return -1;
        ++written;
    }
    return written;
}

} // namespace uipictures
