#include "CRasterTIF.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "CRasterStream.h"
#include "TiffDataBound.h"
#include "TiffMessageScope.h"
#include "TiffPlatform.h"

namespace {

// The decoder's failures travel as these texts.
struct TiffFailure {
    const char* text;
};

uint8_t ToByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

// CIE L*a*b* (8-bit L, signed 8-bit a and b) to sRGB, D65 white.
void LabToBgr(const uint8_t* lab, uint8_t* bgr) {
    const double l = lab[0];
    const double a = static_cast<int8_t>(lab[1]);
    const double b = static_cast<int8_t>(lab[2]);
    const double fy = (l / 2.55 + 16.0) / 116.0;
    const double fx = fy + a * 0.002;
    const double fz = fy - b * 0.005;
    const double x = fx * fx * fx * 0.95047;
    const double y = fy * fy * fy;
    const double z = fz * fz * fz * 1.0883;
    double rgb[3] = {3.240479 * x - 1.53715 * y - 0.498535 * z,
                     -0.969256 * x + 1.875992 * y + 0.041556 * z,
                     0.055648 * x - 0.204043 * y + 1.057311 * z};
    for (double& v : rgb) {
        v = v > 0.00304 ? 1.055 * std::pow(v, 0.41667) - 0.055 : 12.92 * v;
    }
    bgr[0] = ToByte(rgb[2] * 255.0);
    bgr[1] = ToByte(rgb[1] * 255.0);
    bgr[2] = ToByte(rgb[0] * 255.0);
}

// A resolution read from the file, in pixels per inch: per inch (or without a unit) truncated to
// a whole number; per centimetre converted and left to SetDpiFromFile to round, so that the
// 118.11 a 300-dpi file stores per centimetre gives 300 again.
double FileDpi(float value, uint16_t unit) {
    return unit == RESUNIT_CENTIMETER ? static_cast<double>(value) * 2.54 : std::trunc(value);
}

// How the rows of one plane are stored: in strips, or in tiles of tileWidth x tileLength pixels
// whose rows hold tileRow bytes. A plane holds every sample of a contiguous file, or one sample
// of a planar-separate one; rowSize is the bytes of one image row of the plane.
struct PlaneBlocks {
    uint32_t width = 0;
    bool tiled = false;
    uint32_t tileWidth = 0, tileLength = 0;
    uint64_t tileRow = 0, tileSize = 0;
    uint64_t pixelBits = 0;
    uint64_t rowSize = 0;
};

PlaneBlocks PlaneBlocksOf(TIFF* handle, uint32_t width, uint64_t pixelBits) {
    PlaneBlocks blocks;
    blocks.width = width;
    blocks.pixelBits = pixelBits;
    blocks.rowSize = (pixelBits * width + 7) / 8;
    blocks.tiled = TIFFIsTiled(handle) != 0;
    if (!blocks.tiled) return blocks;
    TIFFGetField(handle, TIFFTAG_TILEWIDTH, &blocks.tileWidth);
    TIFFGetField(handle, TIFFTAG_TILELENGTH, &blocks.tileLength);
    blocks.tileRow = static_cast<uint64_t>(TIFFTileRowSize64(handle));
    blocks.tileSize = static_cast<uint64_t>(TIFFTileSize64(handle));
    // Tile columns must start on whole bytes and a tile must hold its rows.
    if (blocks.tileWidth == 0 || blocks.tileLength == 0 ||
        (uint64_t{blocks.tileWidth} * pixelBits) % 8 != 0 ||
        blocks.tileRow != (uint64_t{blocks.tileWidth} * pixelBits + 7) / 8 ||
        blocks.tileSize < TiffCheckedProduct(blocks.tileRow, blocks.tileLength) ||
        blocks.tileSize > kTiffMaxBlock) {
        throw TiffFailure{"Corrupted tiled TIFF file!"};
    }
    return blocks;
}

// A buffer made, uninitialised, when it is first needed: a band whose strips or tiles hold no
// byte needs no band or tile buffer, and the bound has by then held every block to its bytes.
class LazyBuffer {
public:
    explicit LazyBuffer(uint64_t size) : m_size(size) {}
    uint8_t* Get() {
        if (!m_data) {
            m_data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(m_size));
        }
        return m_data.get();
    }

private:
    uint64_t m_size;
    std::unique_ptr<uint8_t[]> m_data;
};

