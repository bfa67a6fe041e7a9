// The view on a scaled screen: 100 % is one image pixel a screen pixel, a drag's corners and
// a crop's edges are the screen pixels under the pointer, the magnifier opened from the view
// picks inside the pixel drawn under the pointer, a marker sits on the picked pixel, and
// cursors, tool-bar, dialog and pane pictures are drawn for the screen. Runs at the process's
// device pixel ratio (again at 1.5 and 2 under ctest).
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CRaster.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "ScreenPixelsSupport.h"
#include "controls/CHtmlPaneCtrl.h"
#include "controls/CMeasureCursors.h"
#include "controls/CToolBarImages.h"
#include "controls/CZoomPickerCtrl.h"
#include "dialogs/CInfoDlg.h"
#include "dialogs/CPunktAuswaehlenDlg.h"
#include "dialogs/CPunktbezeichnungDlg.h"
#include "dialogs/CSpracheDlg.h"
#include "dialogs/ChainSupport.h"

using namespace screenpixels;

namespace {

QPoint Truncated(QPointF p) { return QPoint(int(p.x()), int(p.y())); }

class ScaledScreenViewTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        m_view = m_doc->GetFirstView();
        App()->MainFrame()->resize(1000, 900);
        App()->MainFrame()->show();
        QMdiSubWindow* sub = nullptr;
        for (QWidget* w = m_view; w && !sub; w = w->parentWidget())
            sub = qobject_cast<QMdiSubWindow*>(w);
        ASSERT_NE(sub, nullptr);
        sub->resize(800, 700);
        ProcessEvents();
        // The viewport at an odd logical place: at 1.5 it starts half-way into a screen pixel.
        const QPoint place = Place(*m_view->viewport()).toPoint();
        sub->move(sub->pos() + QPoint(1 - (place.x() & 1), 1 - (place.y() & 1)));
        ProcessEvents();
    }

    // A width x height image whose pixel (x, y), y downwards, has the colour given.
    template <typename Colour>
    void LoadImage(int width, int height, bool source, Colour colour) {
        CRaster image(width, height, 24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = colour(x, y);
                image.SetPixelColor(
                    x, height - 1 - y,
                    RGBQUAD{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0});
            }
        m_doc->m_image.Copy(image);
        m_doc->m_isSource = source ? 1 : 0;
        m_doc->SetImageChanged();
        m_doc->ArmFirstView();
        ProcessEvents();
    }
    void LoadCoded(bool source) { LoadImage(600, 500, source, Code); }

    // What the screen shows of the main window, after the view has been painted.
    QImage Shown() { return screenpixels::Shown(*App()->MainFrame()); }

    // The zoom, scrolled to the image's top left corner.
    void ZoomTo(double zoom) {
        m_view->SetZoom(zoom);
        m_view->Repaint();
        Shown();
        m_view->horizontalScrollBar()->setValue(0);
        m_view->verticalScrollBar()->setValue(0);
        Shown();
    }

    // The window's screen pixel of a client (screen) pixel of the view.
    QPoint WindowPixel(QPoint client) const {
        const CScreenPixels screen = m_view->Screen();
        const QPointF logical =
            screen.ToLogical(QPointF(client) + QPointF(0.5, 0.5)) + Place(*m_view->viewport());
        const QPointF device = logical * screen.Ratio();
        return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
    }
    // The window's screen pixel that shows image point p.
    QPoint WindowPixelOfImage(QPointF p) const {
        return WindowPixel(Truncated(m_view->ImageToClient(p)));
    }

    // A press and a release on the window's screen pixels that lie inside display pixels, not
    // on their first screen pixel, with the image pixels drawn under them.
    struct Corners {
        QPoint a, b;
        std::optional<QPoint> drawnA, drawnB;
    };
    Corners CornersToDrag() {
        const QImage shown = Shown();
        Corners c;
        c.a = WindowPixelOfImage(QPointF(20.6, 15.8));
        c.b = WindowPixelOfImage(QPointF(60.3, 45.6));
        c.drawnA = Decode(shown.pixel(c.a));
        c.drawnB = Decode(shown.pixel(c.b));
        return c;
    }

    void Mouse(QEvent::Type type, QPoint windowPixel, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        SendToWindow(*App()->MainFrame(), type, windowPixel, button, buttons);
    }
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ProcessEvents();
    }

    // The pick dialog shown, so that the pointer reaches its magnifier through its window.
    static CZoomPickerCtrl* ShowPicker(QDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        return static_cast<CPunktAuswaehlenDlg&>(dialog).Picker();
    }

    CTesseloView* m_view = nullptr;
};

