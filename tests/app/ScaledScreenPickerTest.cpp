// The magnifier on a scaled screen: drawn at the screen's resolution, and every press on a
// screen pixel picks inside the display pixel drawn there, with the region inside the bitmap
// and across its edges. Runs at the process's device pixel ratio (again at 1.5 and 2 under
// ctest).
#include <QCoreApplication>

#include "AppTestSupport.h"
#include "CScreenPixels.h"
#include "ScreenPixelsSupport.h"
#include "controls/CZoomPickerCtrl.h"

using namespace screenpixels;

namespace {

constexpr int kBitmapWidth = 1000, kBitmapHeight = 800;

QImage CodedBitmap() {
    QImage image(kBitmapWidth, kBitmapHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBitmapHeight; ++y)
        for (int x = 0; x < kBitmapWidth; ++x) image.setPixel(x, y, Code(x, y));
    return image;
}

class ScaledScreenPickerTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // One logical pixel in from the window's corner: at 1.5 the magnifier starts half-way
        // into a screen pixel.
        m_window.resize(402, 402);
        m_picker = new CZoomPickerCtrl(&m_window);
        m_picker->setGeometry(1, 1, 400, 400);
        m_window.installEventFilter(&m_counter);
        m_window.show();
        ProcessEvents();
    }

    QWidget m_window;
    CZoomPickerCtrl* m_picker = nullptr;
    PickCounter m_counter;
    const QImage m_bitmap = CodedBitmap();
};

TEST(ScaledScreen, TheScreenHasTheScaleFactorTheProcessWasStartedWith) {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double expected = factor.isEmpty() ? 1.0 : factor.toDouble();
    EXPECT_EQ(qApp->devicePixelRatio(), expected);
}

TEST_F(ScaledScreenPickerTest, EveryPressPicksInsideThePixelDrawnUnderIt) {
    const QSize control = CScreenPixels::OfWidget(*m_picker).Extent(m_picker->size());
    for (const double magnification : {1.3, 5.0, 20.0}) {
        // A square region of n + 1 display pixels over the control's cw + 1 screen pixels.
        const int n = int(std::lround((control.width() + 1) / magnification)) - 1;
        const struct {
            const char* what;
            int left, top;
        } places[] = {
            {"inside", (kBitmapWidth - n) / 2, (kBitmapHeight - n) / 2},
            {"across the left and top edges", -n / 3, -n / 4},
            {"across the right and bottom edges", kBitmapWidth - 2 * n / 3,
             kBitmapHeight - 3 * n / 4},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(testing::Message() << magnification << ":1 " << place.what);
            ASSERT_EQ(m_picker->SetSource(&m_bitmap, place.left, place.top, place.left + n,
                                          place.top + n, 1.0, kBitmapWidth, kBitmapHeight),
                      1);
            const QImage shown = Shown(m_window);
            EXPECT_NEAR(m_picker->GetScaleX(), magnification, 0.02 * magnification);
            const PickSurvey s = SurveyPicks(
                *m_picker, shown,
                [this] {
                    return QPointF(m_picker->GetPickedX(), m_picker->GetPickedY()) +
                           QPointF(0.5, 0.5);
                },
                [this] {
                    QCoreApplication::sendPostedEvents(&m_window, CPostedMessageEvent::TypeId());
                    return m_counter.picks;
                });
            EXPECT_GT(s.inPixel, 1000);
            EXPECT_EQ(s.wrongPixel, 0) << s.first << ", largest miss " << s.largestMiss;
            EXPECT_EQ(s.refused, 0) << s.first;
            EXPECT_EQ(s.marginPicked, 0) << s.first;
            // Only the screen pixels that the control's edges cut may show the window behind
            // (at 1.5 the first row and column) or reach another widget (the toolkit finds the
            // widget under a rounded position: at 1.5 and 2 the last row and column).
            const QRect pixels = PixelsOf(*m_picker);
            EXPECT_LE(s.elsewhere + s.otherColour, 2 * (pixels.width() + pixels.height()) + 20);
        }
    }
}

TEST_F(ScaledScreenPickerTest, OneDisplayPixelAScreenPixelAtOneToOne) {
    // At 1:1 the magnifier shows every display pixel on one screen pixel of its own, however
    // the screen is scaled: no pixel doubled, none dropped.
    const QSize control = CScreenPixels::OfWidget(*m_picker).Extent(m_picker->size());
    ASSERT_EQ(m_picker->SetSource(&m_bitmap, 100, 50, 100 + control.width(), 50 + control.height(),
                                  1.0, kBitmapWidth, kBitmapHeight),
              1);
    const QImage shown = Shown(m_window);
    EXPECT_EQ(m_picker->GetScaleX(), 1.0);
    const QRect pixels = PixelsOf(*m_picker);
    const int y = pixels.center().y();
    std::optional<QPoint> last;
    int steps = 0;
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const std::optional<QPoint> drawn = Decode(shown.pixel(x, y));
        if (!drawn) continue;
        if (last) {
            EXPECT_EQ(drawn->x(), last->x() + 1) << "screen column " << x;
            ++steps;
        }
        last = drawn;
    }
    EXPECT_GE(steps, control.width() - 2);
}

}  // namespace
