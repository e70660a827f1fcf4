// The program's LibRaw module: LibRaw's decoder class behind the plain functions of
// imagefile/libraw_module.h, so that the program opens LibRaw only when it decodes a RAW file.
// Each function works on the record of a decoder `create` made; the record knows its decoder.
#include "imagefile/libraw_module.h"

#include <libraw/libraw.h>

#include <new>

namespace {

LibRaw& Decoder(libraw_data_t* data) { return *static_cast<LibRaw*>(data->parent_class); }

libraw_data_t* Create()
{
    LibRaw* decoder = new (std::nothrow) LibRaw(0);
    return decoder != nullptr ? &decoder->imgdata : nullptr;
}

void Destroy(libraw_data_t* data)
{
    if (data != nullptr)
        delete &Decoder(data);
}

int OpenFile(libraw_data_t* data, const char* path) { return Decoder(data).open_file(path); }
int Unpack(libraw_data_t* data) { return Decoder(data).unpack(); }
int Process(libraw_data_t* data) { return Decoder(data).dcraw_process(); }

void MemImageFormat(libraw_data_t* data, int* width, int* height, int* colors, int* bits)
{
    Decoder(data).get_mem_image_format(width, height, colors, bits);
}

int CopyMemImage(libraw_data_t* data, void* scan0, int stride, int bgr)
{
    return Decoder(data).copy_mem_image(scan0, stride, bgr);
}

int UnpackThumb(libraw_data_t* data) { return Decoder(data).unpack_thumb(); }
int ThumbWriter(libraw_data_t* data, const char* path) { return Decoder(data).dcraw_thumb_writer(path); }
int PpmTiffWriter(libraw_data_t* data, const char* path) { return Decoder(data).dcraw_ppm_tiff_writer(path); }
const char* ErrorText(int code) { return libraw_strerror(code); }

constexpr MorvaneLibRawFunctions kFunctions = {Create,       Destroy,     OpenFile,    Unpack,
                                               Process,      MemImageFormat, CopyMemImage, UnpackThumb,
                                               ThumbWriter,  PpmTiffWriter, ErrorText};

} // namespace

extern "C" __attribute__((visibility("default"))) const MorvaneLibRawFunctions* MorvaneGetLibRawFunctions()
{
    return &kFunctions;
}