TEST_F(ScaledScreenViewTest, OneHundredPercentShowsAOnePixelCheckerboardAsOne) {
    const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255);
    LoadImage(64, 48, true, [&](int x, int y) { return (x + y) & 1 ? kRed : kBlue; });
    m_view->SetZoom(1.25);
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_ZOOM_100));
    const QImage shown = Shown();
    // The image's screen pixels: exactly 64 x 48 of them, red and blue in turn.
    QRect image;
    for (const QPoint p : ScanLines(PixelsOf(*m_view->viewport())))
        if (shown.pixel(p) == kRed || shown.pixel(p) == kBlue) image |= QRect(p, QSize(1, 1));
    ASSERT_EQ(image.size(), QSize(64, 48));
    int wrong = 0;
    for (int y = image.top(); y <= image.bottom(); ++y)
        for (int x = image.left(); x <= image.right(); ++x) {
            const int ix = x - image.left(), iy = y - image.top();
            wrong += shown.pixel(x, y) != ((ix + iy) & 1 ? kRed : kBlue);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScaledScreenViewTest, ADragsCornersAndTheMagnifiersPicksAreThePixelsUnderThePointer) {
    LoadCoded(true);
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ZoomTo(zoom);

        // The corners: the region spans the pixels drawn under them.
        const auto [a, b, drawnA, drawnB] = CornersToDrag();
        ASSERT_TRUE(drawnA && drawnB);
        QRect region;
        m_dialogScripts.push_back([&region](QDialog& d) {
            region = static_cast<CPunktAuswaehlenDlg&>(d).Picker()->GetRegion();
            return int(QDialog::Rejected);
        });
        Drag(a, b);
        EXPECT_EQ(region, QRect(*drawnA, *drawnB));

        // As large as the magnifier: 1:1 at 100 %, 4:1 at 400 %. The magnifier shows the region
        // and the white margin beside the image; every press on it picks inside the display
        // pixel drawn under the pointer, and none on a drawn pixel is refused.
        const double d = m_view->devicePixelRatioF();
        const QPoint c = a + QPoint(int(400 * d), int(400 * d));
        PickSurvey survey;
        m_dialogScripts.push_back([&survey](QDialog& dialog) {
            CZoomPickerCtrl* picker = ShowPicker(dialog);
            PickCounter counter;
            dialog.installEventFilter(&counter);
            const QImage magnified = screenpixels::Shown(dialog);
            survey = SurveyPicks(
                *picker, magnified,
                [picker] {
                    return QPointF(picker->GetPickedX(), picker->GetPickedY()) + QPointF(0.5, 0.5);
                },
                [&] {
                    QCoreApplication::sendPostedEvents(&dialog, CPostedMessageEvent::TypeId());
                    return counter.picks;
                });
            dialog.removeEventFilter(&counter);
            dialog.hide();
            return int(QDialog::Rejected);
        });
        Drag(a, c);
        EXPECT_GT(survey.inPixel, 1000);
        EXPECT_EQ(survey.wrongPixel, 0) << survey.first << ", largest miss " << survey.largestMiss;
        EXPECT_EQ(survey.refused, 0) << survey.first;
        EXPECT_EQ(survey.marginPicked, 0) << survey.first;
        // Edge rows and columns only, as in the magnifier's own test.
        EXPECT_LE(survey.elsewhere + survey.otherColour, 4 * int(400 * d + 1) + 20);
        EXPECT_EQ(m_doc->m_points.Size(), 0);
    }
}

