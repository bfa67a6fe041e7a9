#pragma once
// What a scaled screen shows and where its pointer is reported, for tests that run at the
// device pixel ratio the process was started with (QT_SCALE_FACTOR; the ScaledScreen* tests
// run again at 1.5 and 2, see CMakeLists.txt).
//
// A window is rendered as its backing store holds it, in screen pixels, with every child at its
// own place (at 1.5 a child may start half-way into a screen pixel). A pointer on screen pixel
// P of the window is reported to a widget at P / d minus the widget's logical place in the
// window, as the window system's whole screen pixels arrive through the toolkit.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CPostedEvents.h"
#include "CommandIds.h"

namespace screenpixels {

// What the screen shows of a top-level window, one QImage pixel a screen pixel.
inline QImage Shown(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QPointF Place(const QWidget& widget) {
    return QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
}

// The logical position a pointer on screen pixel P of the widget's window is reported at.
inline QPointF Reported(const QWidget& widget, QPoint windowPixel) {
    return QPointF(windowPixel) / widget.devicePixelRatioF() - Place(widget);
}

inline bool Inside(const QWidget& widget, QPointF logical) {
    return logical.x() >= 0 && logical.y() >= 0 && logical.x() < widget.width() &&
           logical.y() < widget.height();
}

// The window's screen pixels that lie at least partly in the widget.
inline QRect PixelsOf(const QWidget& widget) {
    const double d = widget.devicePixelRatioF();
    const QPointF a = Place(widget) * d;
    const QPointF b = (Place(widget) + QPointF(widget.width(), widget.height())) * d;
    return QRect(QPoint(int(std::floor(a.x())), int(std::floor(a.y()))),
                 QPoint(int(std::ceil(b.x())) - 1, int(std::ceil(b.y())) - 1));
}

// Screen pixels along lines through a rectangle: whole rows and whole columns at its edges,
// near a quarter, in the middle and near three quarters. The axes are drawn and picked apart,
// so these meet every column and every row.
inline std::vector<QPoint> ScanLines(const QRect& r) {
    std::vector<QPoint> pixels;
    for (const double f : {0.0, 0.23, 0.5, 0.77, 1.0}) {
        const int y = r.top() + int(f * (r.height() - 1));
        for (int x = r.left(); x <= r.right(); ++x) pixels.emplace_back(x, y);
        const int x = r.left() + int(f * (r.width() - 1));
        for (int yy = r.top(); yy <= r.bottom(); ++yy) pixels.emplace_back(x, yy);
    }
    return pixels;
}

// A colour per pixel of a picture up to 2048 pixels a side, told apart from white and grey:
// the low bits of x and y in red and green, their high bits and a tag in blue.
inline QRgb Code(int x, int y) { return qRgb(x & 255, y & 255, 0x40 | (x >> 8) << 3 | (y >> 8)); }
inline std::optional<QPoint> Decode(QRgb c) {
    if ((qBlue(c) & 0xC0) != 0x40) return std::nullopt;
    return QPoint(qRed(c) | (qBlue(c) >> 3 & 7) << 8, qGreen(c) | (qBlue(c) & 7) << 8);
}

// Sends a left-button press to a widget at a logical position.
inline void Press(QWidget& widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// Counts and swallows the picks posted to the object it watches.
class PickCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != CPostedMessageEvent::TypeId() ||
            static_cast<CPostedMessageEvent*>(event)->Message() != msg::WM_APP_POINT_PICKED)
            return false;
        ++picks;
        return true;
    }
    int picks = 0;
};

// Presses across a magnifier as the screen shows it and sorts what came of each press. Drawn is
// what the screen pixel shows: a display pixel of the coded picture, or white.
struct PickSurvey {
    int presses = 0;
    int inPixel = 0;         // a pick inside the display pixel drawn there
    int wrongPixel = 0;      // a pick outside it
    int refused = 0;         // no pick on a drawn pixel
    int marginPicked = 0;    // a pick on white
    int otherColour = 0;     // the screen pixel shows neither (the edge of the widget)
    double largestMiss = 0;  // display pixels from a wrong pick to the pixel drawn
    std::string first;       // the first fault, for the failure message
};

// `picked` gives the last picked position in display pixels; `posted` the picks counted.
template <typename Picked, typename Posted>
PickSurvey SurveyPicks(QWidget& picker, const QImage& shown, Picked picked, Posted posted) {
    PickSurvey s;
    for (const QPoint pixel : ScanLines(PixelsOf(picker))) {
        const QPointF at = Reported(picker, pixel);
        if (!Inside(picker, at) || !shown.rect().contains(pixel)) continue;
        const QRgb colour = shown.pixel(pixel);
        const std::optional<QPoint> drawn = Decode(colour);
        const int before = posted();
        Press(picker, at);
        const bool didPick = posted() > before;
        ++s.presses;
        const auto fault = [&](const char* what) {
            if (s.first.empty())
                s.first = std::string(what) + " at screen pixel (" + std::to_string(pixel.x()) +
                          ", " + std::to_string(pixel.y()) + ")";
        };
        if (!drawn) {
            if (colour != qRgb(255, 255, 255)) {
                ++s.otherColour;
            } else if (didPick) {
                ++s.marginPicked;
                fault("a pick on the margin");
            }
            continue;
        }
        if (!didPick) {
            ++s.refused;
            fault("a drawn pixel refused");
            continue;
        }
        const QPointF p = picked();
        const double missX = std::max({0.0, drawn->x() - p.x(), p.x() - (drawn->x() + 1)});
        const double missY = std::max({0.0, drawn->y() - p.y(), p.y() - (drawn->y() + 1)});
        if (std::floor(p.x()) == drawn->x() && std::floor(p.y()) == drawn->y()) {
            ++s.inPixel;
        } else {
            ++s.wrongPixel;
            s.largestMiss = std::max({s.largestMiss, missX, missY});
            fault("a pick beside the pixel drawn");
        }
    }
    return s;
}

}  // namespace screenpixels
