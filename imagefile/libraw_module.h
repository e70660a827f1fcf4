// LibRaw behind plain functions, in a small module of the program's own (libmorvane_libraw.so,
// built from imagefile/libraw_module/ into the program's folder) that is loaded the first time a RAW file is
// decoded: LibRaw and the libraries it brings are then no part of a start that opens no RAW
// file. The decoder's data (libraw_data_t) is LibRaw's own record, read and set in place.
#pragma once

#include <libraw/libraw_types.h>

extern "C" {

// The module's functions; each takes the record that `create` made.
struct MorvaneLibRawFunctions {
    libraw_data_t* (*create)(); // a decoder with no options; null without memory
    void (*destroy)(libraw_data_t* decoder);
    int (*openFile)(libraw_data_t* decoder, const char* path);
    int (*unpack)(libraw_data_t* decoder);
    int (*process)(libraw_data_t* decoder); // dcraw_process
    void (*memImageFormat)(libraw_data_t* decoder, int* width, int* height, int* colors, int* bits);
    int (*copyMemImage)(libraw_data_t* decoder, void* scan0, int stride, int bgr);
    int (*unpackThumb)(libraw_data_t* decoder);
    int (*thumbWriter)(libraw_data_t* decoder, const char* path);
    int (*ppmTiffWriter)(libraw_data_t* decoder, const char* path);
    const char* (*errorText)(int code); // libraw_strerror
};

// The module's one export: its table.
typedef const MorvaneLibRawFunctions* (*MorvaneLibRawTable)();

} // extern "C"

namespace ImageFile {

constexpr const char* kLibRawModuleFile = "libmorvane_libraw.so";
constexpr const char* kLibRawModuleExport = "MorvaneGetLibRawFunctions";

// The table, loading the module from the program's folder on the first call (any thread); null
// when the module, or a library it needs, is missing: every RAW decode then fails.
const MorvaneLibRawFunctions* LibRawModule();

// The folder the module is looked for in instead of the program's, for a test that runs before
// the first RAW decode of its process.
void SetLibRawModuleFolderForTesting(const char* folder);

} // namespace ImageFile
