#include "TiffPlatform.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "TiffDataBound.h"
#include "TiffMessageScope.h"
#include "UserInterface.h"

namespace {

CRasterStream* StreamOf(thandle_t handle) { return static_cast<CRasterStream*>(handle); }

tmsize_t TiffStreamRead(thandle_t handle, void* buffer, tmsize_t size) {
    CRasterStream* stream = StreamOf(handle);
    if (size <= 0) return 0;
    // A read at the end returns nothing without touching the stream: libtiff probes for a
    // header when it opens a stream for writing, and a write-only file would record an error.
    const long position = stream->Tell();
    const long total = stream->Size();
    if (position < 0 || total < 0 || position >= total) return 0;
    return static_cast<tmsize_t>(stream->Read(buffer, 1, static_cast<size_t>(size)));
}

tmsize_t TiffStreamWrite(thandle_t handle, void* buffer, tmsize_t size) {
    if (size <= 0) return 0;
    return static_cast<tmsize_t>(StreamOf(handle)->Write(buffer, 1, static_cast<size_t>(size)));
}

// Answers the new position, or -1 when the stream refuses: a failure answered with 0 would
// look like a successful seek to the start and make libtiff overwrite the file header.
toff_t TiffStreamSeek(thandle_t handle, toff_t offset, int origin) {
    constexpr toff_t kFailed = static_cast<toff_t>(-1);
    CRasterStream* stream = StreamOf(handle);
    const long signedOffset = static_cast<long>(offset);
    if (origin < 0 || origin > 2 || !stream->Seek(signedOffset, origin)) return kFailed;
    if (origin == 0) return offset;
    const long position = stream->Tell();
    return position < 0 ? kFailed : static_cast<toff_t>(position);
}

// Closing does nothing: the stream belongs to the caller.
int TiffStreamClose(thandle_t) { return 0; }

toff_t TiffStreamSize(thandle_t handle) {
    const long size = StreamOf(handle)->Size();
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

// No memory mapping.
int TiffStreamMap(thandle_t, void**, toff_t*) { return 0; }
void TiffStreamUnmap(thandle_t, void*, toff_t) {}

// Shows one libtiff message: the caption ("<module> Warning" or "<module> Error") on the first
// line and the expanded text below, cut to the buffer the call allocates.
void ShowTiffMessage(const char* module, const char* kind, ui::Icon icon, const char* format,
                     va_list arguments) {
    try {
        const std::string caption = std::string(module ? module : "TIFFLIB") + " " + kind;
        const size_t length = caption.size() + std::strlen(format ? format : "") + 128;
        std::vector<char> text(length + 1);
        std::vsnprintf(text.data(), text.size(), format ? format : "", arguments);
        ui::Message(caption + "\n" + text.data(), ui::Buttons::Ok, icon);
    } catch (...) {
        // Without memory for the text nothing is shown.
    }
}

void TiffWarningHandler(const char* module, const char* format, va_list arguments) {
    if (TiffMessageScope::ShowWarning()) {
        ShowTiffMessage(module, "Warning", ui::Icon::Information, format, arguments);
    }
}

void TiffErrorHandler(const char* module, const char* format, va_list arguments) {
    if (TiffMessageScope::ShowError()) {
        ShowTiffMessage(module, "Error", ui::Icon::Warning, format, arguments);
    }
}

TIFF* TiffClientOpenOverFile(CRasterStream* stream, const char* name, const char* mode) {
    static std::once_flag handlersInstalled;
    std::call_once(handlersInstalled, [] {
        TIFFSetWarningHandler(TiffWarningHandler);
        TIFFSetErrorHandler(TiffErrorHandler);
    });
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kTiffMaxBlock));
    TIFF* handle =
        TIFFClientOpenExt(name, mode, stream, TiffStreamRead, TiffStreamWrite, TiffStreamSeek,
                          TiffStreamClose, TiffStreamSize, TiffStreamMap, TiffStreamUnmap, options);
    TIFFOpenOptionsFree(options);
    return handle;
}

}  // namespace

TIFF* TiffOpenFile(CRasterStream* stream, const char* mode) {
    return TiffClientOpenOverFile(stream, "TIFF IMAGE", mode);
}

CRasterStream* TiffStreamOf(TIFF* handle) { return StreamOf(TIFFClientdata(handle)); }

// Checked before libtiff sees the stream, so that auto-detection of other formats raises no
// TIFF error message.
bool HasTiffMagic(CRasterStream* stream) {
    const long start = stream->Tell();
    uint8_t magic[4] = {};
    const bool read = stream->ReadBytes(magic, sizeof(magic));
    stream->Seek(start, 0);
    if (!read) return false;
    const bool little =
        magic[0] == 'I' && magic[1] == 'I' && magic[3] == 0 && (magic[2] == 42 || magic[2] == 43);
    const bool big =
        magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43);
    return little || big;
}
