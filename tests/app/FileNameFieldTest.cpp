// The name field of the program's file dialogs as the user types into it, through the real
// file dialog: a type of any extension keeps the name typed, a type of its own extension puts
// it in place of a typed one, and a name holding "*" or "?" filters the list and names no file.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <memory>

#include "AppTestSupport.h"
#include "CTesseloDoc.h"
#include "CommandIds.h"
#include "RasterTypes.h"
#include "RealFileDialog.h"
#include "dialogs/CVerzeichnungBerechnenDlg.h"

namespace {

enum class Command { SaveImage, SaveParameters, SaveCalibration, LoadParameters };

const char* Name(Command command) {
    switch (command) {
        case Command::SaveImage:
            return "Bild Speichern unter";
        case Command::SaveParameters:
            return "Parameter Speicher unter";
        case Command::SaveCalibration:
            return "Verzeichnung berechnen: Speichern";
        case Command::LoadParameters:
            return "Parameter Laden";
    }
    return "";
}

// What the user does in the dialog: each step either types a name or picks a type.
struct Step {
    bool type;  // false: pick the type
    const char* text;
};

class FileNameFieldTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        m_doc->m_image.Create(12, 8, 24, FORMAT_UNKNOWN);
        m_doc->m_calibrationFolder = m_dir.path() + QLatin1Char('/');
        // Files the lists show or hide.
        for (const char* name : {"alt.png", "alt.jpg", "alt.par", "alt.txt", "alt.verz"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        filechooser::SetChooser({});
    }

    // Runs the command with the real file dialog in the test's folder; `user` acts in it.
    // Answers whether the dialog was still open after the user's act (it is then cancelled).
    bool Run(Command command, const std::function<void(QFileDialog&)>& user) {
        bool shown = false;
        bool open = false;
        LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
            shown = true;
            // Active, so that the field a click goes to takes the focus as it does for a user.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            if (QDir(dialog.directory()) != QDir(m_dir.path())) dialog.setDirectory(m_dir.path());
            user(dialog);
            open = dialog.isVisible();
            if (open) dialog.reject();
        });
        m_doc->m_isSource = command == Command::SaveImage ? 0 : 1;
        switch (command) {
            case Command::SaveImage:
                App()->RouteCommand(cmd::ID_FILE_SAVE_AS);
                break;
            case Command::SaveParameters:
                App()->RouteCommand(cmd::ID_SAVE_PARAMETERS);
                break;
            case Command::LoadParameters:
                App()->RouteCommand(cmd::ID_LOAD_PARAMETERS);
                break;
            case Command::SaveCalibration: {
                CVerzeichnungBerechnenDlg calculation;
                EXPECT_TRUE(calculation.OnInitDialog());
                calculation.findChild<QPushButton*>(QStringLiteral("1047"))->click();
                break;
            }
        }
        ProcessEvents();
        EXPECT_TRUE(shown) << Name(command);
        return open;
    }

    QStringList Files() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
};

}  // namespace

