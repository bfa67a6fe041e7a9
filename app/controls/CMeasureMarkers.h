#pragma once
// The markers drawn over measured points, 11 x 11 pixels on a transparent background, drawn
// with their top-left corner at the point's window position minus (5, 5):
// the point marker, a red ring with an upright white cross edged in black (control points and
// measurement points); the corner marker, a diagonal white cross edged in black and red
// (rectangle corners and distance end points).
// For a screen of device pixel ratio d the 11 x 11 design is enlarged to the screen's pixels,
// about its centre pixel, so that a marker keeps one centre pixel: 2 Offset(d) + 1 screen
// pixels a side, drawn with its top-left corner at the point's screen pixel minus Offset(d).

#include <QImage>

class CMeasureMarkers {
public:
    static constexpr int kSize = 11;
    static constexpr int kOffset = 5;  // from the marker's top-left corner to the point

    // From a marker's top-left corner to the point, in screen pixels (kOffset at ratio 1).
    static int Offset(qreal ratio);
    static const QImage& PointMarker(qreal ratio);
    static const QImage& CornerMarker(qreal ratio);
};
