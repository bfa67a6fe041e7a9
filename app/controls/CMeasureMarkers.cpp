/*
 * Builds two marker images pixel by pixel in a kN-square design: a red ring crossed by white
 * lines, and a white X. Edge gives each white line a black border, and the X gets a second, red
 * border. Enlarged scales a design to a screen's pixel ratio by nearest pixel about the centre.
 * ForRatio caches one enlargement per ratio in a function-local map, made on the first request for
 * that ratio, and each design is built on the first call for it.
 */
#include "CMeasureMarkers.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kN = CMeasureMarkers::kSize;
constexpr int kC = CMeasureMarkers::kOffset;  // centre pixel

const QRgb kClear = qRgba(0, 0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Paints colour on every clear pixel that touches (4-neighbourhood) a pixel of colour `of`.
void Edge(QImage& image, QRgb of, QRgb colour) {
    // Reads from a copy so pixels painted in this pass cannot spread further in the same pass,
    // keeping the edge one pixel wide. Red pixels count as free, so an edge can paint over the
    // ring.
    const QImage before = image.copy();
    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
            if (before.pixel(x, y) != kClear && before.pixel(x, y) != kRed) continue;
            const bool touches = (x > 0 && before.pixel(x - 1, y) == of) ||
                                 (x < kN - 1 && before.pixel(x + 1, y) == of) ||
                                 (y > 0 && before.pixel(x, y - 1) == of) ||
                                 (y < kN - 1 && before.pixel(x, y + 1) == of);
            if (touches) image.setPixel(x, y, colour);
        }
    }
}

QImage Blank() {
    QImage image(kN, kN, QImage::Format_ARGB32);
    image.fill(kClear);
    return image;
}

QImage MakePointMarker() {
    QImage image = Blank();
    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
            const double d = std::hypot(x - kC, y - kC);
            // Distances from 4.5 up to 5.5 give a one-pixel ring of radius 5 about the centre.
            if (d >= 4.5 && d < 5.5) image.setPixel(x, y, kRed);
        }
    }
    // The lines stop one pixel short of each border, which leaves room for the black edge.
    for (int i = 1; i < kN - 1; ++i) {
        image.setPixel(kC, i, kWhite);
        image.setPixel(i, kC, kWhite);
    }
    Edge(image, kWhite, kBlack);
    return image;
}

QImage MakeCornerMarker() {
    QImage image = Blank();
    for (int i = 1; i < kN - 1; ++i) {
        image.setPixel(i, i, kWhite);
        image.setPixel(i, kN - 1 - i, kWhite);
    }
    Edge(image, kWhite, kBlack);
    Edge(image, kBlack, kRed);
    return image;
}

// The design enlarged by the ratio about its centre pixel: screen pixel c + k shows design
// pixel kC + round(k / ratio), rounded away from the centre, so both halves match.
QImage Enlarged(const QImage& design, qreal ratio) {
    const int offset = CMeasureMarkers::Offset(ratio);
    const int side = 2 * offset + 1;
    QImage image(side, side, QImage::Format_ARGB32);
    const auto DesignIndex = [&](int screen) {
        // At ratio 2, screen x = offset + 1 gives lround(0.5) = 1, so design pixel kC + 1; offset
        // - 1 gives lround(-0.5) = -1, so the two halves mirror. The clamp keeps indices inside
        // the design.
        return std::clamp(kC + int(std::lround((screen - offset) / ratio)), 0, kN - 1);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, design.pixel(DesignIndex(x), DesignIndex(y)));
    return image;
}

// One marker per ratio, made when first asked for.
const QImage& ForRatio(std::map<qreal, QImage>& markers, const QImage& design, qreal ratio) {
    auto it = markers.find(ratio);
    // std::map keeps its elements in place on insert, so references returned earlier stay valid.
    // Keys are exact ratio values.
    if (it == markers.end()) it = markers.emplace(ratio, Enlarged(design, ratio)).first;
    return it->second;
}

}  // namespace

int CMeasureMarkers::Offset(qreal ratio) {
    // Never below kOffset, so a ratio under 1 does not shrink the marker's half-width.
    return std::max(kOffset, int(std::lround(kOffset * ratio)));
}

const QImage& CMeasureMarkers::PointMarker(qreal ratio) {
    static const QImage design = MakePointMarker();
    static std::map<qreal, QImage> markers;
    return ForRatio(markers, design, ratio);
}

const QImage& CMeasureMarkers::CornerMarker(qreal ratio) {
    static const QImage design = MakeCornerMarker();
    static std::map<qreal, QImage> markers;
    return ForRatio(markers, design, ratio);
}
