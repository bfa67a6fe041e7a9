/*
 * Shows the document's image in a scroll area, zoomed, and centred when smaller than the window.
 * BuildDisplayBitmap makes a 32-bit display bitmap, shrunk by a reduction factor when the image is
 * too large, and DrawDisplayPart fills its 128-pixel tiles only when they first come into view. On
 * a paint, RenderBackBuffer sets the scroll bars and centring, then draws the visible part into a
 * back buffer that paintEvent copies to the window before the measurements are drawn. Points pass
 * client to scrolled (scroll-bar values), then to display (centring and zoom), then to image
 * (reduction). m_redraw marks a stale back buffer, and m_settingScrollBars stops scroll moves made
 * in code from each asking for a repaint.
 */
#include "CTesseloView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "CMainFrame.h"
#include "CPostedEvents.h"
#include "CQtDrawContext.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "CommandIds.h"
#include "PixelMemory.h"
#include "QtStringLookup.h"
#include "UserInterface.h"
#include "controls/CMeasureCursors.h"

namespace {

// About 256 MB of 32-bit pixels; the painter's coordinates also end at 32767 per side.
qint64 g_displayPixelBudget = qint64{1} << 26;
constexpr int kMaxDisplaySide = 32767;

// One arrow step and one page step of OnScroll, in client pixels; also the bars' own single and
// page steps.
constexpr int kLineStep = 20;
constexpr int kPageStep = 300;
// On each tick the view scrolls by how far the pointer lies outside the window times the speed,
// e.g. 30 pixels below it scrolls 30 pixels down every 200 ms.
constexpr int kAutoScrollPeriodMs = 200;
constexpr double kAutoScrollSpeed = 1.0;

constexpr double kReductionStep = 1.6;
constexpr int kReductionTries = 10;

// The display bitmap is drawn in tiles of this many pixels a side as they are first needed.
constexpr int kDisplayTile = 128;

// A 32-bit display bitmap in pixel memory, which it releases; null when there is no memory.
QImage NewDisplayBitmap(int width, int height) {
    // Four bytes per RGB32 pixel and no row padding; qsizetype keeps width times 4 from
    // overflowing int.
    const qsizetype stride = qsizetype(width) * 4;
    // The cleanup function given to QImage frees the block with std::free when the last QImage
    // sharing it goes away.
    void* bits = pixelmemory::Allocate(size_t(stride) * size_t(height));
    // A null image makes BuildDisplayBitmap try the next, smaller factor.
    if (!bits) return QImage();
    return QImage(
        static_cast<uchar*>(bits), width, height, stride, QImage::Format_RGB32,
        [](void* block) { std::free(block); }, bits);
}

}  // namespace

// One budget shared by every view; a change applies from the next BuildDisplayBitmap on.
qint64 CTesseloView::DisplayPixelBudget() { return g_displayPixelBudget; }

void CTesseloView::SetDisplayPixelBudget(qint64 pixels) { g_displayPixelBudget = pixels; }

// Both bars start hidden with an empty range; UpdateScrollBars turns them on while rendering.
CTesseloView::CTesseloView(CTesseloDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document) {
    setObjectName(QStringLiteral("view"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kLineStep);
        bar->setPageStep(kPageStep);
        // A wheel turn over a scroll bar zooms, as over the image.
        bar->installEventFilter(this);
    }
    // The back buffer covers the whole window: no background erase before a paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Mouse moves arrive without a pressed button too, so the tools can follow the pointer.
    viewport()->setMouseTracking(true);

    m_autoScrollTimer.setInterval(kAutoScrollPeriodMs);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, &CTesseloView::OnAutoScrollTimer);

    OnCommand(cmd::ID_ZOOM_IN, [this] {
        ZoomInStep();
        Repaint();
    });
    // Enabled only below the limit; ZoomInStep checks the same before it multiplies.
    OnUpdateCommand(cmd::ID_ZOOM_IN, [this](CCmdUI& ui) { ui.Enable(m_zoom < kZoomMax); });
    OnCommand(cmd::ID_ZOOM_OUT, [this] {
        ZoomOutStep();
        Repaint();
    });
    OnUpdateCommand(cmd::ID_ZOOM_OUT, [this](CCmdUI& ui) { ui.Enable(m_zoom > kZoomMin); });
    // "100 %" sets the zoom to the reduction, so the scaled size equals the image size: one image
    // pixel per client pixel.
    OnCommand(cmd::ID_ZOOM_100, [this] {
        m_zoom = m_reduction;
        Repaint();
        OnZoomChanged();
    });
    // A tolerance, because 1.25 and 0.8 steps need not land back exactly on the reduction (0.8 has
    // no exact binary value).
    OnUpdateCommand(cmd::ID_ZOOM_100,
                    [this](CCmdUI& ui) { ui.Enable(std::abs(m_zoom / m_reduction - 1.0) > 1e-6); });

    // The tool commands are registered before OnInitialUpdate reads the image size and sets the
    // cursor.
    InitToolCommands();
    OnInitialUpdate();
}

