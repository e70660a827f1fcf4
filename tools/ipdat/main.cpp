// Writes the data pack "ip.dat" to the path given as its only argument. The build runs it to
// put the pack beside the program. It refuses to write a pack that does not hold exactly the
// tables the program's catalogue lists, each at its exact size.
#include <cstdio>
#include <set>
#include <string>

#include "imageprocess/precalc_tables.h"
#include "tools/datapack/datapack_writer.h"
#include "tools/ipdat/ipdat_tables.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <ip.dat to write>\n", argc > 0 ? argv[0] : "ipdat_generator");
        return 2;
    }
    const ipdat::Tables tables = ipdat::BuildTables();

    std::set<std::uint32_t> listed;
    for (const ImageProcess::PRECALC_TABLE_SPEC& spec : ImageProcess::kPrecalcTablesRead) {
        listed.insert(spec.id);
        const auto found = tables.find(spec.id);
        const std::size_t expected = static_cast<std::size_t>(spec.elementSize) * spec.count;
        if (found == tables.end() || found->second.size() != expected) {
            std::fprintf(stderr, "table %u: %zu bytes made, %zu expected\n", spec.id,
                         found == tables.end() ? std::size_t{0} : found->second.size(), expected);
            return 1;
        }
    }
    DataPackWriter writer;
    for (const auto& [id, bytes] : tables) {
        if (!listed.count(id)) {
            std::fprintf(stderr, "table %u is not in the catalogue\n", id);
            return 1;
        }
        writer.Add(id, bytes.data(), bytes.size());
    }
    std::string error;
    if (!writer.Save(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
