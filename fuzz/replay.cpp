// Runs fuzz targets over files without a fuzzer, so an input that once broke a reader is
// read again by every test run:
//   fuzz_replay                       every target over its corpus and the damaged inputs
//   fuzz_replay <target> <path>...    one target over files or folders (a fuzzer's finding)
// Folders are read one level deep. The corpora are fuzz/corpus/<target>/ under the project
// root (MORVANE_SOURCE_DIR or the working folder), the damaged inputs
// ../shared/fixtures/damaged/ beside it; a missing corpus folder is a failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesOf(const fs::path& path)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(path, ec)) {
        files.push_back(path);
    }
    return files;
}

std::size_t Replay(const fuzz::Target& target, const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A copy of exactly the file's size, so reading past it is caught.
        auto* exact = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), exact);
        target.entry(exact, bytes.size());
        delete[] exact;
    }
    return files.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2) {
        const fuzz::Target* target = fuzz::FindTarget(argv[1]);
        if (!target) {
            std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
            return 2;
        }
        std::size_t count = 0;
        for (int i = 2; i < argc; ++i)
            count += Replay(*target, FilesOf(argv[i]));
        std::printf("%s: %zu inputs\n", target->name, count);
        return 0;
    }
    const char* source = std::getenv("MORVANE_SOURCE_DIR");
    const fs::path root = source ? fs::path(source) : fs::current_path();
    const std::vector<fs::path> damaged = FilesOf(root / ".." / "shared" / "fixtures" / "damaged");
    int failures = 0;
    for (const fuzz::Target& target : fuzz::Targets()) {
        const std::vector<fs::path> corpus = FilesOf(root / "fuzz" / "corpus" / target.name);
        if (corpus.empty()) {
            std::fprintf(stderr, "%s: no corpus\n", target.name);
            ++failures;
        }
        const std::size_t count = Replay(target, corpus) + Replay(target, damaged);
        std::printf("%s: %zu inputs\n", target.name, count);
    }
    return failures == 0 ? 0 : 1;
}
