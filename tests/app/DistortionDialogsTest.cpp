/*
 * Tests the correction and calculation dialogs for lens distortion against a synthetic camera
 * whose true model is known. The fixture fills a 2D document with 63 control points from MakeField
 * and sets a temp folder as the calibration folder. It saves KnownModel there as kamera.verz. The
 * correction dialog loads sets into m_correction through pointers the test keeps, and opens the
 * calculation dialog with the document's points. The calculation dialog fits a model, previews it,
 * and saves, loads and exports sets. Widgets are found by object names that are the dialogs'
 * numeric control ids.
 */
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "AppTestSupport.h"
#include "CDistortionCalibration.h"
#include "CMainFrame.h"
#include "CPostedEvents.h"
#include "CTesseloDoc.h"
#include "CommandIds.h"
#include "FileSizeLimit.h"
#include "StringTable.h"
#include "TempDir.h"
#include "controls/CDistortionGridCtrl.h"
#include "controls/CFileComboBox.h"
#include "dialogs/CVerzeichnungBerechnenDlg.h"
#include "dialogs/CVerzeichnungKorrigierenDlg.h"

namespace {

// Size of the document's image and of the known model; MakeField distorts about its centre (600,
// 450), and the correction test hands SetImageRange the same range before comparing with the ideal
// points.
constexpr int kWidth = 1200;
constexpr int kHeight = 900;
// Radial distortion of the synthetic camera (Typ 3): about 4 pixels in the corners.
constexpr double kK1 = 1e-8;

// A facade photographed through a known projective mapping with radial lens distortion: the
// measured (distorted) positions lie on a grid, the ideal ones are measured + k1 u r², and the
// reference coordinates are the projective image of the ideal ones.
struct SyntheticField {
    // Per point, in the same order: the measured pixel position, the undistorted one and the
    // reference coordinates; SetUp appends them as document points named 1 to 63.
    std::vector<double> x, y, idealX, idealY, refX, refY;
    // MakeField flags every point 1.
    std::vector<int> use;
};

// Builds 7 rows by 9 columns, 63 points. Odd rows shift x by 11 and the column index modulo 3
// shifts y by 0, 7 or 14, so no row or column of points is exactly straight. Row 0, column 0: (60,
// 50) lies at u = -540, v = -400 from the centre, r² = 451600, so the ideal point is (60 -
// 2.43864, 50 - 1.8064) = (57.56136, 48.1936).
SyntheticField MakeField() {
    SyntheticField f;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 9; ++col) {
            const double mx = 60.0 + col * 135.0 + (row % 2) * 11.0;
            const double my = 50.0 + row * 133.0 + (col % 3) * 7.0;
            const double u = mx - kWidth / 2, v = my - kHeight / 2;
            const double ix = mx + kK1 * u * (u * u + v * v);
            const double iy = my + kK1 * v * (u * u + v * v);
            // Shared projective denominator: about 1.0016 for the first point and up to about 1.03
            // in the far corner, so the reference grid is bent by a few percent across the field.
            const double w = 1.0 + 2e-5 * ix + 1e-5 * iy;
            f.x.push_back(mx);
            f.y.push_back(my);
            f.idealX.push_back(ix);
            f.idealY.push_back(iy);
            // The projective map is applied to the ideal point, not the measured one, so a fit can
            // only be exact once the distortion is taken out.
            f.refX.push_back((0.010 * ix + 0.0008 * iy + 5.0) / w);
            f.refY.push_back((0.0005 * ix - 0.010 * iy + 20.0) / w);
            f.use.push_back(1);
        }
    }
    return f;
}

// A valid model of type 3 with the one sampling coefficient k1 and the opposite resampling
// coefficient, sized like the image. The dialogs describe it as "Testkamera" with "Modell 4" (type
// plus one) and "Parameter 1". SetUp saves it as kamera.verz, and several tests derive altered
// sets from it.
CVerzeichnungPar KnownModel() {
    CVerzeichnungPar par;
    par.m_valid = 1;
    par.m_typ = 3;
    par.m_sizeX = kWidth;
    par.m_sizeY = kHeight;
    par.m_bez = "Testkamera";
    par.m_sampling = {kK1};
    par.m_resampling = {-kK1};
    return par;
}

