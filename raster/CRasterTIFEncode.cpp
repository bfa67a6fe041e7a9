/*
 * Writes the raster as one TIFF page through libtiff. Encode opens a handle on the stream only
 * when none is held and keeps it in m_hTif across calls. Each call counts a page in m_pages, and
 * WritePage then sets the tags and compression and writes the scanlines. With append, the page's
 * directory is written and the handle stays open for the next page; otherwise the file is flushed
 * and the handle closed. Every failure closes the handle and records an error text.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CRasterTIF.h"
#include "TiffMessageScope.h"
#include "TiffPlatform.h"

bool CRasterTIF::Encode(CRasterStream* stream, bool append) {
    TiffMessageScope messages;
    // A true result from CheckEncodeInput is a refusal: the handle is closed and nothing is
    // written.
    if (CheckEncodeInput(stream)) {
        CloseHandle();
        return false;
    }
    if (!m_hTif) {
        m_hTif = TiffOpenFile(stream, "a");
        if (!m_hTif) {
            SetLastError("initialization fail");
            CloseHandle();
            return false;
        }
    }
    // Once a page exists or appending is asked for, every later page gets page tags. The page
    // count passed is the number of pages so far, so the third call writes page 3 of 3.
    if (append || m_pages > 0) m_multipage = 1;
    ++m_pages;

    bool ok = false;
    // An exception from libtiff or the raster accessors becomes an ordinary failed page.
    try {
        ok = WritePage(m_hTif, m_multipage != 0, m_pages, m_pages);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        SetLastError("Error saving TIFF file");
        CloseHandle();
        return false;
    }
    // Appending writes this page's directory and leaves m_hTif open, so the next Encode call adds
    // a page after it.
    if (append) {
        if (!TIFFWriteDirectory(m_hTif)) {
            SetLastError("Error saving TIFF directory");
            CloseHandle();
            return false;
        }
        return true;
    }
    // Flushing writes the last directory; closing alone would not report a failed write.
    const bool flushed = TIFFFlush(m_hTif) == 1;
    CloseHandle();
    if (!flushed) {
        SetLastError("Error saving TIFF file");
        return false;
    }
    return true;
}

bool CRasterTIF::WritePage(TIFF* handle, bool multiPage, int32_t page, int32_t pageCount) {
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    const uint32_t bpp = GetBpp();
    // Alpha is written only beside 8-bit indices or 24-bit colour; at other depths it is dropped.
    const bool alpha = HasAlpha() && (bpp == 8 || bpp == 24);

    uint16_t samples = bpp == 24 ? 3 : 1;
    if (alpha) ++samples;
    const auto bitsPerSample = static_cast<uint16_t>(bpp == 24 ? 8 : bpp);
    // For example, 24 bpp with alpha gives 4 samples of 8 bits, 32 file bits per pixel; 4 bpp
    // gives one 4-bit sample.
    const uint32_t filePixelBits = uint32_t{bitsPerSample} * samples;

    // 1 bit: written white-is-zero; when entry 0 is the darker one the written bits are
    // inverted (the image itself is left as it is).
    bool invert = false;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    const RGBQUAD* palette = GetPalette();
    const uint32_t colors = GetNumColors();
    if (bpp == 1) {
        invert = palette && CompareByLuminance(&palette[0], &palette[1]) < 0;
    } else if (bpp == 4 || bpp == 8) {
        // Black-is-zero only for the palette the decoder rebuilds from it, steps of
        // 255 / (n - 1): (i, i, i) at 8 bits but 17 x i at 4, as every reader shows 4-bit grey.
        // Any other palette is written as a colour map, so that its colours survive.
        const uint32_t step = 255 / (colors - 1);
        // With 16 colours the step is 17, so entry 3 must be (51, 51, 51); with 256 colours the
        // step is 1.
        bool grey = palette != nullptr;
        for (uint32_t i = 0; grey && i < colors; ++i) {
            const auto v = static_cast<uint8_t>(step * i);
            grey = palette[i].rgbRed == v && palette[i].rgbGreen == v && palette[i].rgbBlue == v;
        }
        photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    } else if (bpp == 24) {
        photometric = PHOTOMETRIC_RGB;
    }

    TIFFSetField(handle, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(handle, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(handle, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(handle, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(handle, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(handle, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(handle, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        // Independent readers take the last sample as alpha only when the file says so.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(handle, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(handle, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // libtiff refuses a negative resolution, which a BMP header can bring: it is written as 0.
    TIFFSetField(handle, TIFFTAG_XRESOLUTION, static_cast<float>(std::max(GetXDPI(), 0)));
    TIFFSetField(handle, TIFFTAG_YRESOLUTION, static_cast<float>(std::max(GetYDPI(), 0)));
    if (multiPage) {
        char name[32];
        std::snprintf(name, sizeof(name), "Page %d", page);
        TIFFSetField(handle, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(handle, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page),
                     static_cast<uint16_t>(pageCount));
        TIFFSetField(handle, TIFFTAG_PAGENAME, name);
    } else {
        TIFFSetField(handle, TIFFTAG_SUBFILETYPE, 0);
    }

    if (photometric == PHOTOMETRIC_PALETTE) {
        // The map always has 256 entries per channel, and entries beyond the palette stay 0. Each
        // 8-bit value is scaled to 16 bits, e.g. 255 to 65535 and 128 to 32896.
        std::vector<uint16_t> map(3 * 256, 0);
        for (uint32_t i = 0; i < colors; ++i) {
            map[i] = static_cast<uint16_t>(palette[i].rgbRed * 65535u / 255u);
            map[256 + i] = static_cast<uint16_t>(palette[i].rgbGreen * 65535u / 255u);
            map[512 + i] = static_cast<uint16_t>(palette[i].rgbBlue * 65535u / 255u);
        }
        TIFFSetField(handle, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }

    // A codec option of 0 picks by depth: Group 4 for 1 bit, PackBits for 8 bits with or without
    // alpha, JPEG for 24 bits with or without alpha, and none for 4 bits.
    uint32_t compression = GetCodecOption();
    if (compression == 0) {
        switch (bpp == 24 && alpha ? 32 : bpp) {
            case 1:
                compression = COMPRESSION_CCITTFAX4;
                break;
            case 8:
                compression = COMPRESSION_PACKBITS;
                break;
            case 24:
            case 32:
                compression = COMPRESSION_JPEG;
                break;
            default:
                compression = COMPRESSION_NONE;
                break;
        }
    }
    if (!TIFFSetField(handle, TIFFTAG_COMPRESSION, compression)) return false;
    uint32_t rowsPerStrip = TIFFDefaultStripSize(handle, 0);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(handle, TIFFTAG_JPEGQUALITY, static_cast<int>(GetJpegQuality()));
        // JPEG strips are rounded up to whole multiples of 8 rows, e.g. 13 rows to 16.
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    } else if (compression == COMPRESSION_LZW && bitsPerSample == 8) {
        // Horizontal differencing works on whole bytes only.
        TIFFSetField(handle, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    TIFFSetField(handle, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // libtiff may change the row it is given (predictor, byte order): hand it a copy.
    std::vector<uint8_t> row(static_cast<size_t>((uint64_t{filePixelBits} * width + 7) / 8) + 4);
    const size_t rowBytes = static_cast<size_t>((uint64_t{bpp} * width + 7) / 8);
    for (uint32_t fileRow = 0; fileRow < height; ++fileRow) {
        // Source rows are taken in reverse order: the file's first row, the top one under
        // ORIENTATION_TOPLEFT, is source row height - 1.
        const uint32_t y = height - 1 - fileRow;
        const uint8_t* in = GetBits(y);
        // Without alpha, 1-, 4- and 8-bit rows are copied packed as they are, and 1-bit rows are
        // inverted when the palette calls for it.
        if (!alpha && bpp <= 8) {
            std::memcpy(row.data(), in, rowBytes);
            if (invert) {
                for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
            }
        } else if (bpp == 8) {
            // For 8 bits with alpha, each index is followed by its alpha byte, 2 bytes per pixel.
            for (uint32_t x = 0; x < width; ++x) {
                row[2 * x] = in[x];
                row[2 * x + 1] = GetAlpha(static_cast<int32_t>(x), static_cast<int32_t>(y));
            }
        } else {
            // Each pixel's three source bytes go out in reverse order, byte 2 first, followed by
            // alpha as a fourth byte when it is written.
            uint8_t* out = row.data();
            for (uint32_t x = 0; x < width; ++x) {
                *out++ = in[3 * x + 2];
                *out++ = in[3 * x + 1];
                *out++ = in[3 * x + 0];
                if (alpha) *out++ = GetAlpha(static_cast<int32_t>(x), static_cast<int32_t>(y));
            }
        }
        // A -1 from libtiff for any scanline fails the whole page.
        if (TIFFWriteScanline(handle, row.data(), fileRow, 0) == -1) return false;
    }
    return true;
}
