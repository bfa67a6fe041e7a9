#pragma once
// CScreenPixels: the screen pixels under a widget on a display scaled by a device pixel ratio
// d (1, 1.5, 2, ...). Qt lays widgets out in logical pixels and puts a widget at its logical
// position times d, which need not be a whole screen pixel: a widget at x = 301 in its window
// starts at screen pixel 451.5 when d is 1.5. Screen coordinates here count screen pixels from
// the first one that lies wholly in the widget, x to the right, y downwards:
//   screen = logical * d - phase,  0 <= phase < 1 per axis.
// The window system reports the pointer at the corner of the screen pixel under it (logical
// position = that corner / d); the centre of that pixel is the pointer's exact position. Qt
// Widgets hands a widget's mouse event its position rounded to whole logical pixels, which
// loses the screen pixel at d = 1.5 or 2; the event's scene position (in its window) keeps it.

#include <QPointF>
#include <QSize>

class QMouseEvent;
class QPainter;
class QWidget;

class CScreenPixels {
public:
    CScreenPixels() = default;  // one screen pixel a logical pixel, no phase

    // As a paint maps the widget: from the painter's device transform, taken before the
    // painter's own transform is changed. Exact for what that paint draws.
    static CScreenPixels OfPainter(const QPainter& painter);
    // As the widget's window places it; for use before the widget has been painted.
    static CScreenPixels OfWidget(const QWidget& widget);

    // A mouse event's logical position in the widget, as exact as the window system gave it.
    static QPointF PointerPosition(const QWidget& widget, const QMouseEvent& event);

    double Ratio() const { return m_ratio; }
    QPointF Phase() const { return m_phase; }

    QPointF FromLogical(QPointF logical) const;
    QPointF ToLogical(QPointF screen) const;
    // The screen pixel under a pointer reported at a logical position, and that pixel's centre.
    QPoint PixelUnder(QPointF logical) const;
    QPointF PointerCentre(QPointF logical) const;
    // The whole screen pixels that lie in a widget of this logical size.
    QSize Extent(QSize logical) const;
    // Lets the painter that OfPainter read draw in screen coordinates: painter unit = one
    // screen pixel, origin at the first whole screen pixel. Once, before any other change to
    // the painter's transform.
    void Apply(QPainter& painter) const;

    bool operator==(const CScreenPixels& other) const {
        return m_ratio == other.m_ratio && m_phase == other.m_phase;
    }
    bool operator!=(const CScreenPixels& other) const { return !(*this == other); }

private:
    CScreenPixels(double ratio, QPointF deviceOrigin);

    double m_ratio = 1.0;
    QPointF m_phase;
};
