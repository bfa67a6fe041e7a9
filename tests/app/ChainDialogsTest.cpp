// The plane fit and rectangle dialogs, the rectify command's refusals and the way back through
// the chain with "<< Zurück".
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CPostedEvents.h"
#include "CTesseloDoc.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "controls/CListCtrlEx.h"
#include "dialogs/CErgebnisseAusgleichDlg.h"
#include "dialogs/CErgebnisseEbeneDlg.h"
#include "dialogs/CRechteckDlg.h"

namespace {

// Records the workflow steps posted to the main frame.
class StepRecorder : public QObject {
public:
    // WParam of each workflow-step message, in the order the main frame received them; SetUp
    // clears it, so each test compares only the steps that it caused itself.
    std::vector<int> steps;

protected:
    // Returning false lets every event go on to the main frame as usual, so the recording leaves
    // the workflow under test unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == CPostedMessageEvent::TypeId()) {
            const auto* message = static_cast<CPostedMessageEvent*>(event);
            // Other posted messages pass through unrecorded; only the workflow step is of interest
            // here.
            if (message->Message() == msg::WM_APP_WORKFLOW_STEP)
                steps.push_back(int(message->WParam()));
        }
        return false;
    }
};

// The helpers bind the dialogs' pointer fields to the document's own vectors and values, so
// whatever a dialog writes can be checked directly in m_doc after it closes.
class ChainDialogsTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        m_doc->m_image.Create(100, 100, 24, FORMAT_BMP);
        // Events already queued by the setup are delivered before the list is cleared, so that
        // steps they post do not leak into a test's expectations.
        App()->MainFrame()->installEventFilter(&m_steps);
        ProcessEvents();
        m_steps.steps.clear();
    }

    // Each field gets the address of the matching vector of m_points, so OnPointOff and the fit
    // write straight into the document; the list must outlive the dialog.
    std::unique_ptr<CErgebnisseEbeneDlg> PlaneDialog() {
        auto dialog = std::make_unique<CErgebnisseEbeneDlg>();
        CControlPointList& p = m_doc->m_points;
        dialog->m_names = &p.names;
        dialog->m_x = &p.x;
        dialog->m_y = &p.y;
        dialog->m_r1 = &p.r1;
        dialog->m_r2 = &p.r2;
        dialog->m_r3 = &p.r3;
        dialog->m_use3D = &p.use3D;
        dialog->m_use2D = &p.use2D;
        return dialog;
    }

    // The 3D flag, the sizes and the corner coordinates are bound by address; a width or height
    // typed into the dialog therefore reaches m_doc even when the dialog is cancelled.
    std::unique_ptr<CRechteckDlg> RectangleDialog() {
        auto dialog = std::make_unique<CRechteckDlg>();
        dialog->m_is3D = &m_doc->m_is3D;
        dialog->m_width = &m_doc->m_rectWidth;
        dialog->m_height = &m_doc->m_rectHeight;
        dialog->m_cornerX = &m_doc->m_corners.x;
        dialog->m_cornerY = &m_doc->m_corners.y;
        return dialog;
    }

    // A member that is destroyed with the test; Qt removes a deleted event filter from the main
    // frame by itself.
    StepRecorder m_steps;
};

// Shared by the collinear and the identical case, which both have to be refused with this same
// text.
const char* const kNoPlane =
    "Punkte sind nicht flächig angerordnet,\nsondern liegen auf einer Gerade oder\nsind "
    "ident.\n\nEbene kann nicht berechnet werden";

}  // namespace

