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

// While one lives, libtiff's messages on this thread show only the first warning and the first
// error: a damaged file makes libtiff complain about every field and every row, and the user
// would have to close a box for each. Scopes nest: the outermost one counts, so that a file read
// twice (by its named reader, then by detection) shows its complaints once.
class TiffMessageScope {
public:
    TiffMessageScope();
    ~TiffMessageScope();
    TiffMessageScope(const TiffMessageScope&) = delete;
    TiffMessageScope& operator=(const TiffMessageScope&) = delete;

    // True for the first message of its kind in the outermost scope, and without a scope.
    static bool ShowWarning();
    static bool ShowError();

private:
    bool m_nested;  // inside another scope, which counts
    bool m_warned = false;
    bool m_failed = false;
};
