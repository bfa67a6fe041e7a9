#pragma once
// libtiff over a CRasterStream: the stream procedures, the memory cap of one allocation and the
// warning and error handlers, which show libtiff's messages through the user-interface seam.

#include "CRasterStream.h"

struct tiff;

// Opens the stream under the name "TIFF IMAGE"; mode "r" reads, "a" writes (appending pages).
tiff* TiffOpenFile(CRasterStream* stream, const char* mode);

// True when the stream starts with a classic or big TIFF header; the position is kept.
bool HasTiffMagic(CRasterStream* stream);

// The stream a handle opened by TiffOpenFile reads.
CRasterStream* TiffStreamOf(tiff* handle);
