// The measuring tools of the view: the left-button handling and drag states, the rubber band,
// the pick of a point in the magnifier, the crop region, the cursor of the current mode and
// tool, the overlays drawn over the image, and the commands that choose mode and tool.
//
// Source documents measure control points (mode 1) or rectangle corners (mode 0); target
// documents crop (tool 1) or measure distances (2), points (3) and polygons (4).
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CMainFrame.h"
#include "CPostedEvents.h"
#include "CTesseloApp.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "UserInterface.h"
#include "controls/CMeasureCursors.h"
#include "controls/CMeasureMarkers.h"
#include "controls/CZoomPickerCtrl.h"
#include "dialogs/CPunktAuswaehlenDlg.h"

namespace {

// Truncation is toward zero, so (3.7, -1.2) becomes (3, -1): a point just left of or above the
// origin lands on 0, not on -1.
QPoint Truncated(QPointF p) { return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y())); }

// The rectangle spanned by two points, normalised; its width and height are the distances
// between them, so a rectangle spanned by one point twice is empty.
QRect Spanned(QPoint a, QPoint b) {
    // Example: a = (5, 8) and b = (2, 10) give x 2, y 8, width 3, height 2. Two points on one
    // column give width 0, which PickPointInRegion refuses.
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                 std::abs(a.y() - b.y()));
}

// The marker's top-left corner for a point's window position, whole screen pixels.
QPoint MarkerCorner(QPointF p, qreal ratio) {
    // The marker image's corner is moved up and left by the same ratio-dependent offset on both
    // axes, from the truncated position.
    const int offset = CMeasureMarkers::Offset(ratio);
    return Truncated(p) - QPoint(offset, offset);
}

void Invert(QPainter& painter, const QRect& rect) {
    // RasterOp_NotDestination inverts the pixels under the rectangle whatever the fill colour, so
    // black only serves as a fill. Save and restore keep that composition mode from reaching later
    // drawing.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(rect, Qt::black);
    painter.restore();
}

// A name beside its marker (screen pixels), black on a white box, in the widget's font: drawn
// in logical pixels, which the toolkit scales like every other text.
void DrawName(QPainter& painter, const CScreenPixels& screen, QPoint marker, const QString& name) {
    painter.save();
    // With the identity world transform, the text goes in the painter's base coordinates, so the
    // marker's screen position must first be taken to logical pixels. The box then sits 10 to the
    // right of and 15 above it, one pixel wider on each side than the text.
    painter.setWorldTransform(QTransform());
    const QPointF at = screen.ToLogical(QPointF(marker)) + QPointF(10, -15);
    QRect box = painter.fontMetrics().boundingRect(name).adjusted(-1, 0, 1, 0);
    box.moveTopLeft(QPoint(qRound(at.x()), qRound(at.y())));
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, name);
    painter.restore();
}

// A pen as wide as a logical pixel, in whole screen pixels.
QPen ScreenPen(QPen pen, qreal ratio) {
    // Example: ratio 1.5 rounds to 2, ratio 1.25 to 1, and a ratio under 0.5 rounds to 0, which
    // the floor of 1 keeps visible.
    pen.setWidth(std::max(1, int(std::lround(ratio))));
    return pen;
}

}  // namespace

void CTesseloView::MakeCursors(qreal ratio) {
    m_pointsCursor = CMeasureCursors::Cursor(CMeasureCursors::kControlPoints, ratio);
    m_cornersCursor = CMeasureCursors::Cursor(CMeasureCursors::kRectangle, ratio);
    m_cropCursor = CMeasureCursors::Cursor(CMeasureCursors::kCrop, ratio);
    m_measureCursor = CMeasureCursors::Cursor(CMeasureCursors::kMeasure, ratio);
    // The mode cursor is set again at once, so the new cursors show without waiting for a mouse
    // move.
    SetModeCursor();
}