// Reads the n rows of one plane from row `top` on into band, rows of blocks.rowSize bytes; in a
// tiled file n is at most the tile length and top the top of a row of tiles. A strip or tile
// without bytes, as writers leave the blocks they have nothing for, reads as zero samples.
void ReadPlaneBand(TIFF* handle, const PlaneBlocks& blocks, uint16_t plane, uint32_t top,
                   uint32_t n, uint8_t* band, LazyBuffer& tile) {
    if (!blocks.tiled) {
        const auto wanted = static_cast<tmsize_t>(blocks.rowSize * n);
        const tstrip_t strip = TIFFComputeStrip(handle, top, plane);
        if (TiffBlockIsEmpty(handle, strip)) {
            std::memset(band, 0, static_cast<size_t>(wanted));
        } else if (TIFFReadEncodedStrip(handle, strip, band, wanted) < wanted) {
            throw TiffFailure{"Corrupted TIFF file!"};
        }
        return;
    }
    for (uint64_t c = 0; c < blocks.width; c += blocks.tileWidth) {
        const auto column = static_cast<uint32_t>(c);
        // Byte column of this tile in a band row, and the bytes of it inside the image.
        const uint64_t b = c * blocks.pixelBits / 8;
        const uint64_t bytes = std::min(blocks.tileRow, blocks.rowSize - b);
        if (TiffBlockIsEmpty(handle, TIFFComputeTile(handle, column, top, 0, plane))) {
            for (uint32_t k = 0; k < n; ++k) {
                std::memset(band + k * blocks.rowSize + b, 0, static_cast<size_t>(bytes));
            }
            continue;
        }
        if (TIFFReadTile(handle, tile.Get(), column, top, 0, plane) < 0) {
            throw TiffFailure{"Corrupted tiled TIFF file!"};
        }
        CRasterTIF::CopyTileToStrip(band + b, tile.Get(), n, static_cast<size_t>(bytes),
                                    static_cast<size_t>(blocks.rowSize - bytes),
                                    static_cast<size_t>(blocks.tileRow - bytes));
    }
}

// True when a strip or tile of the band from row `top` on, in any plane, holds bytes.
bool BandHasBytes(TIFF* handle, const PlaneBlocks& blocks, uint32_t planes, uint32_t top) {
    for (uint32_t plane = 0; plane < planes; ++plane) {
        const auto p = static_cast<uint16_t>(plane);
        if (!blocks.tiled) {
            if (!TiffBlockIsEmpty(handle, TIFFComputeStrip(handle, top, p))) return true;
            continue;
        }
        for (uint64_t c = 0; c < blocks.width; c += blocks.tileWidth) {
            const auto column = static_cast<uint32_t>(c);
            if (!TiffBlockIsEmpty(handle, TIFFComputeTile(handle, column, top, 0, p))) return true;
        }
    }
    return false;
}

// Puts the samples of one plane (rows of planeRow bytes) into their places among the pixels of
// the band (rows of rowSize bytes).
void InterleavePlane(const uint8_t* planeBand, uint64_t planeRow, uint8_t* band, uint64_t rowSize,
                     uint32_t rows, uint32_t width, uint32_t samples, uint32_t sampleBytes,
                     uint32_t plane) {
    for (uint32_t k = 0; k < rows; ++k) {
        const uint8_t* in = planeBand + k * planeRow;
        uint8_t* out = band + k * rowSize + size_t{plane} * sampleBytes;
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(out + size_t{x} * samples * sampleBytes, in + size_t{x} * sampleBytes,
                        sampleBytes);
        }
    }
}

int32_t TruncatedOffset(float value) {
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483647.0f) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CRasterTIF
// ---------------------------------------------------------------------------------------------

CRasterTIF::CRasterTIF() : CRaster(FORMAT_TIF) {}

CRasterTIF::~CRasterTIF() { CloseHandle(); }

void CRasterTIF::CloseHandle() {
    if (m_hTif) TIFFClose(m_hTif);
    m_hTif = nullptr;
    m_multipage = 0;
    m_pages = 0;
}

void CRasterTIF::CopyTileToStrip(uint8_t* destination, const uint8_t* source, uint32_t rows,
                                 size_t bytes, size_t destinationSkip, size_t sourceSkip) {
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(destination, source, bytes);
        destination += bytes + destinationSkip;
        source += bytes + sourceSkip;
    }
}