// Fixture shared by both dialog suites: an open document holding the synthetic field, a temp
// folder set as the calibration folder with kamera.verz in it, and the calibration object the
// correction dialog fills.
class DistortionDialogTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        // Every file below lives in this folder, so an empty path stops the test here.
        ASSERT_FALSE(m_files.Path().empty());
        // An 8-bit 1200 × 900 image; the calculation dialog takes its width and height from it.
        ASSERT_NE(m_doc->m_image.Create(kWidth, kHeight, 8, 0), nullptr);
        // System 2 with m_is3D 0 is a 2D document; OnComputeDistortion opens no calculation dialog
        // while m_is3D is set.
        m_doc->m_koosys = 2;
        m_doc->m_is3D = 0;
        m_field = MakeField();
        // Names run 1 to 63. The third coordinate is 0, and the reference X and Y go into r2 and
        // r3, the vectors the dialogs receive as reference coordinates.
        for (size_t i = 0; i < m_field.x.size(); ++i)
            m_doc->m_points.Append(QString::number(i + 1), m_field.x[i], m_field.y[i], 0.0,
                                   m_field.refX[i], m_field.refY[i]);
        // Ends with a slash, so FilePath and the dialogs can join a bare file name to it.
        m_folder = QString::fromStdString(m_files.Path().string()) + QLatin1Char('/');
        m_doc->m_calibrationFolder = m_folder;
        // Save returns 1 on success; the remembered-file tests and most loads below read this
        // file.
        ASSERT_EQ(KnownModel().Save(m_files.File("kamera.verz")), 1);
    }

    QString FilePath(const char* name) const { return m_folder + QLatin1String(name); }

    // Looks a widget up by its object name, the dialog's control id as a string; a missing one is
    // recorded as a failure that names the id.
    template <class T>
    static T* Field(QDialog& dialog, const char* id) {
        T* widget = dialog.findChild<T*>(QLatin1String(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }

    // Passes the document's point vectors and m_correction by address, so the test reads what the
    // dialog loaded from m_correction after it closes.
    std::unique_ptr<CVerzeichnungKorrigierenDlg> MakeCorrectionDialog() {
        CControlPointList& p = m_doc->m_points;
        return std::make_unique<CVerzeichnungKorrigierenDlg>(&p.x, &p.y, &p.r2, &p.r3, &p.use2D,
                                                             &m_correction);
    }

    // Text of a description box: "1058" in the correction dialog, "1050" in the calculation
    // dialog.
    static QString Description(QDialog& dialog, const char* id) {
        return Field<QPlainTextEdit>(dialog, id)->toPlainText();
    }

    // The current directory is the temp folder: every model solve writes its matrix files.
    TempDir m_files{true};
    QString m_folder;
    SyntheticField m_field;
    // Outlives each dialog; tests read its parameters after OnOK or a reject.
    CDistortionCalibration m_correction;
};

using CorrectionDialogTest = DistortionDialogTest;
using CalculationDialogTest = DistortionDialogTest;

}  // namespace

TEST_F(CorrectionDialogTest, LoadsTheRememberedFileAndCorrectsThePointsWhenOn) {
    WriteSetting(settings::kDistortionOn, 1);
    CProfile::WriteString("Verzeichnung", "Format", FilePath("kamera.verz"));
    auto dialog = MakeCorrectionDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // The assistant step is posted, so it is only visible once the event loop has run.
    ProcessEvents();
    EXPECT_EQ(App()->MainFrame()->AssistantStep(), 4);
    EXPECT_TRUE(Field<QCheckBox>(*dialog, "1065")->isChecked());
    EXPECT_TRUE(Field<CFileComboBox>(*dialog, "1064")->isEnabled());
    EXPECT_EQ(Field<CFileComboBox>(*dialog, "1064")->currentText(), QStringLiteral("kamera.verz"));
    const QString text = Description(*dialog, "1058");
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Testkamera\n\nModell 4\nParameter 1\nHauptpunkt Nein")))
        << text.toStdString();

    // OnOK accepts and writes back the remembered path and the on setting.
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(m_correction.GetParameters().m_valid, 1);
    EXPECT_EQ(CProfile::GetString("Verzeichnung", "Format"), FilePath("kamera.verz"));
    EXPECT_EQ(ReadSetting(settings::kDistortionOn), 1);

    // What the reference points dialog then does with the lent calibration.
    std::vector<double> cx, cy;
    // The range gives the centre (600, 450) that MakeField measured u and v from.
    m_correction.SetImageRange(0, 0, kWidth, kHeight);
    // Return 1 means the points were corrected. Point 1 at (60, 50) must come out at (57.56136,
    // 48.1936), since the model is exact.
    ASSERT_EQ(m_correction.ApplyToPoints(m_doc->m_points.x, m_doc->m_points.y, cx, cy, 0), 1);
    for (size_t i = 0; i < cx.size(); ++i) {
        // Exact model; only rounding remains.
        EXPECT_NEAR(cx[i], m_field.idealX[i], 1e-9);
        EXPECT_NEAR(cy[i], m_field.idealY[i], 1e-9);
    }
}