void CTesseloView::InitToolCommands() {
    MakeCursors(viewport()->devicePixelRatioF());

    const struct {
        int id;
        int mode;
    } modes[] = {{cmd::ID_MEASURE_CONTROL_POINTS, 1}, {cmd::ID_MEASURE_RECTANGLE, 0}};
    for (const auto& m : modes) {
        OnCommand(m.id, [this, mode = m.mode] {
            if (!m_document) return;
            m_document->m_measureMode = mode;
            viewport()->update();
            // The main frame gets a workflow step message with -1 after every mode change, only
            // when an application and its main frame exist.
            if (CTesseloApp* app = CTesseloApp::Instance(); app && app->MainFrame())
                PostMessageTo(app->MainFrame(), msg::WM_APP_WORKFLOW_STEP, -1, 0);
        });
        OnUpdateCommand(m.id, [this, mode = m.mode](CCmdUI& state) {
            // Mode commands are enabled only for source documents and checked only when the
            // document's mode matches the entry.
            const bool source = m_document && m_document->m_isSource;
            state.Enable(source);
            state.SetCheck(source && m_document->m_measureMode == mode);
        });
    }
    const struct {
        int id;
        int tool;
    } tools[] = {{cmd::ID_TOOL_CROP, 1},
                 {cmd::ID_TOOL_DISTANCE, 2},
                 {cmd::ID_TOOL_POINTS, 3},
                 {cmd::ID_TOOL_AREA, 4}};
    for (const auto& t : tools) {
        OnCommand(t.id, [this, tool = t.tool] {
            // On source documents, or without a document, a tool command changes nothing.
            if (!m_document || m_document->m_isSource) return;
            m_tool = tool;
            viewport()->update();
        });
        OnUpdateCommand(t.id, [this, tool = t.tool](CCmdUI& state) {
            const bool target = m_document && !m_document->m_isSource;
            state.Enable(target);
            state.SetCheck(target && m_tool == tool);
        });
    }
}

const QCursor& CTesseloView::ModeCursor() const {
    // Any mode other than 1, and a missing document, give the corners cursor.
    return m_document && m_document->m_measureMode == 1 ? m_pointsCursor : m_cornersCursor;
}

