// Where things land, end to end: a synthetic facade photo with round marks at known positions,
// a perfect camera and perfect control points (or the exact corners of a rectangle), rectified
// through the real dialogs at several pixel sizes, nearest and bilinear, in a 2D and a 3D system
// and by the rectangle route. Every mark's centre must come out where its coordinates say: in
// the target image, through the saved world file, and as the coordinates dialog lists it after
// a pick in the magnifier at high magnification and at 1:1.
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <cmath>

#include "CMainFrame.h"
#include "CTesseloView.h"
#include "RectifyChainFixture.h"
#include "controls/CListCtrlEx.h"
#include "controls/CZoomPickerCtrl.h"
#include "dialogs/CPunktAuswaehlenDlg.h"

namespace {

// The 3D case's facade plane, east, north, height in metres: a facade point (X, Y) lies at
// O + X U + Y V.
constexpr double kO[3] = {500.0, 800.0, 40.0};
const double kU[3] = {std::cos(0.3), std::sin(0.3), 0.0};
const double kV[3] = {0.0, 0.0, 1.0};

constexpr RGBQUAD kRed{0, 0, 255, 0};

// The rectangle of the rectangle route on the facade, metres, with a mark on each corner; the
// target places its left bottom corner at (0, 0).
constexpr double kLeft = 0.5, kBottom = 0.5, kRight = 9.5, kTop = 6.5;

enum class Route { ControlPoints, Rectangle };

struct MarkCase {
    const char* name;
    Route route;
    int koosys;    // of the target; 2: "Rechts, Hoch"; 0: east, north, height
    double pixel;  // metres
    bool interpolate;
};

// An offset in target pixels, right and down.
struct Offset {
    double x = 0, y = 0;
};

// A pick in the magnifier, by the sight of it: the mark's centre as the magnifier shows it is
// found from the control's own picture, and the control pixel under that centre is clicked.
enum class Magnifier { High, OneToOne };

// The redness of a colour: 255 on a mark, 0 on the black and white cells, in between at a
// mark's edge in proportion to the mark's share.
int Redness(int red, int green) { return std::max(0, red - green); }

// The mean offset and the largest miss of a set of offsets.
struct Misses {
    Offset mean;
    double largest = 0;
};

Misses Summarise(const std::vector<Offset>& offsets) {
    Misses m;
    for (const Offset& o : offsets) {
        m.mean.x += o.x / double(offsets.size());
        m.mean.y += o.y / double(offsets.size());
        m.largest = std::max({m.largest, std::fabs(o.x), std::fabs(o.y)});
    }
    return m;
}

// The mean offsets within `mean` pixel in both directions, every one within `largest`.
void ExpectWithin(const Misses& m, double mean, double largest) {
    EXPECT_LT(std::fabs(m.mean.x), mean) << "mean " << m.mean.x << ", " << m.mean.y;
    EXPECT_LT(std::fabs(m.mean.y), mean) << "mean " << m.mean.x << ", " << m.mean.y;
    EXPECT_LT(m.largest, largest);
}

class MarkPositionTest : public RectifyChainFixture,
                         public ::testing::WithParamInterface<MarkCase> {
protected:
    void SetUp() override {
        RectifyChainFixture::SetUp();
        m_facade.lens = SyntheticFacade::Lens{0.0, 0.0, 0.0, 0.0, 0.0};
        // A mark near the middle of every inner cell, clear of the cells' edges. The shifts
        // spread the marks' positions over the phases of every pixel grid, so that the
        // quantisation of a click does not repeat from mark to mark.
        for (int Y = 1; Y <= 5; ++Y)
            for (int X = 1; X <= 8; ++X) {
                const int k = int(m_facade.marks.size());
                const double dx = 0.15 * (std::fmod(k * 0.618034, 1.0) - 0.5);
                const double dy = 0.15 * (std::fmod(k * 0.414214, 1.0) - 0.5);
                m_facade.marks.push_back({X + 0.5 + dx, Y + 0.5 + dy, kRed});
            }
        if (GetParam().route == Route::Rectangle)
            for (const auto& [X, Y] :
                 {std::pair{kLeft, kBottom}, {kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}})
                m_facade.marks.push_back({X, Y, kRed});
        OpenPhoto();
        App()->MainFrame()->resize(1000, 800);
        App()->MainFrame()->show();
    }

    // The 3D point of a facade point.
    static std::array<double, 3> At(double X, double Y) {
        std::array<double, 3> p{};
        for (int k = 0; k < 3; ++k) p[size_t(k)] = kO[k] + X * kU[k] + Y * kV[k];
        return p;
    }

    // The target's 2D coordinates of a facade point: the facade coordinates themselves in the
    // 2D system, taken from the rectangle's left bottom corner by the rectangle route, the plane
    // coordinates (u, v) with P = S - u A + v B in the 3D one.
    void TargetCoordinates(const CTesseloDoc& target, double X, double Y, double& u,
                           double& v) const {
        if (GetParam().route == Route::Rectangle) {
            u = X - kLeft;
            v = Y - kBottom;
            return;
        }
        if (GetParam().koosys != 0) {
            u = X;
            v = Y;
            return;
        }
        PlaneCoordinates(target, At(X, Y), u, v);
    }

    // Least-squares plane coordinates of a 3D point.
    static void PlaneCoordinates(const CTesseloDoc& target, const std::array<double, 3>& p,
                                 double& u, double& v) {
        const double* s = target.m_plane;
        const double* a = target.m_plane + 3;
        const double* b = target.m_plane + 6;
        double aa = 0, ab = 0, bb = 0, ad = 0, bd = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = p[size_t(k)] - s[k];
            aa += a[k] * a[k];
            ab += a[k] * b[k];
            bb += b[k] * b[k];
            ad += a[k] * d;
            bd += b[k] * d;
        }
        // d = -u A + v B.
        const double det = -aa * bb + ab * ab;
        u = (ad * bb - ab * bd) / det;
        v = (-aa * bd + ab * ad) / det;
    }