CTesseloView::~CTesseloView() = default;

void CTesseloView::OnInitialUpdate() {
    // As large as the screen, in its own pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The back buffer starts at the screen's device-pixel size; RenderBackBuffer enlarges it when
    // the client area is larger. Without a primary screen, 1024×768 is used.
    const QSize screenSize =
        screen ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize() : QSize(1024, 768);
    m_backBuffer = QImage(screenSize, QImage::Format_RGB32);
    m_backBuffer.fill(Qt::white);
    SetModeCursor();
    if (m_document) m_imageSize = m_document->GetImageSize();
}

void CTesseloView::BuildDisplayBitmap(bool resetZoom) {
    if (!m_document) return;
    const CRaster& image = m_document->m_image;
    // A bitmap of the size wanted is drawn into again rather than made anew.
    QImage previous = std::exchange(m_display, QImage());
    m_displaySize = QSize();
    m_reduction = 1.0;

    if (image.IsValid()) {
        double factor = 1.0;
        int width = 0;
        int height = 0;
        for (int tries = 0; tries < kReductionTries; ++tries) {
            width = static_cast<int>(image.GetWidth() / factor);
            height = static_cast<int>(image.GetHeight() / factor);
            // A size fits when both sides lie between 1 and 32767 and the pixel count is within
            // the budget.
            if (width > 0 && height > 0 && width <= kMaxDisplaySide && height <= kMaxDisplaySide &&
                qint64{width} * height <= g_displayPixelBudget) {
                // A reused bitmap is drawn into again, since every tile is marked undrawn below.
                if (previous.size() == QSize(width, height)) {
                    m_display = std::exchange(previous, QImage());
                } else {
                    previous = QImage();
                    m_display = NewDisplayBitmap(width, height);
                }
                // A failed allocation falls through to the next, larger factor rather than
                // stopping.
                if (!m_display.isNull()) break;
            }
            factor *= kReductionStep;
        }
        // All ten factors failed; the view is emptied and the message gives the last size tried.
        if (m_display.isNull()) {
            // Nothing is shown and nothing can be picked, rather than a stale size and factor.
            m_dragState = kDragIdle;
            m_redraw = true;
            viewport()->update();
            ui::Message(QString::asprintf(LoadQString(10074).toUtf8().constData(), width, height)
                            .toStdString());
            return;
        }
        m_reduction = factor;
        m_displaySize = m_display.size();
        // Columns by rounding up: a 300-pixel width gives 3 tiles (0–127, 128–255, 256–299).
        m_tileColumns = (width + kDisplayTile - 1) / kDisplayTile;
        // Every tile starts undrawn, so the image is drawn only as parts of it are shown.
        m_tileDrawn.assign(
            size_t(m_tileColumns) * size_t((height + kDisplayTile - 1) / kDisplayTile), false);
    }

    m_redraw = true;
    // Without resetZoom the current zoom is kept even though the reduction may have changed.
    if (resetZoom) m_zoom = m_reduction;
    viewport()->update();

    // The message reports the image size and the reduced display size whenever the bitmap is
    // smaller than the image.
    if (m_reduction != 1.0) {
        const QString text = QString::asprintf(LoadQString(10121).toUtf8().constData(),
                                               int(image.GetWidth()), int(image.GetHeight()),
                                               m_displaySize.width(), m_displaySize.height());
        ui::Message(text.toStdString(), ui::Buttons::Ok, ui::Icon::Information);
    }
}