// The user types a name and picks types; "Speichern" writes what the name field then shows,
// the name as typed after a type of any extension.
TEST_F(FileNameFieldTest, ANameIsWrittenAsTheNameFieldShowsIt) {
    const struct {
        Command command;
        std::vector<Step> steps;
        const char* shown;  // by the name field when the user saves
        const char* written;
    } cases[] = {
        {Command::SaveImage,
         {{true, "bild.png"}, {false, "All Files (*.*)"}},
         "bild.png",
         "bild.png"},
        {Command::SaveImage, {{true, "turm.png"}, {false, "TIFF (*.tif)"}}, "turm.tif", "turm.tif"},
        {Command::SaveImage,
         {{true, "haus.png"}, {false, "All Files (*.*)"}, {false, "BMP (*.bmp)"}},
         "haus.bmp",
         "haus.bmp"},
        // The same type picked again keeps the name typed since.
        {Command::SaveImage,
         {{false, "All Files (*.*)"}, {true, "hof.png"}, {false, "All Files (*.*)"}},
         "hof.png",
         "hof.png"},
        {Command::SaveImage, {{false, "All Files (*.*)"}, {true, "tor"}}, "tor", "tor.jpg"},
        {Command::SaveParameters,
         {{true, "params.par"}, {false, "All Files (*.*)"}},
         "params.par",
         "params.par"},
        {Command::SaveParameters,
         {{true, "werte.txt"}, {false, "All Files (*.*)"}, {false, "Parameter (*.par)"}},
         "werte.par",
         "werte.par"},
        {Command::SaveCalibration,
         {{true, "kamera.verz"}, {false, "All Files (*.*)"}},
         "kamera.verz",
         "kamera.verz"},
        {Command::SaveCalibration,
         {{true, "optik.asc"},
          {false, "All Files (*.*)"},
          {false, "Verzeichnungs-Parameter (*.verz)"}},
         "optik.verz",
         "optik.verz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.command)) + ": " + c.written);
        const QStringList before = Files();
        m_ui.messages.clear();
        QString shown;
        const bool open = Run(c.command, [&](QFileDialog& dialog) {
            for (const Step& step : c.steps) {
                if (step.type)
                    TypeName(dialog, QLatin1String(step.text));
                else
                    ASSERT_TRUE(ChooseType(dialog, QLatin1String(step.text))) << step.text;
            }
            shown = NameField(dialog)->text();
            AcceptButton(dialog)->click();
        });
        EXPECT_FALSE(open);
        EXPECT_EQ(shown, QLatin1String(c.shown));
        QStringList added = Files();
        for (const QString& file : before) added.removeOne(file);
        EXPECT_EQ(added, QStringList{QLatin1String(c.written)});
        if (c.command == Command::SaveImage) {
            const QString path = m_dir.filePath(QLatin1String(c.written));
            EXPECT_EQ(m_ui.messages,
                      std::vector<std::string>{"File gespeichert:\n" + path.toStdString()});
        } else {
            EXPECT_TRUE(m_ui.messages.empty());
        }
    }
}

// A name holding "*" or "?" is a pattern: the list shows what matches, the dialog stays open,
// and nothing is written or read; no file of such a name ever comes to be.
TEST_F(FileNameFieldTest, APatternFiltersTheListAndNamesNoFile) {
    const struct {
        Command command;
        const char* typed;  // nullptr: the name the dialog proposes, kept
        bool enter;         // Enter in the name field, else a click on the accept button
        const char* listed;
        const char* hidden;
    } cases[] = {
        {Command::SaveImage, "*.png", true, "alt.png", "alt.jpg"},
        {Command::SaveImage, "*.png", false, "alt.png", "alt.jpg"},
        {Command::SaveImage, "al?.jp*", true, "alt.jpg", "alt.png"},
        {Command::SaveImage, "unter/*.png", true, "innen.png", "innen.jpg"},
        {Command::SaveParameters, "*.par", true, "alt.par", "alt.txt"},
        {Command::SaveParameters, "*.txt", false, "alt.txt", "alt.par"},
        {Command::SaveCalibration, nullptr, false, "alt.verz", "alt.png"},
        {Command::SaveCalibration, "*.png", true, "alt.png", "alt.verz"},
        {Command::LoadParameters, "*.txt", true, "alt.txt", "alt.par"},
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("unter")));
    for (const char* name : {"unter/innen.png", "unter/innen.jpg"}) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList files = Files();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.command)) + ": " + (c.typed ? c.typed : "proposed"));
        m_ui.messages.clear();
        QStringList listed;
        QString kept;
        const bool open = Run(c.command, [&](QFileDialog& dialog) {
            if (c.typed) TypeName(dialog, QLatin1String(c.typed));
            if (c.enter)
                QTest::keyClick(NameField(dialog), Qt::Key_Return);
            else
                AcceptButton(dialog)->click();
            if (!dialog.isVisible()) return;
            listed = ListedEntries(dialog, QLatin1String(c.listed));
            kept = NameField(dialog)->text();
        });
        EXPECT_TRUE(open);
        EXPECT_TRUE(listed.contains(QLatin1String(c.listed))) << listed.join(u' ').toStdString();
        EXPECT_FALSE(listed.contains(QLatin1String(c.hidden))) << listed.join(u' ').toStdString();
        // The pattern stays in the name field; the folder named before it is the one shown.
        EXPECT_EQ(kept, c.typed ? QString::fromLatin1(c.typed).section(QLatin1Char('/'), -1)
                                : QStringLiteral("*.verz"));
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("unter"))).entryList(QDir::Files).size(), 2);
        EXPECT_TRUE(m_ui.messages.empty());
    }
}