// A refusal means exactly one message, DoModal returning Rejected, and no further dialog in the
// chain.
TEST_F(ChainDialogsTest, PlaneFitRefusesTooFewAndCollinearPointsAndClosesAsCancelled) {
    const struct {
        const char* name;
        std::vector<std::array<double, 3>> points;  // R1, R2, R3
        // One 3D flag per point; in "two switched on" three points are given but only two count,
        // so the minimum of three is not reached.
        std::vector<int> use3D;
        const char* message;
    } cases[] = {
        {"two switched on",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {1, 1, 0},
         "Zu wenig Punkte für Berechnung der Ebene\n\nMindestens 3 Punkte notwendig"},
        {"on a line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {1, 1, 1, 1}, kNoPlane},
        {"identical", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {1, 1, 1}, kNoPlane},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Points and messages are reset for every case, so the size check of 1 sees only this
        // case's message.
        m_doc->m_points.Clear();
        m_ui.messages.clear();
        // The arguments are name, two zero image coordinates, R1 to R3, the 2D flag 1 and the
        // case's 3D flag.
        for (size_t i = 0; i < c.points.size(); ++i)
            m_doc->m_points.Append(QString::number(i), 0, 0, c.points[i][0], c.points[i][1],
                                   c.points[i][2], 1, c.use3D[i]);
        EXPECT_EQ(PlaneDialog()->DoModal(), QDialog::Rejected);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages[0], c.message);
        EXPECT_TRUE(m_dialogsRun.empty());
    }
}

// a to b runs 10 along R1 and a to c 10 along R3, with R2 fixed at 50, so the plane is R2 = 50; d,
// switched off in 3D, lies 1 off in R2.
TEST_F(ChainDialogsTest, PlaneFitThroughThreePointsAndAHorizontalPlane) {
    // Three points of a vertical facade running east, and a fourth one switched off.
    m_doc->m_points.Append("a", 0, 0, 100.0, 50.0, 10.0);
    m_doc->m_points.Append("b", 0, 0, 110.0, 50.0, 10.0);
    m_doc->m_points.Append("c", 0, 0, 100.0, 50.0, 20.0);
    m_doc->m_points.Append("d", 0, 0, 105.0, 51.0, 15.0, 1, 0);
    auto dialog = PlaneDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    auto* list = dialog->findChild<CListCtrlEx*>(QStringLiteral("1012"));
    ASSERT_EQ(list->GetItemCount(), 4);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list->GetItemTextStr(r, 3).trimmed().remove(QLatin1Char('-')),
                  QStringLiteral("0.000"));
    // Column 4 holds "JA" for a point used in the fit and stays empty for the switched-off d.
    EXPECT_EQ(list->GetItemTextStr(0, 4), QStringLiteral("JA"));
    EXPECT_EQ(list->GetItemTextStr(3, 4), QString());
    // The switched-off point lies 1 m off the plane.
    EXPECT_NEAR(std::fabs(list->GetItemTextStr(3, 3).toDouble()), 100.0, 1e-9);
    // A is horizontal along the facade, B vertical; the plane coordinates keep distances.
    const double* plane = m_doc->m_plane;
    // plane[3..5] is A and plane[6..8] is B; A must lie along R1 with no R3 part, and B along R3,
    // with either sign allowed.
    EXPECT_NEAR(std::fabs(plane[3]), 1.0, 1e-9);
    EXPECT_NEAR(plane[5], 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(plane[8]), 1.0, 1e-9);
    // In plane coordinates a to b is 10 along X2e and a to c 10 along Z2e, while a and b share
    // Z2e, so distances in the plane are kept.
    EXPECT_NEAR(std::fabs(dialog->X2e()[1] - dialog->X2e()[0]), 10.0, 1e-9);
    EXPECT_NEAR(std::fabs(dialog->Z2e()[2] - dialog->Z2e()[0]), 10.0, 1e-9);
    EXPECT_NEAR(dialog->Z2e()[1], dialog->Z2e()[0], 1e-9);
    // The step is posted, not sent: nothing arrives until the queue is processed, and then a
    // single 5.
    EXPECT_EQ(m_steps.steps, std::vector<int>{});
    ProcessEvents();
    EXPECT_EQ(m_steps.steps, std::vector<int>{5});

    // Switching a point off here changes its 2D flag only.
    list->SelectItem(1, true);
    dialog->OnPointOff();
    EXPECT_EQ(m_doc->m_points.use2D, (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(m_doc->m_points.use3D, (std::vector<int>{1, 1, 1, 0}));

    // A horizontal plane: A = (1, 0, 0), B = (0, 1, 0) in the document's order.
    m_doc->m_points.Clear();
    // Four points at height 7 that are not on a line, so the fit yields a plane.
    for (const auto& [e, n] : {std::pair{0.0, 0.0}, {4.0, 1.0}, {1.0, 5.0}, {3.0, 3.0}})
        m_doc->m_points.Append("h", 0, 0, e, n, 7.0);
    auto horizontal = PlaneDialog();
    ASSERT_TRUE(horizontal->OnInitDialog());
    const double expected[6] = {1, 0, 0, 0, 1, 0};
    // Compared exactly: a level plane has to give these exact unit axes, not ones shifted by
    // rounding.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m_doc->m_plane[3 + k], expected[k]) << k;
    // plane[2] takes the common height of the points.
    EXPECT_NEAR(m_doc->m_plane[2], 7.0, 1e-9);
}

// Points all at one height leave rounding noise in the fitted normal's horizontal components.
// Taken for a tilt, the noise would choose the plane's axes, and the ground plan would come out
// turned by an arbitrary angle.
TEST_F(ChainDialogsTest, ALevelGroundPlanKeepsEastAndNorthWhateverItsHeightAndPlace) {
    const struct {
        const char* name;
        std::array<double, 3> place;                    // east, north, height of the plan
        std::vector<std::pair<double, double>> points;  // east, north from there
    } cases[] = {
        {"floor at 0.1 m", {0.0, 0.0, 0.1}, {{0, 0}, {4, 1}, {1, 5}, {3, 3}}},
        {"three points at 362.3 m", {0.0, 0.0, 362.3}, {{3.2, 10}, {10.7, 11.1}, {14.5, 14.9}}},
        {"six points at 272.9 m",
         {352.0, 140.0, 272.9},
         {{15.6, 16.9}, {13, 18.8}, {15.9, 12.7}, {5.5, 15.2}, {1.7, 6.3}, {9.1, 12}}},
        {"three points in grid coordinates",
         {542560.0, 5483640.0, 197.2},
         {{12.3, 16.7}, {2.2, 0.1}, {3.1, 6.2}}},
        {"six points in grid coordinates",
         {551771.0, 5223240.0, 14.3},
         {{11.5, 18.1}, {10.9, 2.9}, {14.1, 11.6}, {16.7, 0.9}, {5, 19.3}, {19, 1.1}}},
    };
    // Image x = 100 + 20 e grows to the east and image y = 500 - 20 n shrinks to the north, as in
    // a photo taken from above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc->m_points.Clear();
        // Photographed from above: east to the right, north upwards in the image.
        for (const auto& [e, n] : c.points)
            m_doc->m_points.Append("g", 100 + 20 * e, 500 - 20 * n, c.place[0] + e, c.place[1] + n,
                                   c.place[2]);
        auto dialog = PlaneDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        // A runs west (so that X2e runs east, as the photo's x does), B north.
        const double axes[6] = {-1, 0, 0, 0, 1, 0};
        // Exact here as well: at every height and place, noise in the normal must not turn the
        // axes away from west and north.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m_doc->m_plane[3 + k], axes[k]) << k;
        // The differences are taken against the first point so that the plane's origin does not
        // matter; 1e-6 leaves room for rounding at grid coordinates in the millions.
        for (size_t i = 1; i < c.points.size(); ++i) {
            EXPECT_NEAR(dialog->X2e()[i] - dialog->X2e()[0], c.points[i].first - c.points[0].first,
                        1e-6)
                << i;
            EXPECT_NEAR(dialog->Z2e()[i] - dialog->Z2e()[0],
                        c.points[i].second - c.points[0].second, 1e-6)
                << i;
        }
    }

    // A slope of 1e-8, far above the noise, is a tilt: A runs along the level line, across
    // the slope to the north-east.
    m_doc->m_points.Clear();
    // The height rises 1e-8 per unit of e and of n, so the level lines run along e = -n.
    for (const auto& [e, n] : {std::pair{0.0, 0.0}, {20.0, 1.0}, {19.0, 15.0}, {1.0, 14.0}})
        m_doc->m_points.Append("t", 100 + 20 * e, 500 - 20 * n, e, n, 50.0 + 1e-8 * (e + n));
    auto tilted = PlaneDialog();
    ASSERT_TRUE(tilted->OnInitDialog());
    // A lies along a level line: its east and north parts are of size sqrt(0.5) and opposite in
    // sign, and it has no height part.
    EXPECT_NEAR(std::fabs(m_doc->m_plane[3]), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(m_doc->m_plane[3] + m_doc->m_plane[4], 0.0, 1e-6);
    EXPECT_NEAR(m_doc->m_plane[5], 0.0, 1e-6);
}

// Labels follow the corners' positions in the image, not the order of measuring. With y growing
// downwards, (10, 90) is left bottom, hence "LU" first in both of the first two cases. Three
// corners get no labels, but the list still shows a row for each one.
TEST_F(ChainDialogsTest, RectangleCornersAreLabelledWhateverTheMeasuringOrder) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        QStringList labels;
    } cases[] = {
        {"clockwise from left bottom",
         {{10, 90}, {12, 10}, {88, 12}, {90, 88}},
         {"LU", "LO", "RO", "RU"}},
        {"counter-clockwise from left bottom",
         {{10, 90}, {90, 88}, {88, 12}, {12, 10}},
         {"LU", "RU", "RO", "LO"}},
        // From below: the top edge is shorter and the right bottom corner lies lowest.
        {"right bottom lowest", {{30, 10}, {70, 12}, {95, 95}, {5, 90}}, {"LO", "RO", "RU", "LU"}},
        {"three corners", {{10, 90}, {12, 10}, {88, 12}}, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc->m_corners.Clear();
        for (const auto& [x, y] : c.corners) m_doc->m_corners.Append(x, y);
        auto dialog = RectangleDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        EXPECT_EQ(dialog->Labels(), c.labels);
        auto* list = dialog->findChild<CListCtrlEx*>(QStringLiteral("1010"));
        EXPECT_EQ(list->GetItemCount(), int(c.corners.size()));
    }
}

// Each photo is measured in all eight orders, starting from every corner and going both ways, so
// the labels must depend on geometry alone.
TEST_F(ChainDialogsTest, RectangleCornersOfATurnedOrTiltedPhotoAreLabelledInEveryOrder) {
    // The image corners of a rectangle as "LU", "LO", "RO", "RU" (x right, y down).
    const struct {
        const char* name;
        double x[4], y[4];
    } photos[] = {
        {"upright, bottom corners on one row", {10, 10, 90, 90}, {80, 20, 20, 80}},
        {"from below", {10, 25, 75, 90}, {82, 20, 20, 80}},
        {"from above, right bottom lowest", {25, 10, 90, 75}, {80, 20, 20, 82}},
        {"turned 10 degrees clockwise", {5.4, 15.8, 94.6, 84.2}, {72.6, 13.5, 27.4, 86.5}},
        {"turned 10 degrees counter-clockwise", {15.8, 5.4, 84.2, 94.6}, {86.5, 27.4, 13.5, 72.6}},
    };
    const QStringList names = {"LU", "LO", "RO", "RU"};
    for (const auto& photo : photos)
        for (int first = 0; first < 4; ++first)
            for (int step : {1, -1}) {
                SCOPED_TRACE(testing::Message()
                             << photo.name << ", from " << names[first].toStdString()
                             << (step > 0 ? " clockwise" : " counter-clockwise"));
                m_doc->m_corners.Clear();
                QStringList expected;
                for (int k = 0; k < 4; ++k) {
                    // The same wrapped index picks both the coordinates and the expected name, so
                    // the expectation follows whatever order this walk produces.
                    const int corner = CRechteckDlg::WrapIndex(first + step * k, 4);
                    m_doc->m_corners.Append(photo.x[corner], photo.y[corner]);
                    expected << names[corner];
                }
                auto dialog = RectangleDialog();
                ASSERT_TRUE(dialog->OnInitDialog());
                EXPECT_EQ(dialog->Labels(), expected);
            }
}

// OK with only three corners is refused with the message about the incomplete rectangle.
TEST_F(ChainDialogsTest, RectangleRefusesMissingCornersAndInvalidSizes) {
    for (const auto& [x, y] : {std::pair{10.0, 90.0}, {12.0, 10.0}, {88.0, 12.0}})
        m_doc->m_corners.Append(x, y);
    auto three = RectangleDialog();
    ASSERT_TRUE(three->OnInitDialog());
    three->OnOK();
    EXPECT_EQ(m_ui.messages.back(), "Rechteck ist unvollständig\n\nBitte fehlende Punkte messen");

    // From here on the rectangle is complete, so only the width and the height can be refused.
    m_doc->m_corners.Append(90, 88);
    const struct {
        const char* width;
        const char* height;
        const char* message;
    } cases[] = {{"---", "5", "Breite ist ungültig"},
                 {"0", "5", "Breite muss größer 0 sein"},
                 {"8", "abc", "Höhe ist ungültig"},
                 {"8", "-1", "Höhe muss größer 0 sein"}};
    // "Weiter >>" clicked, or Enter in the height field: the focus stays where it was, nothing
    // selected.
    for (const char* from : {"1", "1026"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.message) + " from " + from);
            auto dialog = RectangleDialog();
            ASSERT_TRUE(dialog->OnInitDialog());
            // The dialog is shown so that focus and key clicks take effect.
            Show(*dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("1025"))->setText(QLatin1String(c.width));
            auto* height = dialog->findChild<QLineEdit*>(QStringLiteral("1026"));
            height->setText(QLatin1String(c.height));
            QWidget* control = dialog->findChild<QWidget*>(QLatin1String(from));
            // For "1026" the control is the height field itself: it gets focus with its text
            // deselected, so the later check proves the refusal selected nothing.
            if (control == height) {
                height->setFocus(Qt::MouseFocusReason);
                height->deselect();
                QTest::keyClick(height, Qt::Key_Return);
            } else {
                QTest::mouseClick(control, Qt::LeftButton);
            }
            // Each refusal keeps the dialog open, not accepted and with no next dialog, and leaves
            // the focus on the control the action came from.
            EXPECT_EQ(m_ui.messages.back(), c.message);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(m_dialogsRun.empty());
            ASSERT_NE(dialog->focusWidget(), nullptr);
            EXPECT_EQ(dialog->focusWidget()->objectName(), QLatin1String(from));
            for (const char* id : {"1025", "1026"})
                EXPECT_EQ(dialog->findChild<QLineEdit*>(QLatin1String(id))->selectedText(), "")
                    << id;
        }
    // The size typed last stays in the document, and cancelling stores it as well.
    EXPECT_EQ(m_doc->m_rectHeight, -1.0);
    // After the loop the last case's height of -1 is still in the document.
    auto dialog = RectangleDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // "4,5" is stored as 4.5, so a comma is taken as the decimal separator; the cancel button
    // still stores it, with the width 8 typed last.
    dialog->findChild<QLineEdit*>(QStringLiteral("1026"))->setText(QStringLiteral("4,5"));
    dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(m_doc->m_rectHeight, 4.5);
    EXPECT_EQ(m_doc->m_rectWidth, 8.0);
    EXPECT_EQ(m_doc->m_is3D, 1);
}

// The stored choice selects one of the 2D systems; any other stored value leaves the first.
TEST_F(ChainDialogsTest, RectangleTargetGetsTheChosen2DSystem) {
    for (const auto& [x, y] : {std::pair{10.0, 90.0}, {12.0, 10.0}, {88.0, 12.0}, {90.0, 88.0}})
        m_doc->m_corners.Append(x, y);
    const struct {
        int stored;
        int target;
    } cases[] = {{2, 2}, {3, 3}, {4, 4}, {0, 2}, {1, 2}, {7, 2}, {-1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The choice is written before the dialog is built, so this run of the rectangle dialog
        // works with the new value.
        WriteSetting(settings::kKoosysRect, c.stored);
        auto dialog = RectangleDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->findChild<QLineEdit*>(QStringLiteral("1025"))->setText(QStringLiteral("8"));
        dialog->findChild<QLineEdit*>(QStringLiteral("1026"))->setText(QStringLiteral("5"));
        // -2 is no valid choice, so a script that never ran shows up as a mismatch.
        int handedOn = -2;
        // The next dialog, the adjustment results, records the system handed to it and is
        // rejected, which ends the chain there.
        m_dialogScripts.push_back([&handedOn](QDialog& results) {
            handedOn = static_cast<CErgebnisseAusgleichDlg&>(results).m_targetKoosys;
            return int(QDialog::Rejected);
        });
        // Stored 2, 3 and 4 pass through unchanged; 0, 1, 7 and -1 all fall back to 2.
        dialog->OnOK();
        EXPECT_EQ(handedOn, c.target);
    }
}

TEST_F(ChainDialogsTest, RectifyCommandRefusesAnEmptyDocumentAndCancelPostsStepTwo) {
    // With nothing measured, the command is handled but refused with the control-point message,
    // and no dialog is opened.
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_RECTIFY));
    m_doc->m_measureMode = 0;
    // With m_measureMode set to 0, the refusal turns to the missing rectangle instead.
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_RECTIFY));
    ASSERT_EQ(m_ui.messages.size(), 2u);
    EXPECT_EQ(m_ui.messages[0],
              "Es sind noch keine Passpunkte gemessen.\n\nBitte zuerst Passpunkte messen");
    EXPECT_EQ(m_ui.messages[1],
              "Es ist noch kein Punkt des Rechteck gemessen.\n\nBitte zuerst Rechteck messen");
    EXPECT_TRUE(m_dialogsRun.empty());

    // The rectangle dialog cancelled.
    m_doc->m_corners.Append(1, 1);
    // With one corner the command opens dialog "151"; it is cancelled and the steps 3 and then 2
    // are posted.
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_RECTIFY));
    ProcessEvents();
    EXPECT_EQ(m_dialogsRun, std::vector<QString>{QStringLiteral("151")});
    EXPECT_EQ(m_steps.steps, (std::vector<int>{3, 2}));

    // A target document offers no rectification.
    m_doc->m_isSource = 0;
    // The command is not handled at all for a document whose m_isSource is 0.
    EXPECT_FALSE(App()->RouteCommand(cmd::ID_RECTIFY));
}

TEST_F(ChainDialogsTest, BackFromTheLaterStepsReturnsToTheReferencePointsDialog) {
    m_doc->m_koosys = 2;
    m_doc->m_is3D = 0;
    // Four points at the corners of a square in the image, with R1 at 0, R2 = x / 10 and R3 = -y /
    // 10.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        m_doc->m_points.Append("p", x, y, 0.0, x / 10, -y / 10);
    int results = 0;
    auto clickOk = [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        return dialog.result();
    };
    auto back = [](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
        return dialog.result();
    };
    // Each "Weiter >>" click on the first dialog runs the later dialogs nested inside it and comes
    // back to it. The dialog never closes as accepted, so results must stay 0. Its own "2" click
    // ends the chain.
    m_dialogScripts.push_back([&](QDialog& dialog) {
        // "Weiter >>" three times: back from the distortion step once and from the
        // adjustment results twice.
        for (int k = 0; k < 3; ++k) {
            dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
            results += dialog.result() == QDialog::Accepted;
        }
        dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
        return dialog.result();
    });
    // Consumed in order by the nested dialogs: 163 back, 163 on, 136 back, 163 on, 136 back, which
    // gives the list checked below.
    m_dialogScripts.insert(m_dialogScripts.end(), {back, clickOk, back, clickOk, back});
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_RECTIFY));
    ProcessEvents();
    EXPECT_EQ(results, 0);
    EXPECT_EQ(m_dialogsRun, (std::vector<QString>{"134", "163", "163", "136", "163", "136"}));
    // Each return to the first dialog posts 3 again, and its final cancel ends with 3, 2, as in
    // the cancelled rectangle case.
    EXPECT_EQ(m_steps.steps, (std::vector<int>{3, 4, 3, 4, 6, 3, 4, 6, 3, 2}));
    EXPECT_EQ(GetActiveDocument(), m_doc);
    // Going back through the whole chain leaves the source document active and its distortion flag
    // at 0.
    EXPECT_EQ(m_doc->m_distortionCorrected, 0);
}
