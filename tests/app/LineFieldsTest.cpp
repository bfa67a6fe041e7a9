// The program's one-line fields keep the first line of a pasted text, as the desktop's do: a
// line copied from an editor, a terminal or a spreadsheet cell ends with a line break. Pasted
// through the real clipboard with the user's keys and the field's context menu.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <functional>

#include "CTesseloView.h"
#include "ContextMenuPaste.h"
#include "DialogTestSupport.h"
#include "RasterTypes.h"
#include "RealFileDialog.h"
#include "RegistrySettings.h"
#include "TempDir.h"
#include "dialogs/CEinstellungenDlg.h"
#include "dialogs/CKoordinatenDlg.h"
#include "dialogs/CPunktbezeichnungDlg.h"
#include "dialogs/CRechteckDlg.h"

namespace {

enum class Paste { CtrlV, ShiftInsert, ContextMenu };

// Pastes the clipboard into the focused field as the user does.
void PasteInto(QLineEdit& field, Paste how) {
    switch (how) {
        case Paste::CtrlV:
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
            return;
        case Paste::ShiftInsert:
            QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
            return;
        case Paste::ContextMenu: {
            const QPoint at = field.rect().center();
            QContextMenuEvent open(QContextMenuEvent::Mouse, at, field.mapToGlobal(at));
            QApplication::sendEvent(&field, &open);
            auto* menu = field.findChild<QMenu*>();
            ASSERT_TRUE(menu && menu->isVisible());
            ClickPasteIn(*menu);
            return;
        }
    }
}

// Clicks into the field and types over it.
void TypeInto(QLineEdit& field, const QString& text) {
    QTest::mouseClick(&field, Qt::LeftButton);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, text);
}

class LineFieldsTest : public DialogTest {
protected:
    // A 100 x 50 target with three measured points.
    void MakeTarget() {
        MakeTarget100x50();
        m_doc->GetFirstView()->m_tool = 3;
        for (const char* name : {"1", "2", "3"})
            m_doc->m_measurePoints.Append(QLatin1String(name), 10.0, 20.0);
    }

    // The next modal run (a dialog of the program) is shown; `act` works its field `id`, then
    // the dialog is ended with its OK.
    void WhenShownWorkField(const char* id, std::function<void(QLineEdit&)> act) {
        WhenShown([id, act = std::move(act)](QDialog& dialog) {
            auto* field = Control<QLineEdit>(dialog, id);
            if (field) act(*field);
            if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"))) ok->click();
            return dialog.result();
        });
    }

    QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }
};

}  // namespace