    // Where a facade point lies in the target, as stored points count: whole values at pixel
    // centres, x right, y down.
    QPointF TruePixel(const CTesseloDoc& target, double X, double Y) const {
        double u, v;
        TargetCoordinates(target, X, Y, u, v);
        const double w = target.m_image.GetWidth(), h = target.m_image.GetHeight();
        return {(u - target.m_extentLeft) / (target.m_extentRight - target.m_extentLeft) * w - 0.5,
                (target.m_extentTop - v) / (target.m_extentTop - target.m_extentBottom) * h - 0.5};
    }

    // The red-weighted centre of the pixels within `radius` of `around` (x right, y down,
    // whole values at pixel centres).
    static QPointF Centroid(const CRaster& image, QPointF around, double radius) {
        const int h = int(image.GetHeight());
        double sum = 0, sx = 0, sy = 0;
        for (int t = int(around.y() - radius); t <= int(around.y() + radius) + 1; ++t)
            for (int i = int(around.x() - radius); i <= int(around.x() + radius) + 1; ++i) {
                if (std::hypot(i - around.x(), t - around.y()) > radius) continue;
                const RGBQUAD c = image.GetPixelColor(i, h - 1 - t);
                const int weight = Redness(c.rgbRed, c.rgbGreen);
                sum += weight;
                sx += weight * i;
                sy += weight * t;
            }
        return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1e9, -1e9);
    }

    // How far the marks' red-weighted centres in an image lie from where they should be.
    Misses CentreOffsets(const CRaster& image, const std::vector<QPointF>& places) const {
        std::vector<Offset> offsets;
        for (const QPointF& p : places) {
            const QPointF seen = Centroid(image, p, Window());
            offsets.push_back({seen.x() - p.x(), seen.y() - p.y()});
        }
        return Summarise(offsets);
    }

    // A mark's radius in target pixels, and the radius that takes in the whole mark.
    double MarkPixels() const { return SyntheticFacade::kMarkRadius / GetParam().pixel; }
    double Window() const { return MarkPixels() + 3.0; }

    // Picks every mark with the points tool as the user does: a drag around it, the
    // magnifier, a click on the mark's centre as the magnifier shows it.
    void PickMarks(CTesseloDoc& target, const std::vector<QPointF>& truth, Magnifier magnifier) {
        CTesseloView* view = target.GetFirstView();
        // At zoom 1 a region as large as the magnifier shows one image pixel a control pixel.
        view->SetZoom(1.0);
        view->Repaint();
        view->viewport()->grab();
        view->m_tool = 3;
        target.m_measurePoints.Clear();
        for (const QPointF& mark : truth) {
            const double half = magnifier == Magnifier::High ? Window() : 200.0;
            const QPointF centre =
                view->DisplayToScrolled(view->ImageToDisplay(mark + QPointF(0.5, 0.5)));
            const QPoint a(int(std::lround(centre.x() - half)),
                           int(std::lround(centre.y() - half)));
            const QRect region(a, QSize(int(2 * half), int(2 * half)));
            m_dialogScripts.push_back([this](QDialog& d) {
                CZoomPickerCtrl* picker = static_cast<CPunktAuswaehlenDlg&>(d).Picker();
                const QImage shown = picker->grab().toImage();
                m_scales.push_back(picker->GetScaleX());
                // The mark in the middle; its neighbours lie a metre away.
                const double reach = Window() * picker->GetScaleX();
                const QPointF middle(shown.width() / 2.0, shown.height() / 2.0);
                double sum = 0, sx = 0, sy = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        if (std::hypot(x + 0.5 - middle.x(), y + 0.5 - middle.y()) > reach)
                            continue;
                        const QRgb c = shown.pixel(x, y);
                        const int weight = Redness(qRed(c), qGreen(c));
                        sum += weight;
                        sx += weight * (x + 0.5);
                        sy += weight * (y + 0.5);
                    }
                EXPECT_GT(sum, 0);
                if (sum > 0)
                    QTest::mouseClick(picker, Qt::LeftButton, {},
                                      QPoint(int(std::floor(sx / sum)), int(std::floor(sy / sum))));
                ProcessEvents();  // the posted pick reaches the dialog
                return d.result();
            });
            ASSERT_EQ(view->PickPointInRegion(region), 1);
        }
        ASSERT_EQ(target.m_measurePoints.Size(), int(truth.size()));
    }

    // The coordinates of the measured points as the coordinates dialog lists them (the
    // system's columns), as target coordinates (u, v).
    std::vector<QPointF> ListedCoordinates(CTesseloDoc& target) {
        std::vector<QPointF> listed;
        target.m_decimals = 6;
        m_dialogScripts.push_back([&](QDialog& dialog) {
            auto* list = dialog.findChild<CListCtrlEx*>(QStringLiteral("1044"));
            for (int row = 0; row < list->GetItemCount(); ++row) {
                const double first = list->GetItemTextStr(row, 1).toDouble();
                const double second = list->GetItemTextStr(row, 2).toDouble();
                if (GetParam().koosys != 0) {
                    listed.emplace_back(first, second);
                    continue;
                }
                double u, v;
                PlaneCoordinates(target, {first, second, list->GetItemTextStr(row, 3).toDouble()},
                                 u, v);
                listed.emplace_back(u, v);
            }
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(App()->RouteCommand(cmd::ID_FINISH_MEASURE));
        return listed;
    }

    std::vector<double> m_scales;
};

}  // namespace

