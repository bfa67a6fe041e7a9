/*
 * Shows and picks through a single Stretch. SetSource stores the region and clears m_initialised.
 * InitialiseScale then runs once, at the first paint or mouse event: it reshapes the region to the
 * control and sets the scales. paintEvent records the painter's screen pixels, computes
 * CurrentStretch, lets m_prepare ready the source part, and draws what Render samples. Mouse moves
 * fill the position texts, and a left press stores the pick and posts the message. SetSource must
 * come before the first paint.
 */
#include "CZoomPickerCtrl.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "CMeasureCursors.h"
#include "CPostedEvents.h"
#include "CommandIds.h"
#include "UserInterface.h"

namespace {

// Truncates toward zero, so -2.7 gives -2, not -3.
int Trunc(double v) { return static_cast<int>(v); }

// Takes logical coordinates; the right and bottom edges count as outside.
bool Inside(const QWidget& widget, QPointF logical) {
    return logical.x() >= 0 && logical.y() >= 0 && logical.x() < widget.width() &&
           logical.y() < widget.height();
}

}  // namespace

CZoomPickerCtrl::CZoomPickerCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("1000"));
    setMouseTracking(true);
    setCursor(CMeasureCursors::Cursor(CMeasureCursors::kPick, devicePixelRatioF()));
}

// An empty region is rejected before anything is stored, so the previous source stays.
int CZoomPickerCtrl::SetSource(const QImage* bitmap, int left, int top, int right, int bottom,
                               double factor, int width, int height) {
    if (right - left <= 0 || bottom - top <= 0) {
        ui::MessageId(10073);
        return 0;
    }
    m_bitmap = bitmap;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    m_factor = factor;
    m_bitmapWidth = width;
    m_bitmapHeight = height;
    // The next paint or mouse event refits the new region.
    m_initialised = false;
    return 1;
}

void CZoomPickerCtrl::SetTextStatics(QLabel* xText, QLabel* yText, QLabel* ratioText) {
    m_xText = xText;
    m_yText = yText;
    m_ratioText = ratioText;
}

// Before the first paint, the pixels come from the widget; after it, from the painter.
CScreenPixels CZoomPickerCtrl::Screen() const {
    return m_painted ? m_screen : CScreenPixels::OfWidget(*this);
}

// Example: a control of 199 x 99 screen pixels and region 0..49 in both axes give sx = 200 / 50 =
// 4 and sy = 100 / 50 = 2. Then left becomes -25 and right becomes -25 + 102 = 77, with scaleY = 2
// and scaleX = 200 / 103, about 1.94. The widened region can reach past the bitmap.
void CZoomPickerCtrl::InitialiseScale() {
    if (m_initialised) return;
    m_initialised = true;
    const QSize control = Screen().Extent(size());
    const double cw = control.width(), ch = control.height();
    const int rw = m_right - m_left, rh = m_bottom - m_top;
    // With no source set, the scales stay at 1.0, and the control still counts as initialised.
    if (rw <= 0 || rh <= 0) return;
    const double sx = (cw + 1) / (rw + 1), sy = (ch + 1) / (rh + 1);
    if (sx > sy) {
        // Too narrow for the control: widen the region about its centre.
        m_left -= Trunc((rw + 2) * (sx / sy - 1) / 2);
        m_right = m_left + Trunc((rw + 2) * sx / sy);
        m_scaleY = sy;
        m_scaleX = (cw + 1) / (m_right - m_left + 1);
    } else {
        // Too low: heighten it. The scale is that of the stretched copy below ((new height + 1)
        // rows onto ch + 1), so that the pixels stay square.
        m_top -= Trunc((sy / sx - 1) * rh / 2);
        m_bottom = m_top + Trunc(sy / sx * rh);
        m_scaleX = sx;
        m_scaleY = (ch + 1) / (m_bottom - m_top + 1);
    }
    // The two scales differ slightly after the truncation, so the text shows their mean.
    if (m_ratioText)
        m_ratioText->setText(QString::asprintf("%5.1f : 1", (m_scaleX + m_scaleY) / 2));
}

