// Where a widget's screen pixels lie on a scaled device: the first whole screen pixel, the
// screen pixel under a reported pointer, the whole pixels inside, and drawing in screen pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "CScreenPixels.h"

namespace {

TEST(CScreenPixels, ScreenPixelsCountFromTheFirstWholeOneInTheWidget) {
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        for (const int place : {0, 1, 3, 301}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", widget at " << place);
            // A device of that ratio; the painter's translation stands for the widget's place
            // in its window, as the toolkit sets it up for a widget's paint.
            QImage device(1000, 1000, QImage::Format_RGB32);
            device.setDevicePixelRatio(ratio);
            device.fill(Qt::white);
            QPainter painter(&device);
            painter.translate(place, place);
            const CScreenPixels screen = CScreenPixels::OfPainter(painter);
            EXPECT_EQ(screen.Ratio(), ratio);
            const int first = int(std::ceil(place * ratio));
            EXPECT_DOUBLE_EQ(screen.Phase().x(), first - place * ratio);

            // Screen pixel (0, 0) is the first whole device pixel.
            screen.Apply(painter);
            painter.fillRect(QRect(0, 0, 1, 1), Qt::black);
            painter.end();
            EXPECT_EQ(device.pixel(first, first), qRgb(0, 0, 0));
            if (first > 0) EXPECT_EQ(device.pixel(first - 1, first), qRgb(255, 255, 255));
            EXPECT_EQ(device.pixel(first + 1, first), qRgb(255, 255, 255));

            // A pointer on device pixel p is reported at p / ratio - place; the pixel under it
            // and its centre.
            for (int p = first; p < first + 12; ++p) {
                const QPointF reported(p / ratio - place, p / ratio - place);
                EXPECT_EQ(screen.PixelUnder(reported), QPoint(p - first, p - first)) << p;
                EXPECT_EQ(screen.PointerCentre(reported),
                          QPointF(p - first + 0.5, p - first + 0.5));
            }
            // The whole device pixels inside a widget 7 logical pixels wide.
            const int end = int(std::floor((place + 7) * ratio));
            EXPECT_EQ(screen.Extent(QSize(7, 7)), QSize(end - first, end - first));
            // Logical and screen positions convert both ways.
            const QPointF logical(2.75, 4.5);
            const QPointF back = screen.ToLogical(screen.FromLogical(logical));
            EXPECT_NEAR(back.x(), logical.x(), 1e-12);
            EXPECT_NEAR(back.y(), logical.y(), 1e-12);
        }
    }
}

}  // namespace
