// The pictures of the user interface, drawn from code at build time: every icon and skin
// picture at each DPI step it is made in, and the numbered bitmaps. The program finds them
// in its folder's icons/ and skins/ (platform/appkit/resources.h).
//
// No artwork exists yet, so each picture is a placeholder: a plain glyph and the initials of
// its name on a transparent square, drawn at every step from its 96-DPI size (so the steps
// are true scalings of one design, as the artwork will be). A hand-made file placed in the
// source tree's resources/icons or resources/skins under the same file name replaces the
// placeholder when the pictures are written.
//
// To add a picture: add a row to the table in ui_pictures.cpp (name, steps, 96-DPI size,
// folder) and, when it should look like something, give it a drawing of its own there.
// Another folder of pictures (cursors, say) is a new PictureFolder with its folder name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace uipictures {

enum class PictureFolder { Icons, Skins };

const char* FolderName(PictureFolder folder);

struct PictureSpec {
    std::string name;            // resource base name, as the program asks for it
    std::vector<unsigned> steps; // DPI steps it is made in
    int width96 = 0;             // size at 96 DPI
    int height96 = 0;
    PictureFolder folder = PictureFolder::Icons;
};

// Every picture of the program.
const std::vector<PictureSpec>& Pictures();

// One drawn picture: premultiplied BGRA rows, top-down, 4 × width bytes apart.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The 96-DPI size scaled to the step (half away from zero), at least 1.
int ScaleToDpi(int value, unsigned dpi);
// The file name the program looks the step up by: "<name>[<dpi>].png", lower case.
std::string PictureFileName(const PictureSpec& spec, unsigned dpi);
// Draws the placeholder of the picture at the step.
bool DrawPicture(const PictureSpec& spec, unsigned dpi, Picture& picture);
// Writes the picture as a PNG with alpha; false with a reason when it cannot.
bool WritePng(const std::filesystem::path& path, const Picture& picture, std::string& error);

// A numbered bitmap resource ("<id>.bmp" in skins/): size and 24-bit rows.
struct BitmapSpec {
    int id = 0;
    int width = 0;
    int height = 0;
};
const std::vector<BitmapSpec>& Bitmaps();
bool WriteBitmap(const std::filesystem::path& path, const BitmapSpec& spec, std::string& error);

// Writes every picture and bitmap into programFolder/icons and programFolder/skins, taking a
// hand-made file from handMadeFolder/<folder>/ where one exists (handMadeFolder may be empty).
// Returns the number of files written, or -1 with the reason.
int WriteAllPictures(const std::filesystem::path& programFolder, const std::filesystem::path& handMadeFolder,
                     std::string& error);

} // namespace uipictures