bool CRasterTIF::Decode(CRasterStream* stream) {
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    if (!HasTiffMagic(stream)) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    TiffMessageScope messages;
    TIFF* handle = TiffOpenFile(stream, "r");
    if (!handle) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    bool ok = false;
    try {
        ok = DecodeOpened(handle);
    } catch (const TiffFailure& failure) {
        SetLastError(failure.text);
    } catch (...) {
        SetLastError("No space for raster buffer");
    }
    TIFFClose(handle);
    if (!ok) Destroy();
    return ok;
}

bool CRasterTIF::DecodeOpened(TIFF* handle) {
    m_info.nNumFrames = static_cast<int32_t>(
        std::min<tdir_t>(TIFFNumberOfDirectories(handle), std::numeric_limits<int32_t>::max()));
    const int32_t frame = GetFrame();
    if (frame < 0 || frame >= m_info.nNumFrames ||
        !TIFFSetDirectory(handle, static_cast<tdir_t>(frame))) {
        throw TiffFailure{"Error: page not present in TIFF file"};
    }

    uint32_t width = 0, height = 0, rowsPerStrip = std::numeric_limits<uint32_t>::max();
    uint16_t samples = 1, bitsPerSample = 1, photometric = 0, orientation = 1;
    uint16_t planar = PLANARCONFIG_CONTIG, resolutionUnit = RESUNIT_INCH;
    TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(handle, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(handle, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetField(handle, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetField(handle, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(handle, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(handle, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(handle, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit);
    float xResolution = 0, yResolution = 0, xPosition = 0, yPosition = 0;
    const bool hasX = TIFFGetField(handle, TIFFTAG_XRESOLUTION, &xResolution) == 1;
    const bool hasY = TIFFGetField(handle, TIFFTAG_YRESOLUTION, &yResolution) == 1;
    if (hasX || hasY) {
        SetDpiFromFile(hasX ? FileDpi(xResolution, resolutionUnit) : GetXDPI(),
                       hasY ? FileDpi(yResolution, resolutionUnit) : GetYDPI());
    }
    const bool hasXPos = TIFFGetField(handle, TIFFTAG_XPOSITION, &xPosition) == 1;
    const bool hasYPos = TIFFGetField(handle, TIFFTAG_YPOSITION, &yPosition) == 1;
    if (hasXPos || hasYPos) {
        SetOffset(hasXPos ? TruncatedOffset(xPosition) : GetXOffset(),
                  hasYPos ? TruncatedOffset(yPosition) : GetYOffset());
    }
    SetTransIndex(-1);
    if (width == 0 || height == 0) throw TiffFailure{"Corrupted TIFF file!"};
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetField(handle, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP) {
        throw TiffFailure{"TIFF floating-point samples are not supported"};
    }
    if (!TiffDataCanFillImage(handle, TiffStreamOf(handle))) {
        throw TiffFailure{"Corrupted TIFF file!"};
    }
    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;

    // 8- and 16-bit RGB with no alpha or an unassociated one takes the own route, in either
    // layout: libtiff's RGBA reader would return colours multiplied by an unassociated alpha,
    // which the image keeps apart from its colours.
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(handle, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool associatedAlpha =
        extraCount > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool ownRgba = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4) &&
                         (bitsPerSample == 8 || bitsPerSample == 16) && !associatedAlpha;
    const bool rgbaRoute =
        !ownRgba && ((photometric == PHOTOMETRIC_RGB && bitsPerSample >= 8) ||
                     photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_SEPARATED ||
                     photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV);

    uint32_t bpp = 24;
    if (!rgbaRoute) {
        // The own route holds 1-, 4- and 8-bit indices (and 16-bit samples narrowed to 8 bits),
        // grey or palette with alpha, CIE L*a*b* and RGB with alpha, the samples of a pixel
        // side by side or in planes of their own; anything else is refused.
        const bool depthOk =
            bitsPerSample == 1 || bitsPerSample == 4 || bitsPerSample == 8 || bitsPerSample == 16;
        const bool wide = bitsPerSample >= 8;
        bool layoutOk = false;
        if (samples == 1) layoutOk = photometric != PHOTOMETRIC_PALETTE || bitsPerSample <= 8;
        if (samples == 2) layoutOk = wide && photometric != PHOTOMETRIC_PALETTE;
        if (samples == 2 && photometric == PHOTOMETRIC_PALETTE) layoutOk = bitsPerSample == 8;
        if (samples == 3 || samples == 4) {
            layoutOk = wide && (photometric == PHOTOMETRIC_CIELAB || ownRgba);
        }
        if (photometric == PHOTOMETRIC_RGB && !ownRgba) layoutOk = false;
        if (!depthOk || !layoutOk) throw TiffFailure{"Corrupted TIFF file!"};
        if (samples >= 3) {
            bpp = 24;
        } else if (bitsPerSample == 1) {
            bpp = 1;
        } else if (bitsPerSample == 4) {
            bpp = 4;
        } else {
            bpp = 8;
        }
    }

    if (GetEscape()) throw TiffFailure{"Cancelled"};
    if (!Create(width, height, bpp, FORMAT_TIF)) throw TiffFailure{"CRasterTIF can't create image"};
    if (samples == 4 || (samples == 2 && bitsPerSample >= 8)) {
        if (!CreateAlpha()) throw TiffFailure{"No space for raster buffer"};
    }

    if (rgbaRoute) {
        ReadRgba(handle, samples);
        TurnUpright(orientation, true);
        return true;
    }

    if (bpp <= 8) {
        RGBQUAD table[256] = {};
        const uint32_t n = GetNumColors();
        if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
            bitsPerSample == 1) {
            const int white = photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
            table[white] = RGBQUAD{255, 255, 255, 0};
        } else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
            const uint32_t step = 255 / (n - 1);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t v = step * i;
                if (photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
                const auto g = static_cast<uint8_t>(v);
                table[i] = RGBQUAD{g, g, g, 0};
            }
        } else if (photometric == PHOTOMETRIC_PALETTE) {
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            if (!TIFFGetField(handle, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green ||
                !blue) {
                throw TiffFailure{"Unable to allocate TIFF palette"};
            }
            const uint32_t entries = std::min<uint32_t>(1u << bitsPerSample, 256);
            bool wideValues = false;
            for (uint32_t i = 0; i < entries; ++i) {
                if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) wideValues = true;
            }
            auto scale = [wideValues](uint16_t v) {
                return static_cast<uint8_t>(wideValues ? uint32_t{v} * 255 / 65535 : v & 0xFF);
            };
            for (uint32_t i = 0; i < entries; ++i) {
                table[i] = RGBQUAD{scale(blue[i]), scale(green[i]), scale(red[i]), 0};
            }
        }
        SetPalette(table, n);
    }

    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    ReadBands(handle, samples, bitsPerSample, rowsPerStrip, photometric, separate);
    TurnUpright(orientation, false);
    return true;
}

void CRasterTIF::TurnUpright(uint16_t orientation, bool flippedByReader) {
    // libtiff's RGBA reader flips as the orientation asks but takes 5 to 8 for 1 to 4, which
    // leaves their turn: about the main diagonal for 5 and 7, the other diagonal for 6 and 8.
    if (flippedByReader) {
        if (orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTBOT) {
            RotateRight();
            Mirror();
        } else if (orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_LEFTBOT) {
            RotateLeft();
            Mirror();
        }
        return;
    }
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            Mirror();
            break;
        case ORIENTATION_BOTRIGHT:
            Flip();
            Mirror();
            break;
        case ORIENTATION_BOTLEFT:
            Flip();
            break;
        case ORIENTATION_LEFTTOP:
            RotateRight();
            Mirror();
            break;
        case ORIENTATION_RIGHTTOP:
            RotateRight();
            break;
        case ORIENTATION_RIGHTBOT:
            RotateLeft();
            Mirror();
            break;
        case ORIENTATION_LEFTBOT:
            RotateLeft();
            break;
        default:
            break;
    }
}

void CRasterTIF::ReadRgba(TIFF* handle, uint32_t samples) {
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    const uint64_t bytes = TiffCheckedProduct(TiffCheckedProduct(width, height), 4);
    if (bytes > kTiffMaxBlock) throw TiffFailure{"No space for raster buffer"};
    std::vector<uint32_t> raster(static_cast<size_t>(bytes / 4));
    if (!TIFFReadRGBAImage(handle, width, height, raster.data(), 1)) {
        throw TiffFailure{"Corrupted TIFF file!"};
    }
    // The RGBA raster runs bottom-up like the image.
    for (uint32_t y = 0; y < height; ++y) {
        if (GetEscape()) throw TiffFailure{"Cancelled"};
        const uint32_t* in = raster.data() + static_cast<size_t>(y) * width;
        uint8_t* out = GetBits(y);
        for (uint32_t x = 0; x < width; ++x) {
            out[3 * x + 0] = static_cast<uint8_t>(TIFFGetB(in[x]));
            out[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(in[x]));
            out[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(in[x]));
            if (samples == 4)
                SetAlpha(static_cast<int32_t>(x), static_cast<int32_t>(y),
                         static_cast<uint8_t>(TIFFGetA(in[x])));
        }
    }
}

void CRasterTIF::ReadBands(TIFF* handle, uint32_t samples, uint32_t bitsPerSample,
                           uint32_t rowsPerStrip, uint16_t photometric, bool separate) {
    const uint32_t width = GetWidth();
    const uint32_t height = GetHeight();
    const uint64_t rowSize = (uint64_t{bitsPerSample} * samples * width + 7) / 8;
    const uint32_t planes = separate ? samples : 1;
    const PlaneBlocks blocks =
        PlaneBlocksOf(handle, width, uint64_t{bitsPerSample} * samples / planes);
    if (blocks.tiled) rowsPerStrip = std::min(blocks.tileLength, height);
    const uint64_t bandSize = TiffCheckedProduct(rowSize, rowsPerStrip);
    if (bandSize > kTiffMaxBlock) throw TiffFailure{"No space for raster buffer"};
    LazyBuffer band(bandSize);
    LazyBuffer planeBand(separate ? blocks.rowSize * rowsPerStrip : 0);
    LazyBuffer tile(blocks.tileSize);
    // The rows of a band without bytes read as zero samples, all from one row.
    std::vector<uint8_t> zeroRow;

    for (uint64_t r = 0; r < height; r += rowsPerStrip) {
        if (GetEscape()) throw TiffFailure{"Cancelled"};
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, height - r));
        const auto top = static_cast<uint32_t>(r);
        if (!BandHasBytes(handle, blocks, planes, top)) {
            zeroRow.resize(static_cast<size_t>(rowSize));
            for (uint32_t k = 0; k < n; ++k) {
                StoreRow(zeroRow.data(), height - 1 - (top + k), samples, bitsPerSample,
                         photometric);
            }
            continue;
        }
        if (!separate) ReadPlaneBand(handle, blocks, 0, top, n, band.Get(), tile);
        for (uint32_t plane = 0; separate && plane < planes; ++plane) {
            ReadPlaneBand(handle, blocks, static_cast<uint16_t>(plane), top, n, planeBand.Get(),
                          tile);
            InterleavePlane(planeBand.Get(), blocks.rowSize, band.Get(), rowSize, n, width, samples,
                            bitsPerSample / 8, plane);
        }
        for (uint32_t k = 0; k < n; ++k) {
            StoreRow(band.Get() + static_cast<size_t>(k * rowSize), height - 1 - (top + k), samples,
                     bitsPerSample, photometric);
        }
    }
}

void CRasterTIF::StoreRow(uint8_t* in, uint32_t y, uint32_t samples, uint32_t bitsPerSample,
                          uint16_t photometric) {
    const uint32_t width = GetWidth();
    const size_t values = static_cast<size_t>(width) * samples;
    if (bitsPerSample == 16) {
        // RGB samples are scaled as libtiff's RGBA reader scales them; grey, palette and
        // L*a*b* samples keep their high byte.
        const bool scaled = photometric == PHOTOMETRIC_RGB;
        for (size_t i = 0; i < values; ++i) {
            uint16_t sample;
            std::memcpy(&sample, in + 2 * i, sizeof(sample));
            in[i] = static_cast<uint8_t>(scaled ? (sample + 128u) / 257u : sample >> 8u);
        }
    }
    uint8_t* out = GetBits(y);
    const auto row = static_cast<int32_t>(y);
    if (samples == 1) {
        const size_t pixelBytes = static_cast<size_t>((uint64_t{GetBpp()} * width + 7) / 8);
        std::memcpy(out, in, std::min<size_t>(pixelBytes, GetRowStride()));
    } else if (samples == 2) {
        for (uint32_t x = 0; x < width; ++x) {
            out[x] = in[2 * x];
            SetAlpha(static_cast<int32_t>(x), row, in[2 * x + 1]);
        }
    } else {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = in + static_cast<size_t>(x) * samples;
            if (photometric == PHOTOMETRIC_RGB) {
                out[3 * x + 0] = pixel[2];
                out[3 * x + 1] = pixel[1];
                out[3 * x + 2] = pixel[0];
            } else {
                LabToBgr(pixel, out + 3 * x);
            }
            if (samples == 4) SetAlpha(static_cast<int32_t>(x), row, pixel[3]);
        }
    }
}
