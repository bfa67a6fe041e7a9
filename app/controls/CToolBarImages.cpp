/*
 * Draws every tool-bar pictogram with QPainter in a 32 x 30 logical design space, so one drawing
 * serves every device pixel ratio. Icon first checks HasPicture. Then, for each ratio that
 * CScreenPictures::Ratios returns, it asks Picture for three pixmaps, one per Mode, and each one
 * hands its ColoursFor palette to Draw. Draw switches on the command id and builds its shapes from
 * the helpers Magnifier, Cross, Document and Arrow. ProgramIcon reuses the rectify pictogram on
 * square pixmaps, and RectificationPicture paints the about dialog's scene in fixed colours.
 * HasPicture must list the same ids as Draw's cases, or an icon comes out null or blank.
 */
#include "CToolBarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

#include "CScreenPictures.h"
#include "CommandIds.h"

namespace {

// Icon adds Normal pictures as QIcon::Normal, Hot as QIcon::Active and Disabled as
// QIcon::Disabled.
enum class Mode { Normal, Hot, Disabled };

// Roles: ink for outlines and text, fill for areas, accent for marks such as crosses and arrows,
// paper for the background of pages, lenses and frames.
struct Palette {
    QColor ink, fill, accent, paper;
};

// Normal breaks out of the switch to the final return, so any mode the switch does not name also
// gets the normal colours.
Palette ColoursFor(Mode mode) {
    switch (mode) {
        case Mode::Hot:
            return {QColor(0, 40, 120), QColor(255, 214, 90), QColor(230, 40, 30), Qt::white};
        case Mode::Disabled:
            // All four disabled colours are greys, so a disabled button keeps its shapes but loses
            // its colour.
            return {QColor(150, 150, 150), QColor(215, 215, 215), QColor(170, 170, 170),
                    QColor(235, 235, 235)};
        case Mode::Normal:
            break;
    }
    return {QColor(20, 20, 60), QColor(240, 190, 60), QColor(200, 30, 30), Qt::white};
}

// The lens is a 17 px circle at (4, 3), with the handle running to the lower right. A sign longer
// than one character, such as "1:1", gets an 8 px font so that it fits inside the lens; "+" and
// "-" get 14 px.
void Magnifier(QPainter& p, const Palette& c, const QString& sign) {
    p.setPen(QPen(c.ink, 2));
    p.setBrush(c.paper);
    p.drawEllipse(QRectF(4, 3, 17, 17));
    p.setPen(QPen(c.ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 18), QPointF(27, 26));
    p.setPen(QPen(c.accent, 2));
    QFont font = p.font();
    font.setPixelSize(sign.size() > 1 ? 8 : 14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(4, 3, 17, 17), Qt::AlignCenter, sign);
}

// Draws an upright cross with arms of half-length r, using the painter's current pen, so each
// caller sets the accent pen first.
void Cross(QPainter& p, QPointF at, double r) {
    p.drawLine(at - QPointF(r, 0), at + QPointF(r, 0));
    p.drawLine(at - QPointF(0, r), at + QPointF(0, r));
}

// A page with its top-right corner folded: the polygon cuts the corner from (19, 3) to (25, 9),
// and the polyline draws the fold's inner edges. A bold "P" sits in the lower part of the page.
void Document(QPainter& p, const Palette& c) {
    QPolygonF page({{6, 3}, {19, 3}, {25, 9}, {25, 27}, {6, 27}});
    p.setPen(QPen(c.ink, 1.5));
    p.setBrush(c.paper);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({{19, 3}, {19, 9}, {25, 9}}));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(6, 9, 19, 16), Qt::AlignCenter, QStringLiteral("P"));
}