TEST_F(ScaledScreenViewTest, AMarkerSitsOnThePickedPixel) {
    LoadCoded(true);
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        m_doc->m_points.Clear();
        ZoomTo(zoom);
        const QImage before = Shown();
        // A click on a screen pixel inside the magnifier, whichever display pixel it shows.
        m_dialogScripts.push_back([](QDialog& dialog) {
            CZoomPickerCtrl* picker = ShowPicker(dialog);
            screenpixels::Shown(dialog);
            Click(*picker, PixelsOf(*picker).center() + QPoint(7, 3));
            ProcessEvents();
            dialog.hide();
            return dialog.result();
        });
        m_dialogScripts.push_back([](QDialog& d) {
            d.findChild<QLineEdit*>("1004")->setText(QStringLiteral("P"));
            static_cast<CPunktbezeichnungDlg&>(d).OnOK();
            return d.result();
        });
        Drag(WindowPixelOfImage(QPointF(30.5, 20.5)), WindowPixelOfImage(QPointF(45.5, 33.5)));
        ASSERT_EQ(m_doc->m_points.Size(), 1);
        const QPointF picked(m_doc->m_points.x[0], m_doc->m_points.y[0]);
        // The marker's centre pixel is white and lies on a screen pixel that showed the picked
        // image pixel; its red ring lies around it.
        const QPoint centre = WindowPixelOfImage(picked + QPointF(0.5, 0.5));
        const std::optional<QPoint> under = Decode(before.pixel(centre));
        ASSERT_TRUE(under);
        EXPECT_EQ(*under,
                  QPoint(int(std::floor(picked.x() + 0.5)), int(std::floor(picked.y() + 0.5))));
        const QImage after = Shown();
        EXPECT_EQ(after.pixel(centre), qRgb(255, 255, 255));
        // Design pixel (2, 1) of the ring, 3 left and 4 up from the centre.
        const double d = m_view->devicePixelRatioF();
        EXPECT_EQ(after.pixel(centre + QPoint(int(std::lround(-3 * d)), int(std::lround(-4 * d)))),
                  qRgb(255, 0, 0));
    }
}

TEST_F(ScaledScreenViewTest, ACropsEdgesAreTheCornersOfTheScreenPixelsUnderThePointer) {
    LoadCoded(false);
    ASSERT_EQ(m_view->m_tool, 1);
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ZoomTo(zoom);
        const auto [a, b, drawnA, drawnB] = CornersToDrag();
        ASSERT_TRUE(drawnA && drawnB);
        Drag(a, b);
        ASSERT_EQ(m_doc->m_cropValid, 1);
        // Each edge lies in the image pixel drawn under the pointer, at the corner of the
        // screen pixel there: at 400 % a quarter pixel from the last one.
        EXPECT_EQ(int(std::floor(m_doc->m_cropX0)), drawnA->x());
        EXPECT_EQ(int(std::floor(m_doc->m_cropY0)), drawnA->y());
        EXPECT_EQ(int(std::floor(m_doc->m_cropX1)), drawnB->x());
        EXPECT_EQ(int(std::floor(m_doc->m_cropY1)), drawnB->y());
        EXPECT_EQ(std::fmod(m_doc->m_cropX0 * zoom, 1.0), 0.0);
        EXPECT_EQ(std::fmod(m_doc->m_cropY1 * zoom, 1.0), 0.0);
    }
}