// No setting is written, so the on switch reads 0: the remembered file still loads, but the box is
// off and the file controls are disabled.
TEST_F(CorrectionDialogTest, CorrectionOffLeavesTheCalibrationInvalid) {
    CProfile::WriteString("Verzeichnung", "Format", FilePath("kamera.verz"));
    auto dialog = MakeCorrectionDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // "EinAus" 0: the file controls are off until the box is checked.
    EXPECT_FALSE(Field<QCheckBox>(*dialog, "1065")->isChecked());
    EXPECT_FALSE(Field<CFileComboBox>(*dialog, "1064")->isEnabled());
    EXPECT_FALSE(Field<QLabel>(*dialog, "1062")->isEnabled());
    EXPECT_EQ(m_correction.GetParameters().m_valid, 1);  // loaded all the same
    // Each toggle goes through OnCorrectionCheck, which enables the combo only while the box is
    // checked.
    Field<QCheckBox>(*dialog, "1065")->setChecked(true);
    dialog->OnCorrectionCheck();
    EXPECT_TRUE(Field<CFileComboBox>(*dialog, "1064")->isEnabled());
    Field<QCheckBox>(*dialog, "1065")->setChecked(false);
    dialog->OnCorrectionCheck();

    // OnOK with the box off clears the loaded model, so ApplyToPoints then returns 0, and it
    // stores the setting as 0.
    dialog->OnOK();
    EXPECT_EQ(m_correction.GetParameters().m_valid, 0);
    EXPECT_EQ(ReadSetting(settings::kDistortionOn), 0);
    std::vector<double> cx, cy;
    EXPECT_EQ(m_correction.ApplyToPoints(m_doc->m_points.x, m_doc->m_points.y, cx, cy, 0), 0);
    // The input points are left as measured.
    EXPECT_EQ(m_doc->m_points.x, m_field.x);
}

