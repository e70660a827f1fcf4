// Writes the user interface's pictures beside the program:
// "ui_picture_generator <program folder> [<hand-made pictures folder>]".
#include <iostream>
#include <string>

#include "tools/uipictures/ui_pictures.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: ui_picture_generator <program folder> [<hand-made pictures folder>]\n";
        return 1;
    }
    std::string error;
    const int written = uipictures::WriteAllPictures(argv[1], argc == 3 ? argv[2] : "", error);
    if (written < 0) {
        std::cerr << error << "\n";
        return 2;
    }
    return 0;
}