void CTesseloView::DrawDisplayPart(const QRect& part) {
    if (!m_document || m_display.isNull() || m_tileColumns == 0) return;
    const CRaster& image = m_document->m_image;
    // The request is clipped to the bitmap, so parts outside it cost nothing.
    const QRect wanted = part & m_display.rect();
    if (!image.IsValid() || wanted.isEmpty()) return;
    const int lastColumn = wanted.right() / kDisplayTile;
    for (int row = wanted.top() / kDisplayTile; row <= wanted.bottom() / kDisplayTile; ++row) {
        const size_t first = size_t(row) * size_t(m_tileColumns);
        for (int column = wanted.left() / kDisplayTile; column <= lastColumn; ++column) {
            // Tile flags are stored row by row, m_tileColumns to a row.
            if (m_tileDrawn[first + size_t(column)]) continue;
            // The run of tiles in this row not drawn yet, in one go.
            int end = column;
            while (end <= lastColumn && !m_tileDrawn[first + size_t(end)])
                m_tileDrawn[first + size_t(end++)] = true;
            // The last tile of a row or column is cut back to the bitmap's edge by the
            // intersection.
            const QRect tiles = QRect(column * kDisplayTile, row * kDisplayTile,
                                      (end - column) * kDisplayTile, kDisplayTile) &
                                m_display.rect();
            QPainter painter(&m_display);
            painter.setClipRect(tiles);
            // An opaque image covers the tiles; others are blended over white.
            if (!image.IsOpaque()) painter.fillRect(tiles, Qt::white);
            CQtDrawContext dc(painter);
            // The image is drawn over the whole bitmap size; the clip set above keeps the painting
            // to this run of tiles.
            if (m_reduction != 1.0)
                image.Draw(&dc, 0, 0, m_displaySize.width(), m_displaySize.height());
            else
                image.Draw(&dc, 0, 0, -1, -1);
            // The run ended at a drawn tile or past the last column; the loop's increment goes on
            // after it.
            column = end - 1;
        }
    }
}

// Draws every tile still missing, so callers get the complete bitmap.
const QImage& CTesseloView::DisplayBitmap() {
    DrawDisplayPart(m_display.rect());
    return m_display;
}

// Picking is ready only when a display bitmap exists.
void CTesseloView::ResetDragState() { m_dragState = HasDisplay() ? kDragReady : kDragIdle; }

void CTesseloView::ZoomInStep() {
    if (m_zoom < kZoomMax) m_zoom *= 1.25;
    OnZoomChanged();
}

void CTesseloView::ZoomOutStep() {
    if (m_zoom > kZoomMin) m_zoom *= 0.8;
    OnZoomChanged();
}

// Only the sign of the wheel delta counts: one zoom step per event, whatever its size.
void CTesseloView::ZoomByWheel(int delta) {
    if (delta > 0)
        ZoomInStep();
    else if (delta < 0)
        ZoomOutStep();
    Repaint();
}

void CTesseloView::Repaint() {
    m_redraw = true;
    viewport()->update();
}

QPointF CTesseloView::ClientToScrolled(QPointF p) const {
    return {p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()};
}

QPointF CTesseloView::ScrolledToClient(QPointF p) const {
    return {p.x() - horizontalScrollBar()->value(), p.y() - verticalScrollBar()->value()};
}

// Centring is removed before dividing by the zoom, and added after multiplying in the reverse
// direction.
QPointF CTesseloView::ScrolledToDisplay(QPointF p) const {
    return {(p.x() - m_centring.x()) / m_zoom, (p.y() - m_centring.y()) / m_zoom};
}

QPointF CTesseloView::DisplayToScrolled(QPointF p) const {
    return {p.x() * m_zoom + m_centring.x(), p.y() * m_zoom + m_centring.y()};
}

QPointF CTesseloView::DisplayToImage(QPointF p) const { return p * m_reduction; }

QPointF CTesseloView::ImageToDisplay(QPointF p) const { return p / m_reduction; }

QPointF CTesseloView::ImageToClient(QPointF p) const {
    return ScrolledToClient(DisplayToScrolled(ImageToDisplay(p)));
}

// E.g. zoom 2, reduction 1.6, no centring, scroll value 100: client x 50 gives scrolled 150,
// display 75, image 120.
QPointF CTesseloView::ClientToImage(QPointF p) const {
    return DisplayToImage(ScrolledToDisplay(ClientToScrolled(p)));
}