CZoomPickerCtrl::Stretch CZoomPickerCtrl::CurrentStretch() const {
    const QSize control = Screen().Extent(size());
    const QRect region(m_left, m_top, m_right - m_left + 1, m_bottom - m_top + 1);
    // One pixel wider and higher than the whole screen pixels, matching the image size that
    // paintEvent renders.
    const QRect whole(0, 0, control.width() + 1, control.height() + 1);
    int dstX = whole.x(), dstY = whole.y(), dstW = whole.width(), dstH = whole.height();
    int srcX = region.x(), srcY = region.y(), srcW = region.width(), srcH = region.height();
    // The fitted region may reach past the bitmap on any side: copy only what exists, shifted
    // by whole screen pixels and stretched over what remains.
    if (srcX < 0) {
        // Example: srcX = -25 at scale 1.94 shifts the target by Trunc(48.5) = 48 screen pixels,
        // and the source loses its 25 missing columns.
        const int shift = Trunc(-srcX * m_scaleX);
        dstX = shift;
        dstW -= shift;
        srcW += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        const int shift = Trunc(-srcY * m_scaleY);
        dstY = shift;
        dstH -= shift;
        srcH += srcY;
        srcY = 0;
    }
    // Columns past the bitmap's right edge are cut, and the target shrinks by their screen width.
    if (const int e = srcX + srcW - m_bitmapWidth; e > 0) {
        srcW -= e;
        dstW -= Trunc(e * m_scaleX);
    }
    if (const int e = srcY + srcH - m_bitmapHeight; e > 0) {
        srcH -= e;
        dstH -= Trunc(e * m_scaleY);
    }
    if (!m_bitmap || m_bitmap->isNull() || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return {region, whole, false};
    return {QRect(srcX, srcY, srcW, srcH), QRect(dstX, dstY, dstW, dstH), true};
}

// A linear map per axis. targetLength is at least 1: a drawn stretch has a positive target, and an
// undrawn one uses the whole control plus one.
double CZoomPickerCtrl::DisplayAt(double screen, int sourceStart, int sourceLength, int targetStart,
                                  int targetLength) {
    return sourceStart + (screen - targetStart) * sourceLength / targetLength;
}

QPointF CZoomPickerCtrl::DisplayPosition(const Stretch& stretch, QPointF screen) const {
    const QRect& s = stretch.source;
    const QRect& t = stretch.target;
    return {DisplayAt(screen.x(), s.x(), s.width(), t.x(), t.width()),
            DisplayAt(screen.y(), s.y(), s.height(), t.y(), t.height())};
}

// Columns are computed once and rows once per line. The clamp keeps an index inside the source
// when a centre maps just outside it. OR-ing in 0xFF000000 makes every pixel opaque, as
// Format_RGB32 needs.
QImage CZoomPickerCtrl::Render(const Stretch& stretch, QSize size) const {
    QImage shown(size, QImage::Format_RGB32);
    shown.fill(Qt::white);
    if (!stretch.drawn) return shown;
    const QRect& s = stretch.source;
    // 32-bit pixels are read in place; others from a converted copy of the source alone.
    const bool direct =
        m_bitmap->format() == QImage::Format_RGB32 || m_bitmap->format() == QImage::Format_ARGB32;
    const QImage bitmap =
        direct ? *m_bitmap : m_bitmap->copy(s).convertToFormat(QImage::Format_RGB32);
    // A converted copy holds only the source rectangle, so its indices are shifted by the source's
    // top-left.
    const QPoint origin = direct ? QPoint(0, 0) : s.topLeft();
    const QRect part = stretch.target & shown.rect();
    if (part.isEmpty()) return shown;
    // The display pixel under every screen pixel's centre, by the same arithmetic as a pick.
    std::vector<int> columns(size_t(part.width()));
    for (int x = part.left(); x <= part.right(); ++x) {
        const double d = DisplayPosition(stretch, QPointF(x + 0.5, 0.5)).x();
        columns[size_t(x - part.left())] =
            std::clamp(int(std::floor(d)), s.left(), s.right()) - origin.x();
    }
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const double d = DisplayPosition(stretch, QPointF(0.5, y + 0.5)).y();
        const int row = std::clamp(int(std::floor(d)), s.top(), s.bottom());
        const auto* in = reinterpret_cast<const QRgb*>(bitmap.constScanLine(row - origin.y()));
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y)) + part.left();
        for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]] | 0xFF000000u;
    }
    return shown;
}

void CZoomPickerCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The screen is recorded before InitialiseScale, so that the fit uses the painter's pixels.
    m_screen = CScreenPixels::OfPainter(painter);
    m_painted = true;
    InitialiseScale();
    painter.fillRect(rect(), Qt::white);
    const Stretch stretch = CurrentStretch();
    if (stretch.drawn && m_prepare) m_prepare(stretch.source);
    // One pixel more than the whole screen pixels: the one the control's edge cuts.
    const QImage shown = Render(stretch, m_screen.Extent(size()) + QSize(1, 1));
    // After Apply, the image is placed in screen pixels at the control's origin.
    m_screen.Apply(painter);
    painter.drawImage(QPoint(0, 0), shown);
}

void CZoomPickerCtrl::ClearTexts() {
    if (m_xText) m_xText->clear();
    if (m_yText) m_yText->clear();
}

void CZoomPickerCtrl::mouseMoveEvent(QMouseEvent* event) {
    InitialiseScale();
    const QPointF at = CScreenPixels::PointerPosition(*this, *event);
    if (!Inside(*this, at)) {
        releaseMouse();
        ClearTexts();
        return;
    }
    // Skipped while a scale is zero, since the texts would then have no meaningful position to
    // show.
    if (m_xText && m_yText && m_scaleX != 0 && m_scaleY != 0) {
        const QPointF d = DisplayPosition(CurrentStretch(), Screen().PointerCentre(at));
        m_xText->setText(QString::asprintf("%f", ImagePosition(d.x())));
        m_yText->setText(QString::asprintf("%f", ImagePosition(d.y())));
    }
}

// Example: factor 2 and display position 10.25 give 20.0, the centre of image pixel 20.
double CZoomPickerCtrl::ImagePosition(double display) const {
    // Display pixel k covers image pixels k * factor ... (k + 1) * factor; stored points have
    // whole values at pixel centres.
    return display * m_factor - 0.5;
}

void CZoomPickerCtrl::leaveEvent(QEvent*) { ClearTexts(); }

void CZoomPickerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    InitialiseScale();
    releaseMouse();
    if (m_scaleX == 0 || m_scaleY == 0) return;
    const Stretch stretch = CurrentStretch();
    // The pick uses the centre of the screen pixel that was hit, the same point Render samples.
    const QPoint pixel = Screen().PixelUnder(CScreenPixels::PointerPosition(*this, *event));
    // Beside the copy lies the white margin: no image position.
    if (!stretch.drawn || !stretch.target.contains(pixel)) return;
    const QPointF d = DisplayPosition(stretch, QPointF(pixel) + QPointF(0.5, 0.5));
    m_pickedX = ImagePosition(d.x());
    m_pickedY = ImagePosition(d.y());
    // The pick is stored before the message is posted, so the parent reads the new values.
    PostMessageTo(parentWidget(), msg::WM_APP_POINT_PICKED, 0, 0);
}
