// Writes one language file from its text fragments:
//     dict_generator <file.lc to write> <fragment.txt>...
// The build runs it for every folder under resources/dict/, with that folder's fragments in
// name order. A malformed fragment or a key defined twice stops the build with the place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/dictgen/dict_source.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.lc to write> <fragment.txt>...\n", argc > 0 ? argv[0] : "dict_generator");
        return 2;
    }
    std::vector<dictgen::Entry> entries;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        if (!dictgen::ParseFragment(content, argv[i], entries, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    // Written beside the target and renamed over it, so a failed run leaves no half file.
    const std::filesystem::path target = argv[1];
    std::filesystem::path temporary = target;
    temporary += ".part";
    const std::vector<std::uint8_t> bytes = dictgen::BuildLanguageFile(entries);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, target, failure);
    if (failure) {
        std::fprintf(stderr, "%s: %s\n", target.c_str(), failure.message().c_str());
        std::filesystem::remove(temporary, failure);
        return 1;
    }
    return 0;
}