void CTesseloView::UpdateScrollBars(int contentWidth, int contentHeight) {
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int content[2] = {contentWidth, contentHeight};
    int oldPosition[2], oldMaximum[2];
    for (int i = 0; i < 2; ++i) {
        oldPosition[i] = bars[i]->value();
        oldMaximum[i] = bars[i]->maximum();
    }
    // Width of a scroll bar, which the client area loses while that bar is shown.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool shown[2] = {horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
                     verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn};
    bool shownNow[2] = {false, false};
    const CScreenPixels screen = Screen();
    auto client = [&](int i) {
        // The horizontal bar takes height, the vertical one width; both in logical pixels.
        const QSize viewport(width() - (shown[1] ? extent : 0), height() - (shown[0] ? extent : 0));
        const QSize pixels = screen.Extent(viewport);
        return i == 0 ? pixels.width() : pixels.height();
    };

    // Keeps scrollContentsBy from asking for a repaint while this render sets the bars.
    m_settingScrollBars = true;
    // A new bar shrinks the client area in the other direction and may call for the other bar;
    // each bar can be switched on once only, so this ends within three passes.
    for (bool newBar = true; newBar;) {
        newBar = false;
        for (int i = 0; i < 2; ++i) {
            if (client(i) >= content[i]) {
                shown[i] = false;
            } else if (!shownNow[i]) {
                shown[i] = shownNow[i] = true;
                newBar = true;
            }
        }
    }
    setHorizontalScrollBarPolicy(shown[0] ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(shown[1] ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < 2; ++i) {
        if (!shown[i]) {
            bars[i]->setRange(0, 0);
            bars[i]->setValue(0);
            continue;
        }
        const int maximum = std::max(0, content[i] - client(i));
        bars[i]->setRange(0, maximum);
        // The bar keeps its relative place: value 50 of maximum 200 becomes 100 of 400. A bar
        // shown anew (old maximum 0) starts in the middle.
        const int position =
            oldMaximum[i] <= 0 ? maximum / 2
                               : static_cast<int>(double(oldPosition[i]) / oldMaximum[i] * maximum);
        bars[i]->setValue(position);
    }
    m_settingScrollBars = false;
}

void CTesseloView::SetScrollPosition(Qt::Orientation orientation, int position) {
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Clamped to the bar's range; an empty range gives 0.
    bar->setValue(std::clamp(position, 0, std::max(0, bar->maximum())));
}

void CTesseloView::OnScroll(Qt::Orientation orientation, int code, int position) {
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int current = bar->value();
    int next = position;
    switch (code) {
        case SB_LINEUP:
            next = current - kLineStep;
            break;
        case SB_LINEDOWN:
            next = current + kLineStep;
            break;
        case SB_PAGEUP:
            next = current - kPageStep;
            break;
        case SB_PAGEDOWN:
            next = current + kPageStep;
            break;
        // Thumb codes take the given position as it stands.
        default:
            break;
    }
    // The end of a scroll changes nothing; the move was applied by the codes before it.
    if (code == SB_ENDSCROLL) return;
    SetScrollPosition(orientation, next);
    Repaint();
}

void CTesseloView::scrollContentsBy(int, int) {
    // Scroll-bar moves by the user arrive here; the whole area is rendered anew.
    if (!m_settingScrollBars) Repaint();
}

QSize CTesseloView::ClientSize() const { return Screen().Extent(viewport()->size()); }

// After the first paint, the screen placement found by paintEvent is used; before it, the widget's
// own.
CScreenPixels CTesseloView::Screen() const {
    return m_painted ? m_screen : CScreenPixels::OfWidget(*viewport());
}

void CTesseloView::RenderBackBuffer() {
    m_scaledSize = QSize(static_cast<int>(m_displaySize.width() * m_zoom),
                         static_cast<int>(m_displaySize.height() * m_zoom));
    UpdateScrollBars(m_scaledSize.width(), m_scaledSize.height());
    const QSize client = ClientSize();
    const int cw = client.width();
    const int ch = client.height();
    // An image narrower than the window is centred: 500 pixels in an 800-pixel client start at
    // 150. A wider one gets 0 and is moved by the scroll bars.
    m_centring = QPoint(m_scaledSize.width() < cw ? (cw - m_scaledSize.width()) / 2 : 0,
                        m_scaledSize.height() < ch ? (ch - m_scaledSize.height()) / 2 : 0);

    // The back buffer only grows, so shrinking the window keeps its memory.
    if (m_backBuffer.width() < cw || m_backBuffer.height() < ch)
        m_backBuffer = QImage(std::max(cw, m_backBuffer.width()),
                              std::max(ch, m_backBuffer.height()), QImage::Format_RGB32);
    QPainter painter(&m_backBuffer);
    painter.fillRect(0, 0, cw, ch, Qt::white);
    if (HasDisplay()) {
        // The visible display pixels, whole, drawn exactly where the conversions put them, so
        // that overlays and picks line up with the image at every zoom.
        const QPointF a = ScrolledToDisplay(ClientToScrolled(QPointF(0, 0)));
        const QPointF b = ScrolledToDisplay(ClientToScrolled(QPointF(cw, ch)));
        const int left = std::max(0, static_cast<int>(std::floor(a.x())));
        const int top = std::max(0, static_cast<int>(std::floor(a.y())));
        const int right = std::min(m_displaySize.width(), static_cast<int>(std::ceil(b.x())));
        const int bottom = std::min(m_displaySize.height(), static_cast<int>(std::ceil(b.y())));
        if (right > left && bottom > top) {
            DrawDisplayPart(QRect(left, top, right - left, bottom - top));
            // The target rectangle comes from the same conversions as picks and overlays, so the
            // drawn image and the coordinates agree.
            const QPointF topLeft = ScrolledToClient(DisplayToScrolled(QPointF(left, top)));
            const QPointF bottomRight = ScrolledToClient(DisplayToScrolled(QPointF(right, bottom)));
            painter.setClipRect(0, 0, cw, ch);
            painter.drawImage(QRectF(topLeft, bottomRight), m_display,
                              QRectF(left, top, right - left, bottom - top));
        }
    }
    m_redraw = false;
}

void CTesseloView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Where the window puts the viewport on the screen's pixels decides the client pixels;
    // when that changed (another screen, a move by half a screen pixel), render anew.
    const CScreenPixels screen = CScreenPixels::OfPainter(painter);
    // A new screen scale also rebuilds the cursors for that scale.
    if (!m_painted || screen != m_screen) {
        if (m_painted && screen.Ratio() != m_screen.Ratio()) MakeCursors(screen.Ratio());
        m_screen = screen;
        m_painted = true;
        m_redraw = true;
    }
    // A wait cursor shows while the back buffer is rendered.
    if (m_redraw) {
        ui::CWaitCursor wait;
        RenderBackBuffer();
    }
    m_screen.Apply(painter);
    const QSize client = ClientSize();
    painter.drawImage(QPoint(0, 0), m_backBuffer, QRect(QPoint(0, 0), client));
    FillCutEdges(painter);
    DrawMeasurements(painter);
}

void CTesseloView::FillCutEdges(QPainter& painter) const {
    // The viewport's edges may cut screen pixels (a logical edge between two screen pixels):
    // those beside the back buffer's part show white, not what was there before.
    const QSize client = ClientSize();
    const int w = client.width(), h = client.height();
    // One-pixel strips just outside the top, bottom, left and right edges; the top and bottom ones
    // are two pixels longer to cover the corners.
    painter.fillRect(QRect(-1, -1, w + 2, 1), Qt::white);
    painter.fillRect(QRect(-1, h, w + 2, 1), Qt::white);
    painter.fillRect(QRect(-1, 0, 1, h), Qt::white);
    painter.fillRect(QRect(w, 0, 1, h), Qt::white);
}

void CTesseloView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The next paint renders the back buffer for the new client size.
    m_redraw = true;
}

void CTesseloView::wheelEvent(QWheelEvent* event) {
    ZoomByWheel(event->angleDelta().y());
    event->accept();
}

// Wheel events over either scroll bar go to the view's zoom and are not passed to the bar.
bool CTesseloView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CTesseloView::keyPressEvent(QKeyEvent* event) {
    // Keys go on to the window and its accelerators; they do not scroll the image.
    event->ignore();
}

QPoint CTesseloView::ClientPixel(const QMouseEvent* event) const {
    return Screen().PixelUnder(CScreenPixels::PointerPosition(*viewport(), *event));
}

void CTesseloView::mousePressEvent(QMouseEvent* event) {
    const QPoint client = ClientPixel(event);
    m_lastMouse = client;
    if (event->button() == Qt::MiddleButton) {
        // The pan start is kept in scrolled coordinates, so it stays on the same image point while
        // scrolling moves it.
        const QPointF scrolled = ClientToScrolled(QPointF(client));
        m_panStart = QPoint(static_cast<int>(scrolled.x()), static_cast<int>(scrolled.y()));
        viewport()->setCursor(CMeasureCursors::Cursor(CMeasureCursors::kPan, Screen().Ratio()));
    } else if (event->button() == Qt::LeftButton) {
        OnLButtonDown(client);
    }
    event->accept();
}

void CTesseloView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint client = ClientPixel(event);
    m_lastMouse = client;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::MiddleButton) {
        // Panning only where the scaled image fills the window in at least one direction.
        if (m_centring.x() == 0 || m_centring.y() == 0) {
            viewport()->setCursor(CMeasureCursors::Cursor(CMeasureCursors::kPan, Screen().Ratio()));
            const QPointF start = ScrolledToClient(QPointF(m_panStart));
            // The content follows the pointer: start at client x 100, pointer at 130 gives dx −30.
            // After that scroll the start lies at client 130 again, so a still pointer scrolls no
            // further.
            const int dx = static_cast<int>(start.x() - client.x());
            const int dy = static_cast<int>(start.y() - client.y());
            // Both moves go without a repaint each; Repaint below redraws once.
            m_settingScrollBars = true;
            SetScrollPosition(Qt::Horizontal, horizontalScrollBar()->value() + dx);
            SetScrollPosition(Qt::Vertical, verticalScrollBar()->value() + dy);
            m_settingScrollBars = false;
            Repaint();
        }
        event->accept();
        return;
    }
    // Auto-scroll runs while the left button is held with the pointer outside the client area; the
    // timer keeps scrolling even when the pointer stops there.
    if ((buttons & Qt::LeftButton) && !QRect(QPoint(0, 0), ClientSize()).contains(client)) {
        if (!m_autoScroll) {
            m_autoScrollTimer.start();
            m_autoScroll = true;
        }
    } else {
        // Every other move stops it, including a return into the window.
        StopAutoScroll();
    }
    OnMouseMove(client, buttons);
    event->accept();
}

void CTesseloView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint client = ClientPixel(event);
    m_lastMouse = client;
    if (event->button() == Qt::MiddleButton) {
        SetModeCursor();
    } else if (event->button() == Qt::LeftButton) {
        StopAutoScroll();
        OnLButtonUp(client);
    }
    event->accept();
}

void CTesseloView::StopAutoScroll() {
    m_autoScrollTimer.stop();
    m_autoScroll = false;
}

void CTesseloView::OnAutoScrollTimer() {
    const QRect rect(QPoint(0, 0), ClientSize());
    const QPoint p = m_lastMouse;
    // The pointer came back inside before a tick: scrolling ends.
    if (rect.contains(p)) {
        StopAutoScroll();
        return;
    }
    auto overshoot = [](int value, int low, int high) {
        if (value > high) return value - high;
        if (value < low) return value - low;
        return 0;
    };
    // The overshoot has a sign: x = −25 scrolls 25 pixels left, width + 10 scrolls 10 right.
    const int dx = static_cast<int>(overshoot(p.x(), 0, rect.width()) * kAutoScrollSpeed);
    const int dy = static_cast<int>(overshoot(p.y(), 0, rect.height()) * kAutoScrollSpeed);
    m_settingScrollBars = true;
    SetScrollPosition(Qt::Horizontal, horizontalScrollBar()->value() + dx);
    SetScrollPosition(Qt::Vertical, verticalScrollBar()->value() + dy);
    m_settingScrollBars = false;
    Repaint();
}

void CTesseloView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (CTesseloApp* app = CTesseloApp::Instance(); app && app->MainFrame())
        PostMessageTo(app->MainFrame(), msg::WM_APP_WORKFLOW_STEP, -1, 0);
    // Gives the zoom display this view's zoom.
    OnZoomChanged();
}

bool CTesseloView::event(QEvent* event) {
    if (event->type() == CCommandEvent::TypeId()) {
        // Command events go to the application's routing, with this view as the starting target.
        CTesseloApp::Instance()->RouteCommand(static_cast<CCommandEvent*>(event)->Id(), this);
        return true;
    }
    return QAbstractScrollArea::event(event);
}
