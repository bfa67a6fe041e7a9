// Which process decodes a JP2 file or code stream with OpenJPEG. The function is alone in its
// file so that the fuzz targets can build their own copy of it with TESSELO_FUZZ_IN_PROCESS
// (tests/fuzz/CMakeLists.txt), which then stands in for the library's: the library itself
// always keeps the child process.
#include "JasPerImage.h"

namespace jasper {

void DecodeOpenJpeg(CRasterStream& source, Kind kind, Image& image) {
#ifdef TESSELO_FUZZ_IN_PROCESS
    // A fuzzer sees the coverage and the memory of its own process only.
    CheckCodeStream(source, kind);
    ReadOpenJpeg(source, kind, image);
#else
    if (CheckCodeStream(source, kind)) {
        ReadOpenJpegApart(source, kind, image);
    } else {
        ReadOpenJpeg(source, kind, image);
    }
#endif
}

}  // namespace jasper