// In each field: "1234" typed, the cursor put after "12", "5", a line end and "6" pasted: the
// field reads "12534" with the cursor after the 5, and undo gives "1234" back.
TEST_F(LineFieldsTest, EveryOneLineFieldKeepsTheFirstLineOfAPasteAroundTheCursor) {
    const auto check = [this](QLineEdit& field, Paste how) {
        TypeInto(field, QStringLiteral("1234"));
        QTest::keyClick(&field, Qt::Key_Left);
        QTest::keyClick(&field, Qt::Key_Left);
        Clipboard().setText(QStringLiteral("5\r\n6"));
        PasteInto(field, how);
        EXPECT_EQ(field.text(), QStringLiteral("12534"));
        EXPECT_EQ(field.cursorPosition(), 3);
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field.text(), QStringLiteral("1234"));
    };
    using Open = std::function<void(const std::function<void(QLineEdit&)>&)>;
    const struct {
        const char* field;
        Paste how;
        Open open;
    } cases[] = {
        {"file dialog name", Paste::CtrlV,
         [this](const auto& work) {
             filechooser::SetChooser({});
             LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
                 dialog.activateWindow();
                 EXPECT_TRUE(
                     QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
                 work(*NameField(dialog));
                 dialog.reject();
             });
             filechooser::Request request;
             request.mode = filechooser::Mode::Save;
             request.directory = m_dir.path();
             filechooser::Run(request, nullptr);
         }},
        {"point name", Paste::ContextMenu,
         [](const auto& work) {
             CPunktbezeichnungDlg dialog;
             dialog.OnInitDialog();
             Show(dialog);
             work(*Control<QLineEdit>(dialog, "1004"));
         }},
        {"export header", Paste::ShiftInsert,
         [](const auto& work) {
             CPunktbezeichnungDlg dialog;
             dialog.m_caption = QStringLiteral("Header-Zeile");
             dialog.SetFreeText(true);
             dialog.OnInitDialog();
             Show(dialog);
             work(*Control<QLineEdit>(dialog, "1004"));
         }},
        {"calibration folder", Paste::ContextMenu,
         [](const auto& work) {
             CEinstellungenDlg dialog;
             dialog.OnInitDialog();
             Show(dialog);
             work(*Control<QLineEdit>(dialog, "1050"));
         }},
        {"coordinate", Paste::CtrlV,
         [this](const auto& work) {
             WhileReferencePointsOpen(2, [&](CIdentpunkteDlg& dialog) {
                 dialog.OnEditAll();
                 work(*Control<QLineEdit>(dialog, "1005"));
             });
         }},
        {"rectangle width", Paste::CtrlV,
         [this](const auto& work) {
             WhileRectangleOpen(
                 [&](QDialog& dialog) { work(*Control<QLineEdit>(dialog, "1025")); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        bool worked = false;
        c.open([&](QLineEdit& field) {
            worked = true;
            check(field, c.how);
        });
        EXPECT_TRUE(worked);
    }
}

// "Bild Speichern unter" with "fassade" and a line end pasted as the name saves fassade.jpg.
TEST_F(LineFieldsTest, APastedFileNameNamesTheFileByItsFirstLine) {
    m_doc->m_image.Create(12, 8, 24, FORMAT_UNKNOWN);
    m_doc->m_isSource = 0;
    filechooser::SetChooser({});
    LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        dialog.setDirectory(m_dir.path());
        TypeInto(*NameField(dialog), QString());
        Clipboard().setText(QStringLiteral("fassade\n"));
        PasteInto(*NameField(dialog), Paste::CtrlV);
        AcceptButton(dialog)->click();
        if (dialog.isVisible()) dialog.reject();
    });
    App()->RouteCommand(cmd::ID_FILE_SAVE_AS);
    ProcessEvents();
    EXPECT_EQ(m_doc->m_imagePath, m_dir.filePath(QStringLiteral("fassade.jpg")));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("fassade.jpg"))));
}

// "A7", a line end, "A8" pasted as a point's name names the point A7.
TEST_F(LineFieldsTest, APastedPointNameIsItsFirstLine) {
    WhenShownWorkField("1004", [this](QLineEdit& field) {
        Clipboard().setText(QStringLiteral("A7\nA8"));
        TypeInto(field, QString());
        PasteInto(field, Paste::CtrlV);
    });
    EXPECT_EQ(m_doc->AddControlPoint(3.0, 4.0), 1);
    ASSERT_EQ(m_doc->m_points.Size(), 1);
    EXPECT_EQ(m_doc->m_points.names[0], QStringLiteral("A7"));
    EXPECT_TRUE(m_ui.messages.empty());
}

// The export header pasted with its line end heads the file without an empty line.
TEST_F(LineFieldsTest, APastedExportHeaderIsOneLine) {
    MakeTarget();
    TempDir dir;
    const QString path = QString::fromStdString(dir.File("Haus.dat"));
    ChooseFile(path);
    WhenShownWorkField("1004", [this](QLineEdit& field) {
        Clipboard().setText(QStringLiteral("Punkt;Ost;Nord\r\n"));
        TypeInto(field, QString());
        PasteInto(field, Paste::CtrlV);
    });
    CKoordinatenDlg dialog;
    dialog.m_doc = m_doc;
    dialog.OnInitDialog();
    dialog.OnExport();
    EXPECT_EQ(TempDir::ReadText(path.toStdString()).substr(0, 17), "Punkt;Ost;Nord\r\n1");
}

// The calibration folder pasted with its line end is stored, and kept as the default, without it.
TEST_F(LineFieldsTest, APastedCalibrationFolderIsStoredWithoutTheLineEnd) {
    const QString folder = m_dir.path();
    WhenShownWorkField("1050", [&](QLineEdit& field) {
        Clipboard().setText(folder + QLatin1Char('\n'));
        TypeInto(field, QString());
        PasteInto(field, Paste::CtrlV);
    });
    App()->RouteCommand(cmd::ID_SETTINGS);
    ProcessEvents();
    EXPECT_EQ(m_doc->m_calibrationFolder, folder + QLatin1Char('/'));
    EXPECT_EQ(CProfile::GetString(settings::kCalibrationFolder.section,
                                  settings::kCalibrationFolder.name),
              folder + QLatin1Char('/'));
}