TEST_F(ScaledScreenViewTest, CursorsAndToolBarPicturesAreDrawnForTheScreen) {
    const qreal d = m_view->devicePixelRatioF();
    const int side = int(std::ceil(32 * d));
    const struct {
        int id;
        QPoint design;  // the hot pixel in the 32 x 32 design
        bool hairs;     // cross hairs meet at the hot spot
    } cursors[] = {{CMeasureCursors::kControlPoints, {15, 8}, true},
                   {CMeasureCursors::kRectangle, {15, 8}, true},
                   {CMeasureCursors::kMeasure, {15, 8}, true},
                   {CMeasureCursors::kCrop, {9, 9}, true},
                   {CMeasureCursors::kPick, {15, 15}, false},
                   {CMeasureCursors::kPan, {16, 16}, false}};
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.id);
        const QCursor cursor = CMeasureCursors::Cursor(c.id, d);
        const QPixmap picture = cursor.pixmap();
        EXPECT_EQ(picture.size(), QSize(side, side));
        EXPECT_EQ(picture.devicePixelRatio(), d);
        // The screen pixel under the centre of the design's hot pixel.
        const QPoint hot(int(std::floor((c.design.x() + 0.5) * d)),
                         int(std::floor((c.design.y() + 0.5) * d)));
        EXPECT_EQ(cursor.hotSpot(), hot);
        if (c.hairs) {
            EXPECT_EQ(picture.toImage().pixel(hot), qRgb(0, 0, 0));
        }
    }
    const QSize device(int(std::ceil(32 * d)), int(std::ceil(30 * d)));
    for (const int id : {cmd::ID_FILE_OPEN, cmd::ID_ZOOM_IN, cmd::ID_TOOL_CROP}) {
        SCOPED_TRACE(id);
        const QIcon icon = CToolBarImages::Icon(id);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
            EXPECT_TRUE(icon.availableSizes(mode).contains(device)) << mode;
        const QPixmap shown = icon.pixmap(QSize(32, 30), d);
        EXPECT_EQ(shown.size(), device);
        EXPECT_EQ(shown.devicePixelRatio(), d);
    }
}

// What a button, a label, a list row and the assistant pane are handed to show: d times the
// picture's logical size in pixels, and its logical size.
TEST_F(ScaledScreenViewTest, DialogAndPanePicturesAreDrawnForTheScreen) {
    const qreal d = m_view->devicePixelRatioF();
    CSpracheDlg language;
    CInfoDlg info;
    CHtmlPaneCtrl pane;
    const auto onButton = [&](const char* id) {
        const QPushButton* button = language.findChild<QPushButton*>(id);
        return button->icon().pixmap(button->iconSize(), d);
    };
    const auto onLabel = [&](const char* id) { return info.findChild<QLabel*>(id)->pixmap(); };
    const auto inRow = [&](const QIcon& icon) { return icon.pixmap(QSize(16, 16), d); };
    const auto inPane = [&](const char* url) {
        return QPixmap::fromImage(
            pane.document()->resource(QTextDocument::ImageResource, QUrl(url)).value<QImage>());
    };
    const struct {
        const char* what;
        QSize logical;
        QPixmap shown;
    } pictures[] = {
        {"German flag", {32, 20}, onButton("1045")},
        {"British flag", {32, 20}, onButton("1046")},
        {"screen axes", {96, 96}, onLabel("144")},
        {"2D axes", {96, 96}, onLabel("145")},
        {"3D axes", {96, 96}, onLabel("146")},
        {"crossed-out point mark", {16, 16}, inRow(chain::PointMarkImages()[0])},
        {"point mark", {16, 16}, inRow(chain::PointMarkImages()[1])},
        {"cross mark", {16, 16}, inRow(chain::CrossMarkImages()[0])},
        {"coloured rule", {10, 10}, inPane("swatch:00FF00/10x10")},
        {"rule without colour", {20, 2}, inPane("swatch:frame/20x2")},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(p.shown.size(), QSize(int(std::ceil(p.logical.width() * d)),
                                        int(std::ceil(p.logical.height() * d))))
            << p.shown.width() << " x " << p.shown.height() << " pixels";
        EXPECT_EQ(p.shown.deviceIndependentSize(), QSizeF(p.logical));
    }
}

}  // namespace
