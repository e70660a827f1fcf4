// Reads a settings file the way the program does (scrambled first, then plain) and prints
// the keys a window test checks: "start_times <n>", or "unreadable".
#include <iostream>

#include "foundation/xml_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: settings_check <settings.xml>\n";
        return 2;
    }
    XmlElementPtr root = LoadXmlRootElementEx(argv[1], true);
    if (!root) {
        std::cout << "unreadable\n";
        return 1;
    }
    std::cout << "start_times " << GetXmlElementInt(root->FirstChildElement("start_times"), -1, -1, 2147483647)
              << "\n";
    return 0;
}
