#pragma once
// What a scaled screen shows and how its pointer reaches a widget, for tests that run at the
// device pixel ratio the process was started with (QT_SCALE_FACTOR; the ScaledScreen* tests
// run again at 1.5 and 2, see CMakeLists.txt).
//
// A window is rendered as its backing store holds it, in screen pixels, with every child at its
// own place (at 1.5 a child may start half-way into a screen pixel). A pointer on screen pixel
// P of a window is reported to the window at P / d, as the window system's whole screen pixels
// arrive through the toolkit; the toolkit then finds the widget under it and hands the widget
// the position rounded to whole logical pixels, as it does with the window system's events.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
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

// Sends a mouse event to the window of a widget, for the pointer on screen pixel P of it.
inline void SendToWindow(QWidget& inWindow, QEvent::Type type, QPoint windowPixel,
                         Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWindow* window = inWindow.window()->windowHandle();
    const QPointF at = QPointF(windowPixel) / inWindow.devicePixelRatioF();
    QMouseEvent event(type, at, at, window->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// A left-button click on screen pixel P of the widget's window.
inline void Click(QWidget& inWindow, QPoint windowPixel) {
    SendToWindow(inWindow, QEvent::MouseButtonPress, windowPixel, Qt::LeftButton, Qt::LeftButton);
    SendToWindow(inWindow, QEvent::MouseButtonRelease, windowPixel, Qt::LeftButton, Qt::NoButton);
}

// Whether the toolkit hands a pointer on screen pixel P of the window to the widget: it looks
// for the widget under the position rounded to whole logical pixels.
inline bool Reaches(const QWidget& widget, QPoint windowPixel) {
    const QPointF at = QPointF(windowPixel) / widget.devicePixelRatioF();
    return widget.window()->childAt(at.toPoint()) == &widget;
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
    int elsewhere = 0;       // the toolkit hands the pointer to another widget
    double largestMiss = 0;  // display pixels from a wrong pick to the pixel drawn
    std::string first;       // the first fault, for the failure message
};

// `picked` gives the last picked position in display pixels; `posted` the picks counted.
template <typename Picked, typename Posted>
PickSurvey SurveyPicks(QWidget& picker, const QImage& shown, Picked picked, Posted posted) {
    PickSurvey s;
    for (const QPoint pixel : ScanLines(PixelsOf(picker))) {
        if (!shown.rect().contains(pixel)) continue;
        if (!Reaches(picker, pixel)) {
            ++s.elsewhere;
            continue;
        }
        const QRgb colour = shown.pixel(pixel);
        const std::optional<QPoint> drawn = Decode(colour);
        const int before = posted();
        Click(picker, pixel);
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