// DoModal runs the queued script in place of an event loop, and the script's return value becomes
// the result.
TEST_F(CorrectionDialogTest, BackStoresNothing) {
    WriteSetting(settings::kDistortionOn, 1);
    auto dialog = MakeCorrectionDialog();
    m_dialogScripts.push_back([](QDialog& d) {
        auto* combo = Field<CFileComboBox>(d, "1064");
        // A selection followed by OnFileSelected loads kamera.verz into m_correction at once.
        combo->setCurrentIndex(combo->FindStringExact(QStringLiteral("kamera.verz")));
        static_cast<CVerzeichnungKorrigierenDlg&>(d).OnFileSelected();
        Field<QCheckBox>(d, "1065")->setChecked(false);
        d.reject();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(dialog->DoModal(), QDialog::Rejected);
    // m_dialogsRun records each dialog's id as it opens; "163" is this dialog.
    EXPECT_EQ(m_dialogsRun, std::vector<QString>{QStringLiteral("163")});
    // A reject writes neither the chosen path nor the unchecked state.
    EXPECT_FALSE(CProfile::Contains("Verzeichnung", "Format"));
    EXPECT_EQ(ReadSetting(settings::kDistortionOn), 1);
    // The correction object keeps what the last load left.
    EXPECT_EQ(m_correction.GetParameters().m_valid, 1);
}

TEST_F(CorrectionDialogTest, WithoutCorrectionObjectTheDialogDoesNotOpen) {
    // Default-constructed, it has no calibration object to fill, so DoModal rejects before any
    // script runs.
    CVerzeichnungKorrigierenDlg dialog;
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(m_dialogsRun.empty());
}

TEST_F(CorrectionDialogTest, PostedSelectionLoadsTheChosenFile) {
    WriteSetting(settings::kDistortionOn, 1);
    auto dialog = MakeCorrectionDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    // The setting is on but no file is remembered, so nothing loads at start.
    EXPECT_EQ(m_correction.GetParameters().m_valid, 0);
    auto* combo = Field<CFileComboBox>(*dialog, "1064");
    combo->setCurrentIndex(combo->FindStringExact(QStringLiteral("kamera.verz")));
    // OnSelChange only posts the load; the check after it proves nothing has happened yet.
    combo->OnSelChange();
    EXPECT_EQ(m_correction.GetParameters().m_valid, 0);  // posted, not yet delivered
    ProcessEvents();
    EXPECT_EQ(m_correction.GetParameters().m_valid, 1);
    EXPECT_TRUE(Description(*dialog, "1058").startsWith(QStringLiteral("Testkamera")));
}

// A file that cannot be read says so; a file read without a model shows its own description,
// which is empty. Either way an earlier load no longer counts.
TEST_F(CorrectionDialogTest, UnusableFilesInvalidateAnEarlierLoad) {
    // From the known set come short.verz (5 bytes shorter) and version.verz (first byte set to 1);
    // missing.verz, these two, the FIFO and the directory cannot be loaded. leer.verz and
    // ungueltig.verz load with no model.
    const std::vector<uint8_t> good = TempDir::ReadBytes(m_files.File("kamera.verz"));
    // Keeps the truncated copy at more than 15 bytes.
    ASSERT_GT(good.size(), 20u);
    TempDir::WriteBytes(m_files.File("short.verz"),
                        std::vector<uint8_t>(good.begin(), good.end() - 5));
    std::vector<uint8_t> version = good;
    version[0] = 1;
    TempDir::WriteBytes(m_files.File("version.verz"), version);
    // Saved before any calculation: it loads, but holds no model.
    CVerzeichnungPar noModel;
    ASSERT_EQ(noModel.Save(m_files.File("leer.verz")), 1);
    CVerzeichnungPar notValid = KnownModel();
    notValid.m_valid = 0;
    ASSERT_EQ(notValid.Save(m_files.File("ungueltig.verz")), 1);
    // A FIFO and a directory carry the .verz name but are not regular files; each must fail like a
    // missing file.
    ASSERT_EQ(mkfifo(m_files.File("pipe.verz").c_str(), 0600), 0);
    std::filesystem::create_directory(m_files.Path() / "dir.verz");

    const QString unread = QStringLiteral("Keine Korrektur der Verzeichnung!");
    const struct {
        QString typed;
        int loadResult;
        QString shown;
    } cases[] = {
        {FilePath("missing.verz"), 0, unread},      {FilePath("short.verz"), 0, unread},
        {FilePath("version.verz"), 0, unread},      {FilePath("pipe.verz"), 0, unread},
        {FilePath("dir.verz"), 0, unread},          {FilePath("leer.verz"), 1, QString()},
        {FilePath("ungueltig.verz"), 1, QString()},
    };
    WriteSetting(settings::kDistortionOn, 1);
    auto dialog = MakeCorrectionDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case starts from a valid load, so that the invalidation caused by the typed name
        // can be seen.
        ASSERT_EQ(dialog->LoadCalibration(FilePath("kamera.verz")), 1);
        ASSERT_EQ(m_correction.GetParameters().m_valid, 1);
        Field<CFileComboBox>(*dialog, "1064")->lineEdit()->setText(c.typed);
        // An edit loads the typed name at once and replaces the description: a failed load shows
        // the fixed text, a load with no model an empty description.
        dialog->OnFileEditChange();
        EXPECT_EQ(m_correction.GetParameters().m_valid, 0);
        EXPECT_EQ(Description(*dialog, "1058"), c.shown);
        // Called directly, the load reports the result that goes with the shown description.
        EXPECT_EQ(dialog->LoadCalibration(c.typed), c.loadResult);
    }
}

// A name typed into the file combo is a file of the calibration folder (with no folder set, of
// the root), never one of the process's current directory.
TEST_F(CorrectionDialogTest, ATypedNameIsReadInTheCalibrationFolder) {
    const std::filesystem::path folder = m_files.Path() / "kalib";
    std::filesystem::create_directory(folder);
    CVerzeichnungPar inFolder = KnownModel();
    inFolder.m_bez = "Ordnerkamera";
    // Two sets named kopie.dat with different camera names show which one was read. The second
    // sits in the current directory, which is the temp folder.
    ASSERT_EQ(inFolder.Save((folder / "kopie.dat").string()), 1);
    CVerzeichnungPar inCurrent = KnownModel();
    inCurrent.m_bez = "Arbeitsordner";
    ASSERT_EQ(inCurrent.Save((std::filesystem::current_path() / "kopie.dat").string()), 1);

    const struct {
        QString folder;
        QString shown;
    } cases[] = {
        {QString::fromStdString(folder.string()) + QLatin1Char('/'),
         QStringLiteral("Ordnerkamera")},
        {QString(), QStringLiteral("Keine Korrektur der Verzeichnung!")},
    };
    WriteSetting(settings::kDistortionOn, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // With an empty folder the typed name resolves under "/", so the fixed text is expected
        // rather than the copy in the current directory.
        m_doc->m_calibrationFolder = c.folder;
        auto dialog = MakeCorrectionDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        QLineEdit* edit = Field<CFileComboBox>(*dialog, "1064")->lineEdit();
        edit->clear();
        // keyClicks types one character at a time, so every partial name is tried before the whole
        // one.
        QTest::keyClicks(edit, QStringLiteral("kopie.dat"));
        EXPECT_TRUE(Description(*dialog, "1058").startsWith(c.shown));
        // Button "1" is OK; the remembered path is the resolved one, folder plus name or "/" plus
        // name.
        Field<QPushButton>(*dialog, "1")->click();
        EXPECT_EQ(
            CProfile::GetString("Verzeichnung", "Format"),
            (c.folder.isEmpty() ? QStringLiteral("/") : c.folder) + QStringLiteral("kopie.dat"));
    }
}

// The remembered file does not exist. Only when no calibration folder is set does the description
// add the tip about the options.
TEST_F(CorrectionDialogTest, MissingRememberedFileShowsTheTipOnlyWithoutFolder) {
    for (const bool withFolder : {true, false}) {
        m_doc->m_calibrationFolder = withFolder ? m_folder : QString();
        CProfile::WriteString("Verzeichnung", "Format", FilePath("weg.verz"));
        auto dialog = MakeCorrectionDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        const QString text = Description(*dialog, "1058");
        EXPECT_TRUE(text.startsWith(QStringLiteral("Keine Korrektur der Verzeichnung!")));
        EXPECT_EQ(text.contains(QStringLiteral("TIP: In den Optionen")), !withFolder);
        EXPECT_EQ(m_correction.GetParameters().m_valid, 0);
    }
}

// A 3D document gets a message and no dialog. The same call on a 2D document opens dialog 161 with
// the document's r2 as reference X and the image width.
TEST_F(CorrectionDialogTest, CalculationNeedsA2DSystem) {
    auto dialog = MakeCorrectionDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    m_doc->m_is3D = 1;
    dialog->OnComputeDistortion();
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].rfind("Berechung der Verzeichnung\n\n", 0), 0u);
    EXPECT_TRUE(m_dialogsRun.empty());

    m_doc->m_is3D = 0;
    const std::vector<double>* refX = nullptr;
    int width = 0;
    m_dialogScripts.push_back([&](QDialog& d) {
        auto& calc = static_cast<CVerzeichnungBerechnenDlg&>(d);
        // The script records what the calculation dialog was given while it is open.
        refX = calc.m_refX;
        width = calc.m_width;
        return int(QDialog::Rejected);
    });
    dialog->OnComputeDistortion();
    EXPECT_EQ(m_dialogsRun, std::vector<QString>{QStringLiteral("161")});
    EXPECT_EQ(refX, &m_doc->m_points.r2);
    EXPECT_EQ(width, kWidth);
}

namespace {

// Opens the calculation dialog as the correction dialog does.
std::unique_ptr<CVerzeichnungBerechnenDlg> MakeCalculationDialog(CTesseloDoc* doc) {
    // Width and height come from the document's image; the reference vectors and use flags are
    // borrowed by pointer from the document's points.
    auto dialog = std::make_unique<CVerzeichnungBerechnenDlg>();
    dialog->m_width = int(doc->m_image.GetWidth());
    dialog->m_height = int(doc->m_image.GetHeight());
    dialog->m_refX = &doc->m_points.r2;
    dialog->m_refY = &doc->m_points.r3;
    dialog->m_use = &doc->m_points.use2D;
    return dialog;
}

}  // namespace

TEST_F(CalculationDialogTest, CalibratesFromTheDocumentsPointsPreviewsAndSaves) {
    auto dialog = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(dialog->OnInitDialog());
    // Defaults on open are the placeholder name, grid "5" and factor "1x". With no model the
    // preview has no lines.
    EXPECT_EQ(Field<QLineEdit>(*dialog, "1004")->text(), QStringLiteral("Name der Kamera"));
    EXPECT_EQ(Field<QComboBox>(*dialog, "1064")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(Field<QComboBox>(*dialog, "1063")->currentText(), QStringLiteral("1x"));
    const CDistortionGridCtrl::Lines before = dialog->Preview()->BuildLines(300, 200);
    EXPECT_TRUE(before.horizontal.empty());

    // Before a model is chosen nothing is computed.
    dialog->OnCompute();
    ASSERT_EQ(m_ui.messages, std::vector<std::string>{"Bitte Modell auswählen"});
    EXPECT_EQ(dialog->Calibration().GetParameters().m_valid, 0);

    // Index 3 is model type 3, the KnownModel type, described as "Modell 4".
    Field<QComboBox>(*dialog, "1059")->setCurrentIndex(3);
    Field<QLineEdit>(*dialog, "1004")->setText(QStringLiteral("Fassadenkamera"));
    // 42 marks the result: if OnCompute accepted or rejected the dialog, the value would change.
    dialog->setResult(42);
    dialog->OnCompute();
    EXPECT_EQ(dialog->result(), 42);  // the dialog stays open
    EXPECT_EQ(m_ui.messages.size(), 1u);
    const CVerzeichnungPar& par = dialog->Calibration().GetParameters();
    ASSERT_EQ(par.m_valid, 1);
    // One coefficient, like type 3 in KnownModel.
    ASSERT_EQ(par.m_sampling.size(), 1u);
    // The projective fit takes up part of the distortion's low orders; 3 % of k1 is about a
    // tenth of a pixel in the corners.
    EXPECT_NEAR(par.m_sampling[0], kK1, 0.03 * kK1);
    // The progress bar is back at 0 after the solve.
    EXPECT_EQ(Field<QProgressBar>(*dialog, "1067")->value(), 0);
    EXPECT_TRUE(
        Description(*dialog, "1050")
            .startsWith(QStringLiteral(
                "Fassadenkamera\n\nModell 4\nParameter 1\nHauptpunkt Nein\n\nParameter:\n1: ")));

    // The preview shows the grid displaced away from the middle; "250x" and "7" reach it.
    Field<QComboBox>(*dialog, "1063")->setCurrentIndex(7);
    Field<QComboBox>(*dialog, "1064")->setCurrentIndex(6);
    // OnDisplayOptionChange passes factor index 7 to the preview as 250 and grid index 6 as 7.
    dialog->OnDisplayOptionChange();
    EXPECT_EQ(dialog->Preview()->Factor(), 250);
    EXPECT_EQ(dialog->Preview()->GridParameter(), 7);
    const CDistortionGridCtrl::Lines lines = dialog->Preview()->BuildLines(606, 388);
    ASSERT_FALSE(lines.horizontal.empty());
    const QPoint corner = lines.horizontal.front().front();
    // For the 606 × 388 preview the test takes a spacing of 21: 303 % 21 = 9 and 194 % 21 = 5, so
    // left = 9 + 42 = 51 and top = 5 + 42 = 47.
    const int step = 21;
    const int left = (303 % step) + 2 * step, top = (194 % step) + 2 * step;
    // k1 > 0 corrects outwards; the preview subtracts the exaggerated correction.
    EXPECT_GT(corner.x(), left);
    EXPECT_GT(corner.y(), top);

    // ChooseFile queues the answer to the next file chooser; m_requests records what the dialog
    // asked for.
    ChooseFile(FilePath("neu.verz"));
    dialog->OnSave();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].mode, filechooser::Mode::Save);
    // The chooser opens in the calibration folder with a *.verz pattern and asks before
    // overwriting.
    EXPECT_EQ(m_requests[0].fileName, m_folder + QStringLiteral("*.verz"));
    EXPECT_TRUE(m_requests[0].overwritePrompt);
    CVerzeichnungPar saved;
    ASSERT_EQ(saved.Load(m_files.File("neu.verz")), 1);
    EXPECT_EQ(saved.m_bez, "Fassadenkamera");
    // The saved coefficients equal the computed ones exactly, in both directions.
    EXPECT_EQ(saved.m_sampling, par.m_sampling);
    EXPECT_EQ(saved.m_resampling, par.m_resampling);

    ChooseFile(FilePath("neu.asc"));
    dialog->OnExportAscii();
    EXPECT_EQ(m_requests.back().fileName, m_folder + QStringLiteral("*.asc"));
    // The ASCII export begins with the camera name line, ended by CR LF.
    EXPECT_EQ(TempDir::ReadText(m_files.File("neu.asc")).rfind("Bez:        Fassadenkamera\r\n", 0),
              0u);
}

// Four points that no model can be fitted to: on one line for model 3, and on a circle round the
// image centre for model 0. Each case must show exactly the given message, keep the dialog open
// (result still 42), and leave no model, no description and no preview lines.
TEST_F(CalculationDialogTest, SingularCasesShowTheEnginesMessageAndKeepTheDialog) {
    const struct {
        const char* what;
        int model;
        std::string message;
    } cases[] = {
        {"points on one line", 3, strings::German(10058)},
        // Radius 256: every power of r is exact, so the radial columns are exactly dependent.
        {"points on one circle round the centre", 0, strings::German(10101)},
    };
    const double circle[][2] = {{256, 0}, {-256, 0}, {0, 256}, {0, -256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.messages.clear();
        CControlPointList& p = m_doc->m_points;
        p.Clear();
        for (int i = 0; i < 4; ++i) {
            // Model 3 uses (100, 450) to (400, 450); model 0 uses (600 ± 256, 450) and (600, 450 ±
            // 256).
            const double x = c.model == 3 ? 100.0 + 100.0 * i : kWidth / 2 + circle[i][0];
            const double y = c.model == 3 ? 450.0 : kHeight / 2 + circle[i][1];
            // The reference coordinates are an affine image of the pixel positions, so only the
            // layout of the points makes the system singular.
            p.Append(QString::number(i), x, y, 0.0, 0.01 * x + 0.001 * y, -0.01 * y);
        }
        auto dialog = MakeCalculationDialog(m_doc);
        ASSERT_TRUE(dialog->OnInitDialog());
        Field<QComboBox>(*dialog, "1059")->setCurrentIndex(c.model);
        dialog->setResult(42);
        dialog->OnCompute();
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(dialog->result(), 42);
        EXPECT_EQ(dialog->Calibration().GetParameters().m_valid, 0);
        EXPECT_TRUE(Description(*dialog, "1050").isEmpty());
        EXPECT_TRUE(dialog->Preview()->BuildLines(300, 200).vertical.empty());
    }
}

// Type 1 with an offset and four coefficients loads into combo index 1, a checked offset box and
// the file's name. The description reads "Modell 2", "Parameter 4", "Hauptpunkt Ja", and the
// preview draws the model.
TEST_F(CalculationDialogTest, LoadShowsTheFilesModelOffsetAndName) {
    CVerzeichnungPar withOffset = KnownModel();
    withOffset.m_typ = 1;
    withOffset.m_offset = 1;
    withOffset.m_sampling = {1e-7, 2e-7, 0.5, -0.25};
    withOffset.m_resampling = {-1e-7, -2e-7, -0.5, 0.25};
    ASSERT_EQ(withOffset.Save(m_files.File("offset.verz")), 1);
    auto dialog = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(dialog->OnInitDialog());
    ChooseFile(FilePath("offset.verz"));
    dialog->OnLoad();
    EXPECT_EQ(m_requests.back().mode, filechooser::Mode::Open);
    EXPECT_EQ(Field<QComboBox>(*dialog, "1059")->currentIndex(), 1);
    EXPECT_TRUE(Field<QCheckBox>(*dialog, "1060")->isChecked());
    EXPECT_EQ(Field<QLineEdit>(*dialog, "1004")->text(), QStringLiteral("Testkamera"));
    EXPECT_TRUE(Description(*dialog, "1050")
                    .contains(QStringLiteral("Modell 2\nParameter 4\nHauptpunkt Ja")));
    EXPECT_FALSE(dialog->Preview()->BuildLines(300, 200).horizontal.empty());
}

TEST_F(CalculationDialogTest, ASetSavedBeforeAnyCalculationLoadsBack) {
    auto dialog = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(dialog->OnInitDialog());
    // 5000 bytes is more than a one-byte length can hold, so the name takes the long length form,
    // FF 88 13.
    Field<QLineEdit>(*dialog, "1004")->setText(QString(5000, QLatin1Char('k')));
    ChooseFile(FilePath("leer.verz"));
    dialog->OnSave();

    auto other = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(other->OnInitDialog());
    ChooseFile(FilePath("leer.verz"));
    other->OnLoad();
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(Field<QLineEdit>(*other, "1004")->text(), QString(5000, QLatin1Char('k')));
    EXPECT_EQ(Field<QComboBox>(*other, "1059")->currentIndex(), 0);
    EXPECT_EQ(other->Calibration().GetParameters().m_valid, 0);
    EXPECT_TRUE(Description(*other, "1050").isEmpty());
}

// "Berechnen" without a model takes the choices (model -1, offset, camera name) before it
// complains, so that "Speichern" writes them and "Laden" shows them again, with no model chosen.
TEST_F(CalculationDialogTest, ComputeWithoutAModelKeepsTheChoicesForTheNextSave) {
    auto dialog = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(dialog->OnInitDialog());
    // "1060" is the offset box, and "1045", "1047" and "1046" are the compute, save and load
    // buttons; clicks reach the handlers through the buttons.
    Field<QCheckBox>(*dialog, "1060")->click();
    Field<QLineEdit>(*dialog, "1004")->setText(QStringLiteral("Fassadenkamera"));
    Field<QPushButton>(*dialog, "1045")->click();
    ASSERT_EQ(m_ui.messages, std::vector<std::string>{"Bitte Modell auswählen"});
    ChooseFile(FilePath("ohne.verz"));
    Field<QPushButton>(*dialog, "1047")->click();
    CVerzeichnungPar saved;
    ASSERT_EQ(saved.Load(m_files.File("ohne.verz")), 1);
    // The saved set has no model (valid 0, type -1) but keeps the offset and the name.
    EXPECT_EQ(saved.m_valid, 0);
    EXPECT_EQ(saved.m_typ, -1);
    EXPECT_EQ(saved.m_offset, 1);
    EXPECT_EQ(saved.m_bez, "Fassadenkamera");

    auto other = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(other->OnInitDialog());
    ChooseFile(FilePath("ohne.verz"));
    Field<QPushButton>(*other, "1046")->click();
    // Loading adds no message; the only one is the earlier complaint.
    EXPECT_EQ(m_ui.messages.size(), 1u);
    // Type -1 leaves the model combo with no selection.
    EXPECT_EQ(Field<QComboBox>(*other, "1059")->currentIndex(), -1);
    EXPECT_TRUE(Field<QCheckBox>(*other, "1060")->isChecked());
    EXPECT_EQ(Field<QLineEdit>(*other, "1004")->text(), QStringLiteral("Fassadenkamera"));
    EXPECT_TRUE(Description(*other, "1050").isEmpty());
}

// A camera name in Windows-1252 goes through "Laden" and "Speichern" byte for byte: bytes
// that happen to form UTF-8 (C3 A4 is "Ã¤", not "ä"), every other byte value and the five
// that Windows-1252 leaves unassigned.
TEST_F(CalculationDialogTest, LoadAndSaveKeepEveryByteOfTheCameraName) {
    // "Kamera ", the five unassigned bytes, a space, then all 256 byte values: 269 bytes in all.
    std::string every = "Kamera \x81\x8D\x8F\x90\x9D ";
    for (int b = 0; b < 256; ++b) every += char(b);
    const struct {
        std::string name;
        QString shown;
    } cases[] = {{"Kamera \xC3\xA4", QStringLiteral("Kamera \u00c3\u00a4")},
                 {every, QStringLiteral("Kamera \u0081\u008d\u008f\u0090\u009d ")}};
    CVerzeichnungPar unnamed = KnownModel();
    unnamed.m_bez.clear();
    ASSERT_EQ(unnamed.Save(m_files.File("leer.verz")), 1);
    const std::vector<uint8_t> empty = TempDir::ReadBytes(m_files.File("leer.verz"));
    ASSERT_EQ(empty[24], 0);  // the empty name's length
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Rebuilds the file around the name: the 24 bytes before the length, then the length, the
        // name, and everything after the empty name's length byte. A name shorter than 255 bytes
        // has a one-byte length. A longer one has FF followed by the length, low byte first, so
        // 269 becomes FF 0D 01.
        std::vector<uint8_t> file(empty.begin(), empty.begin() + 24);
        if (c.name.size() < 255)
            file.push_back(uint8_t(c.name.size()));
        else
            file.insert(file.end(), {0xFF, uint8_t(c.name.size()), uint8_t(c.name.size() >> 8)});
        file.insert(file.end(), c.name.begin(), c.name.end());
        file.insert(file.end(), empty.begin() + 25, empty.end());
        TempDir::WriteBytes(m_files.File("alt.verz"), file);

        auto dialog = MakeCalculationDialog(m_doc);
        ASSERT_TRUE(dialog->OnInitDialog());
        ChooseFile(FilePath("alt.verz"));
        dialog->OnLoad();
        EXPECT_TRUE(Field<QLineEdit>(*dialog, "1004")->text().startsWith(c.shown));
        ChooseFile(FilePath("neu.verz"));
        dialog->OnSave();
        // The save after the load must write the same bytes, so the name passed through both
        // without conversion.
        EXPECT_EQ(TempDir::ReadBytes(m_files.File("neu.verz")), file);
    }
    EXPECT_TRUE(m_ui.messages.empty());
}

// A load that fails keeps the set and the fields and says so; a save or export that fails
// keeps the old file, leaves no temporary and names the file and the reason.
TEST_F(CalculationDialogTest, FailedLoadSaveAndExportAreReported) {
    auto dialog = MakeCalculationDialog(m_doc);
    ASSERT_TRUE(dialog->OnInitDialog());
    ChooseFile(FilePath("kamera.verz"));
    // A good load comes first, so that a later failure can be seen to keep it.
    dialog->OnLoad();
    ASSERT_TRUE(m_ui.messages.empty());
    const QString description = Description(*dialog, "1050");
    ASSERT_FALSE(description.isEmpty());

    // Three zero bytes, too short for a set, and a file that does not exist.
    TempDir::WriteBytes(m_files.File("kurz.verz"), {0, 0, 0});
    for (const char* name : {"kurz.verz", "fehlt.verz"}) {
        SCOPED_TRACE(name);
        m_ui.messages.clear();
        ChooseFile(FilePath(name));
        dialog->OnLoad();
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{strings::German(10092)});
        // A failed load reports message 10092 and changes none of the model combo (3), the name,
        // the description or the coefficients.
        EXPECT_EQ(Field<QComboBox>(*dialog, "1059")->currentIndex(), 3);
        EXPECT_EQ(Field<QLineEdit>(*dialog, "1004")->text(), QStringLiteral("Testkamera"));
        EXPECT_EQ(Description(*dialog, "1050"), description);
        EXPECT_EQ(dialog->Calibration().GetParameters().m_sampling, KnownModel().m_sampling);
    }

    // Both writers are tried on a file that already holds three bytes.
    const std::vector<uint8_t> old = {'a', 'l', 't'};
    const struct {
        const char* name;
        void (CVerzeichnungBerechnenDlg::*handler)();
    } writes[] = {{"alt.verz", &CVerzeichnungBerechnenDlg::OnSave},
                  {"alt.asc", &CVerzeichnungBerechnenDlg::OnExportAscii}};
    // Each case calls OnSave or OnExportAscii on the same dialog through the member pointer.
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        m_ui.messages.clear();
        TempDir::WriteBytes(m_files.File(w.name), old);
        // The folder's entry count before the write; a temporary left behind would raise it.
        const size_t entries = m_files.EntryCount();
        ChooseFile(FilePath(w.name));
        {
            // While this object lives, no file may grow past 20 bytes, so the write fails with
            // EFBIG; the limit ends with the block.
            FileSizeLimit limit(20);
            ASSERT_TRUE(limit.Active());
            ((*dialog).*w.handler)();
        }
        // The message names the full path and the system's text for EFBIG.
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{"Datei " + m_files.File(w.name) +
                                                          " konnte nicht geschrieben werden\n\n" +
                                                          std::strerror(EFBIG)});
        EXPECT_EQ(TempDir::ReadBytes(m_files.File(w.name)), old);
        EXPECT_EQ(m_files.EntryCount(), entries);
    }
}

TEST_F(CalculationDialogTest, WithoutDocumentTheDialogDoesNotOpen) {
    m_doc->OnCloseDocument();
    ProcessEvents();
    ASSERT_EQ(GetActiveDocument(), nullptr);
    // With the document closed there is no active document, so the dialog rejects at once and runs
    // no script.
    CVerzeichnungBerechnenDlg dialog;
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(m_dialogsRun.empty());
}