// d is the unit direction and n its normal. The head's tip lies 2 px past `to`, and its base lies
// 4 px back and 8 px wide. For example, (12, 15) to (17, 15) gives a head at (19, 15), (13, 19)
// and (13, 11). The painter is left with no pen and the accent brush, so callers draw the arrow
// last. from must differ from to.
void Arrow(QPainter& p, const Palette& c, QPointF from, QPointF to) {
    p.setPen(QPen(c.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.setBrush(c.accent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({to + d * 2, to - d * 4 + n * 4, to - d * 4 - n * 4}));
}

// Coordinates are in the 32 x 30 design space. An id with no case draws nothing.
void Draw(QPainter& p, int id, const Palette& c) {
    using namespace cmd;
    switch (id) {
        case ID_FILE_OPEN: {
            p.setPen(QPen(c.ink, 1.5));
            // The back of the folder is drawn darker, and the front flap in plain fill is shifted
            // right, so the folder looks open.
            p.setBrush(c.fill.darker(115));
            p.drawPolygon(QPolygonF({{3, 8}, {11, 8}, {13, 11}, {26, 11}, {26, 25}, {3, 25}}));
            p.setBrush(c.fill);
            p.drawPolygon(QPolygonF({{3, 25}, {8, 14}, {30, 14}, {26, 25}}));
            break;
        }
        case ID_FILE_SAVE_AS: {
            p.setPen(QPen(c.ink, 1.5));
            // The disk body is a lightened ink, the label at the top is paper, and the shutter at
            // the bottom is solid ink.
            p.setBrush(QColor(c.ink).lighter(250));
            p.drawRect(QRectF(5, 3, 22, 24));
            p.setBrush(c.paper);
            p.drawRect(QRectF(9, 3, 14, 9));
            p.setBrush(c.ink);
            p.drawRect(QRectF(10, 18, 12, 9));
            p.setPen(QPen(c.accent, 2));
            p.drawLine(QPointF(11, 7), QPointF(21, 7));
            break;
        }
        case ID_MEASURE_CONTROL_POINTS: {
            p.setPen(QPen(c.ink, 1));
            p.setBrush(c.paper);
            p.drawRect(QRectF(3, 3, 26, 24));
            p.setPen(QPen(c.accent, 2));
            Cross(p, {10, 10}, 4);
            Cross(p, {22, 9}, 4);
            Cross(p, {9, 21}, 4);
            Cross(p, {22, 21}, 4);
            break;
        }
        case ID_MEASURE_RECTANGLE: {
            p.setPen(QPen(c.ink, 2));
            p.setBrush(c.fill);
            // The rectangle is drawn as a slanted quadrilateral, with a dot of radius 2.5 on each
            // corner.
            p.drawPolygon(QPolygonF({{5, 8}, {27, 5}, {25, 25}, {7, 23}}));
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            for (QPointF corner : {QPointF(5, 8), QPointF(27, 5), QPointF(25, 25), QPointF(7, 23)})
                p.drawEllipse(corner, 2.5, 2.5);
            break;
        }
        case ID_ZOOM_IN:
            Magnifier(p, c, QStringLiteral("+"));
            break;
        case ID_ZOOM_OUT:
            Magnifier(p, c, QStringLiteral("-"));
            break;
        case ID_ZOOM_100:
            Magnifier(p, c, QStringLiteral("1:1"));
            break;
        case ID_LOAD_PARAMETERS:
            Document(p, c);
            // For loading, the arrow points into the page from the top right; for saving, it
            // points out of the page to the lower right.
            Arrow(p, c, {30, 4}, {21, 13});
            break;
        case ID_SAVE_PARAMETERS:
            Document(p, c);
            Arrow(p, c, {19, 18}, {29, 27});
            break;
        case ID_RECTIFY: {
            p.setPen(QPen(c.ink, 1.5));
            p.setBrush(c.fill);
            // A trapezium on the left and an upright rectangle on the right, joined by an arrow.
            p.drawPolygon(QPolygonF({{2, 9}, {12, 5}, {12, 25}, {2, 21}}));
            p.drawRect(QRectF(19, 6, 11, 18));
            Arrow(p, c, {12, 15}, {17, 15});
            break;
        }
        case ID_MIRROR_VERTICAL: {
            // A dashed horizontal axis at y 15, with two triangles mirrored across it.
            p.setPen(QPen(c.ink, 1, Qt::DashLine));
            p.drawLine(QPointF(2, 15), QPointF(30, 15));
            p.setPen(QPen(c.ink, 1.5));
            p.setBrush(c.fill);
            p.drawPolygon(QPolygonF({{8, 12}, {24, 12}, {8, 3}}));
            p.setBrush(c.accent);
            p.drawPolygon(QPolygonF({{8, 18}, {24, 18}, {8, 27}}));
            break;
        }
        case ID_MIRROR_HORIZONTAL: {
            // A dashed vertical axis at x 16, with two triangles mirrored across it.
            p.setPen(QPen(c.ink, 1, Qt::DashLine));
            p.drawLine(QPointF(16, 2), QPointF(16, 28));
            p.setPen(QPen(c.ink, 1.5));
            p.setBrush(c.fill);
            p.drawPolygon(QPolygonF({{13, 6}, {13, 24}, {3, 24}}));
            p.setBrush(c.accent);
            p.drawPolygon(QPolygonF({{19, 6}, {19, 24}, {29, 24}}));
            break;
        }
        case ID_TOOL_DISTANCE: {
            p.setPen(QPen(c.ink, 2));
            p.drawLine(QPointF(5, 24), QPointF(27, 6));
            p.setPen(QPen(c.accent, 2));
            Cross(p, {5, 24}, 3.5);
            Cross(p, {27, 6}, 3.5);
            break;
        }
        case ID_TOOL_POINTS: {
            p.setPen(QPen(c.accent, 2));
            Cross(p, {8, 8}, 4);
            Cross(p, {23, 12}, 4);
            Cross(p, {12, 22}, 4);
            break;
        }
        case ID_TOOL_AREA: {
            QPolygonF area({{5, 10}, {18, 4}, {28, 14}, {21, 26}, {7, 23}});
            p.setPen(QPen(c.ink, 1.5));
            p.setBrush(c.fill);
            p.drawPolygon(area);
            p.setPen(QPen(c.accent, 2));
            // A small cross on every vertex of the polygon.
            for (QPointF corner : area) Cross(p, corner, 2.5);
            break;
        }
        case ID_FINISH_MEASURE: {
            QFont font = p.font();
            font.setPixelSize(20);
            font.setBold(true);
            p.setFont(font);
            p.setPen(c.ink);
            // A large bold character on the left, with a check mark drawn over its lower right.
            p.drawText(QRectF(1, 1, 20, 26), Qt::AlignCenter, QString(QChar(0x03A3)));
            p.setPen(QPen(c.accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{17, 19}, {21, 24}, {29, 12}}));
            break;
        }
        case ID_TOOL_CROP: {
            p.setPen(QPen(c.ink, 1));
            p.setBrush(c.paper);
            p.drawRect(QRectF(3, 3, 26, 24));
            // The dashed inner rectangle is the crop frame inside the picture.
            p.setPen(QPen(c.accent, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(8, 8, 16, 14));
            break;
        }
        case ID_CROP: {
            // Two interlocking L-shaped bars. Square caps and miter joins keep their corners
            // sharp, and the filled square sits between them.
            p.setPen(QPen(c.ink, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawPolyline(QPolygonF({{8, 2}, {8, 22}, {28, 22}}));
            p.drawPolyline(QPolygonF({{2, 8}, {22, 8}, {22, 28}}));
            p.setPen(Qt::NoPen);
            p.setBrush(c.fill);
            p.drawRect(QRectF(10, 10, 11, 11));
            break;
        }
        case ID_APP_ABOUT: {
            p.setPen(QPen(c.ink, 1.5));
            p.setBrush(c.fill);
            p.drawEllipse(QRectF(4, 2, 25, 25));
            QFont font = p.font();
            font.setPixelSize(18);
            font.setBold(true);
            p.setFont(font);
            p.setPen(c.ink);
            p.drawText(QRectF(4, 2, 25, 25), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        default:
            break;
    }
}

// Antialiasing is set on every picture; the size passed is the logical 32 x 30, and the ratio
// decides the pixels.
QPixmap Picture(int id, Mode mode, qreal ratio) {
    return CScreenPictures::Picture(QSize(CToolBarImages::kWidth, CToolBarImages::kHeight), ratio,
                                    [&](QPainter& p) {
                                        p.setRenderHint(QPainter::Antialiasing);
                                        Draw(p, id, ColoursFor(mode));
                                    });
}

// Lists exactly the ids that Draw has cases for.
bool HasPicture(int id) {
    using namespace cmd;
    switch (id) {
        case ID_FILE_OPEN:
        case ID_FILE_SAVE_AS:
        case ID_MEASURE_CONTROL_POINTS:
        case ID_MEASURE_RECTANGLE:
        case ID_ZOOM_IN:
        case ID_ZOOM_OUT:
        case ID_ZOOM_100:
        case ID_LOAD_PARAMETERS:
        case ID_SAVE_PARAMETERS:
        case ID_RECTIFY:
        case ID_MIRROR_VERTICAL:
        case ID_MIRROR_HORIZONTAL:
        case ID_TOOL_DISTANCE:
        case ID_TOOL_POINTS:
        case ID_TOOL_AREA:
        case ID_FINISH_MEASURE:
        case ID_TOOL_CROP:
        case ID_CROP:
        case ID_APP_ABOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

// An id without a picture gives a null icon.
QIcon CToolBarImages::Icon(int id) {
    if (!HasPicture(id)) return QIcon();
    QIcon icon;
    for (const qreal ratio : CScreenPictures::Ratios()) {
        icon.addPixmap(Picture(id, Mode::Normal, ratio), QIcon::Normal);
        icon.addPixmap(Picture(id, Mode::Hot, ratio), QIcon::Active);
        icon.addPixmap(Picture(id, Mode::Disabled, ratio), QIcon::Disabled);
    }
    return icon;
}

// Paints the rectify pictogram at 16, 32, 48 and 64 pixels on a transparent background. The scale
// by size / 32 fits the 32-wide design to the square. The translate, applied after the scale,
// moves the design down one design unit, centring its 30 rows in 32: at size 16 that is half a
// pixel.
QIcon CToolBarImages::ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.translate(0, 1);
        Draw(p, cmd::ID_RECTIFY, ColoursFor(Mode::Normal));
        // Painting ends before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Every coordinate is a fraction of width or height, so the scene scales with the requested size.
// Only the arrowhead's 6 px half-height is fixed.
QPixmap CToolBarImages::RectificationPicture(int width, int height, qreal ratio) {
    QPixmap pixmap = CScreenPictures::Blank(QSize(width, height), ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    // The photograph: a facade seen at a slant, with its window grid.
    const QPolygonF slanted(
        {{0.02 * w, 0.25 * h}, {0.40 * w, 0.05 * h}, {0.40 * w, 0.95 * h}, {0.02 * w, 0.75 * h}});
    const QRectF rectified(0.60 * w, 0.10 * h, 0.38 * w, 0.80 * h);
    p.setPen(QPen(QColor(20, 20, 60), 1.5));
    p.setBrush(QColor(240, 200, 120));
    p.drawPolygon(slanted);
    p.drawRect(rectified);
    p.setPen(QPen(QColor(20, 20, 60), 1));
    // t is 0.25, 0.5 and 0.75: three lines each way, dividing each shape into a 4 x 4 grid.
    for (int i = 1; i < 4; ++i) {
        const double t = i / 4.0;
        // Lines of the grid in the slanted view join the corresponding edge points.
        p.drawLine(slanted[0] + (slanted[1] - slanted[0]) * t,
                   slanted[3] + (slanted[2] - slanted[3]) * t);
        p.drawLine(slanted[0] + (slanted[3] - slanted[0]) * t,
                   slanted[1] + (slanted[2] - slanted[1]) * t);
        p.drawLine(QPointF(rectified.left() + rectified.width() * t, rectified.top()),
                   QPointF(rectified.left() + rectified.width() * t, rectified.bottom()));
        p.drawLine(QPointF(rectified.left(), rectified.top() + rectified.height() * t),
                   QPointF(rectified.right(), rectified.top() + rectified.height() * t));
    }
    // The shaft runs from 0.44 w to 0.55 w. The head's tip is at 0.57 w and its base at 0.53 w, so
    // the head overlaps the end of the shaft.
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.44 * w, 0.5 * h), QPointF(0.55 * w, 0.5 * h));
    p.setBrush(QColor(200, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawPolygon(
        QPolygonF({{0.57 * w, 0.5 * h}, {0.53 * w, 0.5 * h - 6}, {0.53 * w, 0.5 * h + 6}}));
    return pixmap;
}
