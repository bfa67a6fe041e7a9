#include "CScreenPixels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Logical positions times d carry rounding errors far below this, in screen pixels.
constexpr double kSlack = 1e-6;

// From a device position to the first whole screen pixel at or after it.
double PhaseOf(double deviceOrigin) {
    const double phase = std::ceil(deviceOrigin - kSlack) - deviceOrigin;
    return phase < kSlack ? 0.0 : phase;
}

}  // namespace

CScreenPixels::CScreenPixels(double ratio, QPointF deviceOrigin)
    : m_ratio(ratio > 0 ? ratio : 1.0),
      m_phase(PhaseOf(deviceOrigin.x()), PhaseOf(deviceOrigin.y())) {}

CScreenPixels CScreenPixels::OfPainter(const QPainter& painter) {
    // Widget painters carry no rotation: the device transform is the scale d and the widget's
    // place on the device.
    const QTransform& t = painter.deviceTransform();
    return CScreenPixels(t.m11(), QPointF(t.dx(), t.dy()));
}

CScreenPixels CScreenPixels::OfWidget(const QWidget& widget) {
    const double ratio = widget.devicePixelRatioF();
    return CScreenPixels(ratio, widget.mapTo(widget.window(), QPointF(0, 0)) * ratio);
}

QPointF CScreenPixels::PointerPosition(const QWidget& widget, const QMouseEvent& event) {
    // The scene position is the window's own, unrounded; it stands for the event's position
    // only where the position is its rounding (an event made for the widget alone may carry
    // another scene position).
    const QPointF exact =
        event.scenePosition() - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    const QPointF reported = event.position();
    const bool rounded = std::abs(exact.x() - reported.x()) <= 0.5 + kSlack &&
                         std::abs(exact.y() - reported.y()) <= 0.5 + kSlack;
    return rounded ? exact : reported;
}

QPointF CScreenPixels::FromLogical(QPointF logical) const { return logical * m_ratio - m_phase; }

QPointF CScreenPixels::ToLogical(QPointF screen) const { return (screen + m_phase) / m_ratio; }

QPoint CScreenPixels::PixelUnder(QPointF logical) const {
    const QPointF centre = FromLogical(logical) + QPointF(0.5, 0.5);
    return QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
}

QPointF CScreenPixels::PointerCentre(QPointF logical) const {
    return QPointF(PixelUnder(logical)) + QPointF(0.5, 0.5);
}

QSize CScreenPixels::Extent(QSize logical) const {
    const QPointF far = FromLogical(QPointF(logical.width(), logical.height()));
    return QSize(std::max(0, int(std::floor(far.x() + kSlack))),
                 std::max(0, int(std::floor(far.y() + kSlack))));
}

void CScreenPixels::Apply(QPainter& painter) const {
    // Before the painter's own transform (the widget's place, then the scale d): screen s lands
    // on device (s + phase) / d * d + origin = s + the first whole screen pixel.
    painter.setWorldTransform(
        QTransform::fromScale(1 / m_ratio, 1 / m_ratio) *
            QTransform::fromTranslate(m_phase.x() / m_ratio, m_phase.y() / m_ratio),
        true);
}