void CTesseloView::SetModeCursor() {
    if (!m_document) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else if (m_document->m_isSource) {
        // On a source document the mode cursor shows only while ready; idle and dragging show the
        // arrow here.
        if (m_dragState == kDragReady)
            viewport()->setCursor(ModeCursor());
        else
            viewport()->setCursor(Qt::ArrowCursor);
    } else if (m_tool == 1) {
        viewport()->setCursor(m_cropCursor);
    } else if (m_tool >= 2 && m_tool <= 4) {
        viewport()->setCursor(m_measureCursor);
    } else {
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

void CTesseloView::OnLButtonDown(const QPoint& client) {
    if (!m_document) return;
    // A target document starts a drag on every press, whatever the drag state; a source document
    // starts one only from ready, so presses while idle are ignored.
    if (!m_document->m_isSource) {
        BeginToolDrag(client);
    } else if (m_dragState == kDragReady) {
        // The start is kept in scrolled coordinates so that it stays on the same image spot while
        // the view scrolls during the drag; each move converts it back to client coordinates for
        // the rubber band.
        m_dragStart = Truncated(ClientToScrolled(QPointF(client)));
        m_dragState = kDragDragging;
    }
}

void CTesseloView::OnMouseMove(const QPoint& client, Qt::MouseButtons buttons) {
    if (!m_document) return;
    if (!m_document->m_isSource) {
        ToolMouseMove(client, buttons);
        return;
    }
    if (m_dragState == kDragIdle) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_dragState == kDragDragging) {
        // If the left button is no longer down, the release was missed, so the drag falls back to
        // ready; the stale band is then not drawn, since only a running drag draws it.
        if (buttons & Qt::LeftButton)
            m_rubberBand = Spanned(Truncated(ScrolledToClient(QPointF(m_dragStart))), client);
        else
            m_dragState = kDragReady;
        viewport()->update();
    }
    if (m_dragState == kDragReady || m_dragState == kDragDragging)
        viewport()->setCursor(ModeCursor());
}

void CTesseloView::OnLButtonUp(const QPoint& client) {
    if (!m_document) return;
    if (!m_document->m_isSource) {
        EndToolDrag(client);
    } else if (m_dragState == kDragDragging) {
        // The drag state after a pick is left to PickPointInRegion.
        PickPointInRegion(Spanned(m_dragStart, Truncated(ClientToScrolled(QPointF(client)))));
    } else if (m_dragState != kDragReady) {
        viewport()->setCursor(Qt::ArrowCursor);
        m_dragState = kDragIdle;
    }
}

void CTesseloView::BeginToolDrag(const QPoint& client) {
    m_dragStart = Truncated(ClientToScrolled(QPointF(client)));
    m_dragState = kDragDragging;
}

void CTesseloView::ToolMouseMove(const QPoint& client, Qt::MouseButtons buttons) {
    SetModeCursor();
    if (m_dragState == kDragDragging) {
        if (buttons & Qt::LeftButton)
            m_rubberBand = Spanned(Truncated(ScrolledToClient(QPointF(m_dragStart))), client);
        else
            m_dragState = kDragReady;
    }
    viewport()->update();
}

void CTesseloView::EndToolDrag(const QPoint& client) {
    // A release without a running drag, or without a document, leaves state and overlays as they
    // are.
    if (m_dragState != kDragDragging || !m_document) return;
    CTesseloDoc* doc = m_document;
    if (m_tool == 1) {
        const QRect band = Spanned(Truncated(ScrolledToClient(QPointF(m_dragStart))), client);
        const QPointF a = ClientToImage(QPointF(band.x(), band.y()));
        const QPointF b = ClientToImage(QPointF(band.x() + band.width(), band.y() + band.height()));
        const QSize size = doc->GetImageSize();
        // The band's corners are clamped to the image. Example: on a 400 x 300 image, corners at
        // (-20, 50) and (150, 350) give the crop (0, 50) to (150, 300). A band wholly outside the
        // image clamps to zero width or height and clears the crop.
        const double x0 = std::clamp(a.x(), 0.0, double(size.width()));
        const double y0 = std::clamp(a.y(), 0.0, double(size.height()));
        const double x1 = std::clamp(b.x(), 0.0, double(size.width()));
        const double y1 = std::clamp(b.y(), 0.0, double(size.height()));
        if (x1 - x0 > 0 && y1 - y0 > 0) {
            doc->m_cropX0 = x0;
            doc->m_cropY0 = y0;
            doc->m_cropX1 = x1;
            doc->m_cropY1 = y1;
            doc->m_cropValid = 1;
        } else {
            doc->m_cropValid = 0;
        }
    } else if (m_tool >= 2 && m_tool <= 4) {
        PickPointInRegion(Spanned(m_dragStart, Truncated(ClientToScrolled(QPointF(client)))));
        // The distance is shown only once both of its points are set (state 2).
        if (m_tool == 2 && doc->m_distanceState == 2) doc->ShowDistance();
    }
    // Every tool drag ends ready, whatever the dialog returned.
    m_dragState = kDragReady;
    viewport()->update();
}

int CTesseloView::PickPointInRegion(const QRect& scrolled) {
    // A zero width or height shows message 10073 and returns 0 without opening the dialog or
    // changing the drag state.
    if (scrolled.width() == 0 || scrolled.height() == 0) {
        ui::MessageId(10073);
        return 0;
    }
    // Both corners are taken to display pixels and truncated, so the magnifier's region is in the
    // bitmap's own pixels.
    const QPoint a = Truncated(ScrolledToDisplay(QPointF(scrolled.x(), scrolled.y())));
    const QPoint b = Truncated(ScrolledToDisplay(
        QPointF(scrolled.x() + scrolled.width(), scrolled.y() + scrolled.height())));
    CPunktAuswaehlenDlg dialog(this);
    // The magnifier fits the region to its shape when it first paints; only the part it then
    // shows is drawn.
    dialog.Picker()->SetPrepare([this](const QRect& part) { DrawDisplayPart(part); });
    if (!dialog.Picker()->SetSource(&m_display, a.x(), a.y(), b.x(), b.y(), m_reduction,
                                    m_displaySize.width(), m_displaySize.height()))
        return 0;
    // "Neuen Bereich wählen" keeps the drag state, so that the next drag starts at once.
    if (dialog.DoModal() != QDialog::Accepted) {
        viewport()->setCursor(ModeCursor());
        m_dragState = kDragReady;
    }
    viewport()->update();
    return 1;
}

void CTesseloView::DrawMeasurements(QPainter& painter) {
    if (!m_document) return;
    // Save and restore keep the overlays' pens and brushes from reaching later painting.
    painter.save();
    if (m_document->m_isSource)
        DrawSourceOverlays(painter);
    else
        DrawTargetOverlays(painter);
    painter.restore();
}

void CTesseloView::DrawSourceOverlays(QPainter& painter) {
    const CTesseloDoc& doc = *m_document;
    const CScreenPixels screen = Screen();
    const qreal ratio = screen.Ratio();
    if (doc.m_measureMode == 1) {
        const CControlPointList& points = doc.m_points;
        for (int i = 0; i < points.Size(); ++i) {
            // Adding 0.5 puts the marker on the pixel's centre: image pixel (10, 20) is drawn at
            // the client point of (10.5, 20.5).
            const QPoint corner = MarkerCorner(
                ImageToClient(QPointF(points.x[size_t(i)] + 0.5, points.y[size_t(i)] + 0.5)),
                ratio);
            painter.drawImage(corner, CMeasureMarkers::PointMarker(ratio));
            DrawName(painter, screen, corner, points.names[i]);
        }
    } else if (doc.m_corners.Size() > 0) {
        const CCornerList& corners = doc.m_corners;
        QPolygon ring;
        for (int i = 0; i < corners.Size(); ++i)
            ring << Truncated(
                ImageToClient(QPointF(corners.x[size_t(i)] + 0.5, corners.y[size_t(i)] + 0.5)));
        painter.setPen(ScreenPen(m_dashPen, ratio));
        painter.setBrush(Qt::NoBrush);
        // Four corners make a closed outline; fewer are drawn as an open line so far.
        if (ring.size() == 4)
            painter.drawPolygon(ring);
        else
            painter.drawPolyline(ring);
        for (const QPoint& p : ring)
            painter.drawImage(MarkerCorner(p, ratio), CMeasureMarkers::CornerMarker(ratio));
    }
    // The band is inverted last, over the markers, and only while a drag runs.
    if (m_dragState == kDragDragging) Invert(painter, m_rubberBand);
}

void CTesseloView::DrawTargetOverlays(QPainter& painter) {
    const CTesseloDoc& doc = *m_document;
    const CScreenPixels screen = Screen();
    const qreal ratio = screen.Ratio();
    painter.setPen(ScreenPen(m_dashPen, ratio));
    painter.setBrush(Qt::NoBrush);
    if (m_dragState == kDragDragging) {
        if (m_tool == 1) {
            // A stroked rectangle covers its size plus the pen width, so shrinking it by one keeps
            // a one-pixel outline inside the band; an empty band is skipped.
            if (!m_rubberBand.isEmpty()) painter.drawRect(m_rubberBand.adjusted(0, 0, -1, -1));
        } else {
            Invert(painter, m_rubberBand);
        }
    }
    if (m_tool == 1) {
        if (doc.m_cropValid) {
            const QPoint a = Truncated(ImageToClient(QPointF(doc.m_cropX0, doc.m_cropY0)));
            const QPoint b = Truncated(ImageToClient(QPointF(doc.m_cropX1, doc.m_cropY1)));
            // QRect(a, b - (1, 1)) spans b - a exactly: a = (10, 10) and b = (60, 40) give 50 x
            // 30, so the crop is outlined like the rubber band.
            painter.drawRect(QRect(a, b - QPoint(1, 1)));
        }
        return;
    }
    if (m_tool == 2) {
        const QPoint first =
            Truncated(ImageToClient(QPointF(doc.m_distX1 + 0.5, doc.m_distY1 + 0.5)));
        const QPoint second =
            Truncated(ImageToClient(QPointF(doc.m_distX2 + 0.5, doc.m_distY2 + 0.5)));
        // The line is drawn before the markers so that they lie on top of it. State 1 shows only
        // the first marker; state 2 shows both.
        if (doc.m_distanceState == 2) painter.drawLine(first, second);
        if (doc.m_distanceState >= 1)
            painter.drawImage(MarkerCorner(first, ratio), CMeasureMarkers::CornerMarker(ratio));
        if (doc.m_distanceState == 2)
            painter.drawImage(MarkerCorner(second, ratio), CMeasureMarkers::CornerMarker(ratio));
        return;
    }
    if (m_tool != 3 && m_tool != 4) return;
    const CMeasurePointList& points = doc.m_measurePoints;
    QPolygon ring;
    for (int i = 0; i < points.Size(); ++i)
        ring << Truncated(
            ImageToClient(QPointF(points.x[size_t(i)] + 0.5, points.y[size_t(i)] + 0.5)));
    // The area tool draws the open path through the points and closes it with a dotted segment
    // from the last to the first once there are three; the points tool shows only markers and
    // names.
    if (m_tool == 4 && ring.size() >= 2) {
        painter.drawPolyline(ring);
        if (ring.size() >= 3) {
            painter.setPen(ScreenPen(m_dotPen, ratio));
            painter.drawLine(ring.back(), ring.front());
        }
    }
    for (int i = 0; i < ring.size(); ++i) {
        const QPoint corner = MarkerCorner(ring[i], ratio);
        painter.drawImage(corner, CMeasureMarkers::PointMarker(ratio));
        // Names are indexed like the ring, which was built from the same list in the same order.
        DrawName(painter, screen, corner, points.names[i]);
    }
}