TEST_P(MarkPositionTest, MarksLandWhereTheirCoordinatesSay) {
    const MarkCase& c = GetParam();
    if (c.route == Route::Rectangle) {
        MeasureRectangle(kLeft, kBottom, kRight, kTop);
    } else {
        m_source->m_koosys = c.koosys;
        m_source->m_is3D = c.koosys < 2 ? 1 : 0;
        std::vector<std::pair<double, double>> points;
        for (double Y : {0.5, 3.5, 6.5})
            for (double X : {0.5, 5.0, 9.5}) points.emplace_back(X, Y);
        MeasureControlPoints(points, [&](double X, double Y) {
            if (c.koosys != 0) return QStringLiteral("%1 %2").arg(X, 0, 'f', 9).arg(Y, 0, 'f', 9);
            const std::array<double, 3> p = At(X, Y);
            return QStringLiteral("%1 %2 %3")
                .arg(p[0], 0, 'f', 9)
                .arg(p[1], 0, 'f', 9)
                .arg(p[2], 0, 'f', 9);
        });
        m_dialogScripts.push_back(ClickOk);                    // no distortion correction
        if (c.koosys < 2) m_dialogScripts.push_back(ClickOk);  // the plane
    }
    m_dialogScripts.push_back([&c](QDialog& dialog) {
        auto& results = static_cast<CErgebnisseAusgleichDlg&>(dialog);
        results.findChild<QRadioButton*>(QStringLiteral("1022"))->click();
        results.findChild<CNumEdit*>(QStringLiteral("1018"))
            ->setText(QString::number(c.pixel * 100));
        results.OnKillFocusPixelSize();
        results.findChild<QCheckBox*>(QStringLiteral("1028"))->setChecked(c.interpolate);
        results.findChild<QPushButton*>(QStringLiteral("1"))->click();
        return results.result();
    });
    CTesseloDoc* target = RunChain();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->m_koosys, c.koosys);
    const CRaster& image = target->m_image;

    std::vector<QPointF> truth;
    for (const SyntheticFacade::Mark& mark : m_facade.marks)
        truth.push_back(TruePixel(*target, mark.X, mark.Y));

    // In the target: each mark's red-weighted centre. Bilinear samples put every mark within a
    // tenth of a pixel; the nearest ones move a disc's edge by up to half a pixel, which can
    // shift a single mark's centre by a quarter. On average both are exact.
    const double sampling = c.interpolate ? 0.1 : 0.3;
    const Misses inTarget = CentreOffsets(image, truth);
    ExpectWithin(inTarget, 0.05, sampling);

    // Through the world file of the saved image, in the extent's axes (systems 0 and 2).
    const QString saved = m_dir.filePath(QStringLiteral("marks.png"));
    target->m_worldFile = 1;
    ChooseFile(saved);
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_FILE_SAVE_AS));
    CRaster reloaded;
    ASSERT_TRUE(reloaded.Load(QFile::encodeName(saved).constData(), FORMAT_PNG));
    const std::vector<double> w = ReadWorldFile(saved);
    ASSERT_EQ(w.size(), 6u);
    std::vector<QPointF> placed;
    for (const SyntheticFacade::Mark& mark : m_facade.marks) {
        double u, v;
        TargetCoordinates(*target, mark.X, mark.Y, u, v);
        // The world file maps pixel (i, t) to (w4 + w0 i, w5 + w3 t).
        placed.emplace_back((u - w[4]) / w[0], (v - w[5]) / w[3]);
    }
    ExpectWithin(CentreOffsets(reloaded, placed), 0.05, sampling);

    // Picked in the magnifier and listed by the coordinates dialog.
    for (const Magnifier magnifier : {Magnifier::High, Magnifier::OneToOne}) {
        SCOPED_TRACE(magnifier == Magnifier::High ? "high magnification" : "1:1");
        m_scales.clear();
        PickMarks(*target, truth, magnifier);
        const std::vector<QPointF> listed = ListedCoordinates(*target);
        ASSERT_EQ(listed.size(), truth.size());
        std::vector<Offset> picked;
        const double p = c.pixel;
        for (size_t k = 0; k < listed.size(); ++k) {
            double u, v;
            TargetCoordinates(*target, m_facade.marks[k].X, m_facade.marks[k].Y, u, v);
            picked.push_back({(listed[k].x() - u) / p, (v - listed[k].y()) / p});
        }
        if (magnifier == Magnifier::High) {
            // Several magnifier pixels to an image pixel: the click falls within a tenth of a
            // pixel of the centre the magnifier shows, which is the mark's centre in the image.
            for (double scale : m_scales) EXPECT_GT(scale, 6.0);
            ExpectWithin(Summarise(picked), 0.1, inTarget.largest + 0.1);
            // The last four marks sit on the rectangle's corners, whose coordinates are the
            // width and height typed: each reads back within a tenth of a pixel.
            if (c.route == Route::Rectangle)
                EXPECT_LT(Summarise({picked.end() - 4, picked.end()}).largest, 0.1);
        } else {
            // One magnifier pixel an image pixel: each click is off by its quantisation, up to
            // half a pixel, and over 40 marks at every phase the offsets average out (their
            // spread is 0.29 pixel, that of their mean under 0.05).
            for (double scale : m_scales) EXPECT_EQ(scale, 1.0);
            ExpectWithin(Summarise(picked), 0.15, inTarget.largest + 0.5);
        }
        EXPECT_TRUE(m_dialogScripts.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MarkPositionTest,
    ::testing::Values(MarkCase{"Facade2cmNearest", Route::ControlPoints, 2, 0.02, false},
                      MarkCase{"Facade2cmBilinear", Route::ControlPoints, 2, 0.02, true},
                      MarkCase{"Facade5cmNearest", Route::ControlPoints, 2, 0.05, false},
                      MarkCase{"Facade5cmBilinear", Route::ControlPoints, 2, 0.05, true},
                      MarkCase{"Plane3D2cmNearest", Route::ControlPoints, 0, 0.02, false},
                      MarkCase{"Plane3D5cmBilinear", Route::ControlPoints, 0, 0.05, true},
                      MarkCase{"Rectangle2cmBilinear", Route::Rectangle, 2, 0.02, true},
                      MarkCase{"Rectangle5cmBilinear", Route::Rectangle, 2, 0.05, true}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });
