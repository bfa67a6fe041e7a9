// The coordinates dialog and the distance dialog on a target document: list, protocol,
// clipboard, deleting and moving points, export, and the distance text.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <cerrno>
#include <cstring>

#include "AppTestSupport.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "controls/CListCtrlEx.h"
#include "dialogs/CKoordinatenDlg.h"
#include "dialogs/CPunktbezeichnungDlg.h"
#include "dialogs/CStreckeDlg.h"

namespace {

// Each test gets a started program whose new document is a 100 x 50 target with three measured
// points and the polygon tool; the helpers reach the dialog's controls by object name, so each
// named control must exist with that type.
class CoordinatesDialogTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        // Its point (px, py), as points are stored (whole values at pixel centres), lies at
        // (1000.5 + px, 2049.5 - py).
        MakeTarget100x50();
        // Three decimals give the "1000.000" style of every number that follows.
        m_doc->m_decimals = 3;
        // DefaultExportName reads this title: the export test expects "Haus.dat" and a header
        // preset of "Haus".
        m_doc->SetTitle(QStringLiteral("ZIEL  -  /data/Haus.jpg"));
        // Tool 4 is the polygon tool, whose protocol adds the area, the perimeter and the side
        // lengths.
        View()->m_tool = 4;
        // Points (0, 0), (5, 0), (5, 5) in target coordinates, relative to (1000, 2000).
        m_doc->m_measurePoints.Append(QStringLiteral("1"), -0.5, 49.5);
        m_doc->m_measurePoints.Append(QStringLiteral("2"), 4.5, 49.5);
        m_doc->m_measurePoints.Append(QStringLiteral("3"), 4.5, 44.5);
    }

    CTesseloView* View() { return m_doc->GetFirstView(); }
    // The dialog's list of points, one row per measured point.
    CListCtrlEx* List(CKoordinatenDlg& d) { return d.findChild<CListCtrlEx*>("1044"); }
    QString Protocol(CKoordinatenDlg& d) {
        return d.findChild<QPlainTextEdit*>("1053")->toPlainText();
    }
    // Includes the fourth column, which stays empty when there is no height.
    QStringList Row(CKoordinatenDlg& d, int row) {
        QStringList texts;
        for (int c = 0; c < List(d)->columnCount(); ++c) texts << List(d)->GetItemTextStr(row, c);
        return texts;
    }
    // The header texts; in 2D the fourth title is empty.
    QStringList Titles(CKoordinatenDlg& d) {
        QStringList titles;
        for (int c = 0; c < List(d)->columnCount(); ++c)
            titles << List(d)->horizontalHeaderItem(c)->text();
        return titles;
    }
    // The names in the document's own order, which moving and deleting rows change.
    QStringList Names() const { return m_doc->m_measurePoints.names; }
};

TEST_F(CoordinatesDialogTest, PolygonProtocolGoesToTheClipboard) {
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    ASSERT_TRUE(dialog.OnInitDialog());
    // A target that is not 3D cannot choose radio button 1025, so 1024 ("2D") is the one checked.
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("1025")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("1024")->isChecked());
    EXPECT_EQ(Titles(dialog), QStringList({"Punkt", "Ost [m]", "Nord [m]", ""}));
    EXPECT_EQ(Row(dialog, 2), QStringList({"3", "1005.000", "2005.000", ""}));
    // Triangle (0,0), (5,0), (5,5): area 5 * 5 / 2 = 12.5 and perimeter 5 + 5 + 7.071 = 17.071;
    // each side length runs to the next point, and the last row closes back to point 1 (sqrt(50) =
    // 7.071).
    const QString expected = QString::fromUtf8(
        "Fläche = 12.500\r\n"
        "Umfang = 17.071\r\n"
        "\r\n"
        "Punkt       Ost         Nord    Seitenlänge\r\n"
        "1     1000.000 2000.000  5.000\r\n"
        "2     1005.000 2000.000  5.000\r\n"
        "3     1005.000 2005.000  7.071\r\n");
    EXPECT_EQ(dialog.m_protocol, expected);
    // m_protocol keeps CRLF line ends, while the edit field shows plain "\n".
    EXPECT_EQ(Protocol(dialog), QString(expected).replace("\r\n", "\n"));

    // Clearing first makes the check see only what OnCopy put there.
    QGuiApplication::clipboard()->clear();
    dialog.OnCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // The protocol is copied as the edit field holds it.
    dialog.findChild<QPlainTextEdit*>("1053")->setPlainText(QStringLiteral("A\nB"));
    dialog.OnCopy();
    // The copy turns the field's "\n" into "\r\n".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A\r\nB");

    View()->m_tool = 3;  // without the polygon tool: no area, no side lengths
    // FillList rebuilds the list and the protocol for the tool that is current now.
    dialog.FillList();
    EXPECT_EQ(dialog.m_protocol, QString::fromUtf8("Punkt       Ost         Nord\r\n"
                                                   "1     1000.000 2000.000\r\n"
                                                   "2     1005.000 2000.000\r\n"
                                                   "3     1005.000 2005.000\r\n"));
}

// With m_koosys 1 the columns read north before east, and the third column is a height.
TEST_F(CoordinatesDialogTest, A3DTargetShowsPlaneCoordinatesOrDashesWithoutAPlane) {
    m_doc->m_koosys = 1;
    m_doc->m_is3D = 1;
    m_doc->m_decimals = 1;
    View()->m_tool = 3;
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("1025")->isChecked());
    EXPECT_EQ(Titles(dialog), QStringList({"Punkt", "Nord [m]", "Ost [m]", "H [m]"}));
    // Until a plane is set, every coordinate of every row is shown as "---".
    EXPECT_EQ(Row(dialog, 0), QStringList({"1", "---", "---", "---"}));

    // S = (10, 20, 30), A = (1, 0, 0), B = (0, 0, 1): (u, v) lies at (10 - u, 20, 30 + v).
    const double plane[9] = {10, 20, 30, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(plane), std::end(plane), m_doc->m_plane);
    dialog.FillList();
    // Point 2 is (1005, 2000) in the target: (10 - 1005, 20, 30 + 2000) = (-995, 20, 2030), listed
    // as north 20, east -995, height 2030.
    EXPECT_EQ(Row(dialog, 1), QStringList({"2", "20.0", "-995.0", "2030.0"}));
    EXPECT_EQ(dialog.m_protocol, QString::fromUtf8("Punkt       Nord        Ost       Höhe\r\n"
                                                   "1     20.0 -990.0 2030.0\r\n"
                                                   "2     20.0 -995.0 2030.0\r\n"
                                                   "3     20.0 -995.0 2035.0\r\n"));

    // Under coordinate system 1 the 2D titles are "Rechts" and "Hoch", not the "Ost" and "Nord" of
    // the fixture's system 3.
    dialog.findChild<QRadioButton*>("1024")->click();  // "2D": the target coordinates
    EXPECT_EQ(Titles(dialog), QStringList({"Punkt", "Rechts [m]", "Hoch [m]", ""}));
    EXPECT_EQ(Row(dialog, 1), QStringList({"2", "1005.0", "2000.0", ""}));
}

TEST_F(CoordinatesDialogTest, DeleteAndMoveWorkOnTheDocumentsList) {
    m_doc->m_nextPointNumber = 4;
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    auto* deleteButton = dialog.findChild<QWidget*>("1027");
    // Delete stays disabled until a row is selected.
    EXPECT_FALSE(deleteButton->isEnabled());

    List(dialog)->SelectItem(0, true);
    EXPECT_TRUE(deleteButton->isEnabled());
    dialog.OnMoveUp();  // the first row cannot go up
    EXPECT_EQ(Names(), QStringList({"1", "2", "3"}));
    // Moving a row moves its name and its coordinates together, and the selection follows the row.
    dialog.OnMoveDown();
    EXPECT_EQ(Names(), QStringList({"2", "1", "3"}));
    EXPECT_EQ(List(dialog)->GetFirstSelected(), 1);
    EXPECT_EQ(m_doc->m_measurePoints.x, (std::vector<double>{4.5, -0.5, 4.5}));
    dialog.OnMoveDown();
    dialog.OnMoveDown();  // the last row cannot go down
    EXPECT_EQ(Names(), QStringList({"2", "3", "1"}));
    EXPECT_EQ(List(dialog)->GetFirstSelected(), 2);
    // Rows 2, 3, 1 go round the same triangle, so the rebuilt protocol keeps the area 12.5.
    EXPECT_TRUE(dialog.m_protocol.contains("Fläche = 12.500"));

    dialog.OnDelete();  // the last row: the selection moves to the new last row
    EXPECT_EQ(Names(), QStringList({"2", "3"}));
    EXPECT_EQ(List(dialog)->GetFirstSelected(), 1);
    // The next number is kept while points remain.
    EXPECT_EQ(m_doc->m_nextPointNumber, 4);
    dialog.OnDelete();
    dialog.OnDelete();
    EXPECT_EQ(m_doc->m_measurePoints.Size(), 0);
    // Once the list is empty, numbering starts again at 1 and the protocol is empty.
    EXPECT_EQ(m_doc->m_nextPointNumber, 1);
    EXPECT_EQ(dialog.m_protocol, QString());

    m_doc->m_measurePoints.Append(QStringLiteral("9"), 1, 1);
    m_doc->m_nextPointNumber = 10;
    // Deleting all asks nothing: no message is recorded.
    dialog.OnDeleteAll();
    EXPECT_EQ(m_doc->m_measurePoints.Size(), 0);
    EXPECT_EQ(m_doc->m_measurePoints.x.size(), 0u);
    EXPECT_EQ(m_doc->m_nextPointNumber, 1);
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(CoordinatesDialogTest, DefaultExportName) {
    // The "ZIEL  -  " prefix and the path are dropped, and only the last extension is replaced
    // ("b.c.tif" gives "b.c.dat").
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("ZIEL  -  /data/Haus.jpg"), "Haus.dat");
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("ZIEL  -  unbenannt"), "unbenannt.dat");
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("Veltrano3"), "Veltrano3.dat");
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("QUELLE  -  /a/b.c.tif"), "b.c.dat");
    // A title with nothing after the prefix keeps the whole title; an empty title gives "*.dat".
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("ZIEL  -  "), "ZIEL  -  .dat");  // too short
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName(""), "*.dat");

    // The English titles carry their own prefix.
    App()->RouteCommand(cmd::ID_LANGUAGE_ENGLISH);
    // After the switch to English, "TARGET  -  " is the prefix that gets stripped.
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("TARGET  -  untitled"), "untitled.dat");
    EXPECT_EQ(CKoordinatenDlg::DefaultExportName("TARGET  -  /data/Haus.jpg"), "Haus.dat");
}

TEST_F(CoordinatesDialogTest, ExportAsksForTheFileAndTheHeaderAndWritesTheDocumentsSystem) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.File("Haus.dat"));
    m_doc->m_koosys = 0;  // 3D target seen in "2D": the file still has the 3D lines
    m_doc->m_is3D = 1;
    const double plane[9] = {10, 20, 30, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(plane), std::end(plane), m_doc->m_plane);
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    // The list now shows 2D, yet the file below still holds plane coordinates.
    dialog.findChild<QRadioButton*>("1024")->click();

    ChooseFile(path);
    QString preset;
    // The header dialog is run modally; the script records the proposed header, enters its own and
    // accepts.
    m_dialogScripts.push_back([&](QDialog& d) {
        auto& header = static_cast<CPunktbezeichnungDlg&>(d);
        preset = d.findChild<QLineEdit*>("1004")->text();
        EXPECT_EQ(d.windowTitle(), "Header-Zeile");
        d.findChild<QLineEdit*>("1004")->setText(QStringLiteral("Punkt;Ost;Nord;Höhe"));
        header.OnOK();
        return d.result();
    });
    dialog.OnExport();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].fileName, "Haus.dat");
    EXPECT_TRUE(m_requests[0].overwritePrompt);
    EXPECT_EQ(m_requests[0].mode, filechooser::Mode::Save);
    EXPECT_EQ(preset, "Haus");
    // Point 1 (1000, 2000) is written as (10 - 1000, 20, 30 + 2000), east before north; "ö" is the
    // single byte 0xF6, not UTF-8.
    EXPECT_EQ(TempDir::ReadText(path.toStdString()),
              "Punkt;Ost;Nord;H\xF6he\r\n"
              "1;-990.000;20.000;2030.000\r\n"
              "2;-995.000;20.000;2030.000\r\n"
              "3;-995.000;20.000;2035.000\r\n");
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Datei gespeichert\n\n" + path.toStdString());

    // A cancelled header still writes the file, with an empty first line.
    ChooseFile(path);
    // No dialog script is queued here, so the fixture's runner rejects the header dialog.
    dialog.OnExport();
    EXPECT_EQ(TempDir::ReadText(path.toStdString()).substr(0, 4), "\r\n1;");

    // A file that cannot be created.
    const QString bad = QString::fromStdString(dir.File("no/such/dir.dat"));
    ChooseFile(bad);
    dialog.OnExport();
    // Message 1 reports the second save; message 2 is the failure, named with the path.
    ASSERT_EQ(m_ui.messages.size(), 3u);
    EXPECT_EQ(m_ui.messages[2].rfind("Datei " + bad.toStdString() + " konnte nicht", 0), 0u);

    m_doc->m_measurePoints.Clear();
    // Without points, the message comes before any file chooser: no request is added.
    dialog.OnExport();
    EXPECT_EQ(m_ui.messages.back(), "Keine Punkte gemessen");
    EXPECT_EQ(m_requests.size(), 3u);  // no file dialog without points
}

TEST_F(CoordinatesDialogTest, AnExportTheDiskRefusesKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    const std::string path = dir.File("Haus.dat");
    TempDir::WriteBytes(path, {'a', 'l', 't'});
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    ChooseFile(QString::fromStdString(path));
    {
        // Exports over 20 bytes fail with EFBIG, but only while `limit` is in scope.
        FileSizeLimit limit(20);
        ASSERT_TRUE(limit.Active());
        dialog.OnExport();
    }
    // The message adds the system's text for EFBIG.
    EXPECT_EQ(m_ui.messages,
              std::vector<std::string>{"Datei " + path + " konnte nicht geschrieben werden\n\n" +
                                       std::strerror(EFBIG)});
    EXPECT_EQ(TempDir::ReadText(path), "alt");
    // Only the old file is left in the folder; the failed export leaves no other file behind.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(CoordinatesDialogTest, FinishMeasureRunsTheDialogForThePointsTools) {
    const struct {
        int source, tool;
        bool enabled;
    } cases[] = {{0, 3, true}, {0, 4, true}, {0, 1, false}, {0, 2, false}, {1, 4, false}};
    // Finishing is enabled only on a target (source 0) with tool 3 or 4.
    for (const auto& c : cases) {
        m_doc->m_isSource = c.source;
        View()->m_tool = c.tool;
        EXPECT_EQ(App()->UpdateCommand(cmd::ID_FINISH_MEASURE).IsEnabled(), c.enabled)
            << c.source << " " << c.tool;
    }
    m_doc->m_isSource = 0;
    View()->m_tool = 4;
    EXPECT_TRUE(App()->RouteCommand(cmd::ID_FINISH_MEASURE));
    // Routing the command makes one modal run, of the dialog named "158", which the fixture
    // rejects.
    EXPECT_EQ(m_dialogsRun, std::vector<QString>({"158"}));
}

TEST_F(CoordinatesDialogTest, DistanceDialogShowsTheDistanceWithAMinimumWidth) {
    m_doc->m_decimals = 1;
    m_doc->m_distX1 = 10;
    // Both display pixels map through the target: (10, 40) to (1010.5, 2009.5) and (13, 44) to
    // (1013.5, 2005.5), so dx = 3, dy = -4 and the distance is 5.
    m_doc->m_distY1 = 40;  // (1010.5, 2009.5)
    m_doc->m_distX2 = 13;
    m_doc->m_distY2 = 44;  // (1013.5, 2005.5)
    m_doc->m_distanceState = 1;
    // State 1 means only the first point is set: there is no text yet.
    EXPECT_EQ(CStreckeDlg::DistanceText(*m_doc), QString());
    m_doc->m_distanceState = 2;
    CStreckeDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    // With one decimal the numbers are padded to a width of five ("  5.0"); six decimals are wider
    // and get no padding.
    EXPECT_EQ(dialog.m_text, QString::fromUtf8("Schrägseite =   5.0\r\n"
                                               "Horizontal  =   3.0\r\n"
                                               "Vertikal    =  -4.0\r\n"));
    m_doc->m_decimals = 6;
    EXPECT_EQ(CStreckeDlg::DistanceText(*m_doc), QString::fromUtf8("Schrägseite = 5.000000\r\n"
                                                                   "Horizontal  = 3.000000\r\n"
                                                                   "Vertikal    = -4.000000\r\n"));
    m_doc->m_extentTop = UNDEFINED_VALUE;  // cannot be transformed
    // An undefined extent cannot be transformed, so the text is empty.
    EXPECT_EQ(CStreckeDlg::DistanceText(*m_doc), QString());
    m_doc->m_extentTop = 2050;
    // The unscripted modal run is rejected, and the dialog named "159" is recorded.
    EXPECT_EQ(m_doc->ShowDistance(), int(QDialog::Rejected));
    EXPECT_EQ(m_dialogsRun, std::vector<QString>({"159"}));
}

}  // namespace

namespace {

TEST_F(CoordinatesDialogTest, TheEnglishProtocolKeepsItsColumns) {
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_LANGUAGE_ENGLISH));
    ProcessEvents();
    View()->m_tool = 3;
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    // The English headings ("Point", "East", "North") keep the same column layout as the German
    // ones.
    EXPECT_EQ(dialog.m_protocol, QString::fromUtf8("Point       East        North\r\n"
                                                   "1     1000.000 2000.000\r\n"
                                                   "2     1005.000 2000.000\r\n"
                                                   "3     1005.000 2005.000\r\n"));
    // Switches the program back to German before the test ends.
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_LANGUAGE_GERMAN));
    ProcessEvents();
}

}  // namespace
