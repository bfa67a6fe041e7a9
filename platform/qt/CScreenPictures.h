#pragma once
// CScreenPictures: pictures drawn in code for display, at the screen's resolution. A picture of
// w x h logical pixels for a device pixel ratio d has ceil(w d) x ceil(h d) pixels and ratio d,
// so that it shows at its logical size without being stretched; the drawing is given in logical
// pixels and is the same at every ratio, only the screen pixels behind it grow.

#include <QIcon>
#include <QPixmap>
#include <functional>
#include <vector>

class QPainter;

class CScreenPictures {
public:
    // Draws in logical pixels on a transparent picture; sets its own render hints.
    using Drawing = std::function<void(QPainter&)>;

    // A transparent picture of the logical size for the ratio; a painter on it draws in logical
    // pixels.
    static QPixmap Blank(QSize logical, qreal ratio);
    static QPixmap Picture(QSize logical, qreal ratio, const Drawing& draw);
    // Ratio 1 and the device pixel ratios of the screens there are.
    static std::vector<qreal> Ratios();
    // An icon with the drawing's picture for each of those ratios.
    static QIcon Icon(QSize logical, const Drawing& draw);
};
