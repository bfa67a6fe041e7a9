/*
 * Tests the file and folder choosers: how Windows-style filter strings become Qt filters, which
 * suffix a bare file name gets, how CMyFileDialog and CFolderDialog fill a filechooser::Request,
 * and how the real QFileDialog looks and answers. The recorded-chooser tests queue an answer with
 * ChooseFile, call DoModal and then read the requests collected in m_requests. The real-dialog
 * tests call filechooser::SetChooser({}) and drive the shown QFileDialog from a LookAtNextWindow
 * callback. That callback must accept or reject the dialog, since the modal run only returns once
 * the dialog is closed.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "CTesseloDoc.h"
#include "CommandIds.h"
#include "RasterTypes.h"
#include "RealFileDialog.h"
#include "dialogs/CFolderDialog.h"
#include "dialogs/CMyFileDialog.h"

using FileDialogsTest = AppTest;
using ImageSaveDialogTest = AppDocumentTest;

namespace {

// Runs the real file dialog for the request: `look` sees it while it is shown, then it is
// cancelled, or accepted as it stands. The chosen path, empty when cancelled.
QString RunRealDialog(const filechooser::Request& request,
                      const std::function<void(QFileDialog&)>& look, bool accept = false) {
    // With the chooser cleared, filechooser::Run shows the real QFileDialog instead of handing
    // back a queued answer.
    filechooser::SetChooser({});
    bool seen = false;
    // The callback is registered before Run, because Run blocks while the dialog is modal; each
    // branch below ends the dialog so that Run can return.
    LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
        look(dialog);
        seen = true;
        // If accepting was asked for but no accept button is found, the dialog is rejected, so the
        // returned path stays empty and the caller's expectation fails instead of hanging.
        QAbstractButton* open = AcceptButton(dialog);
        if (accept && open)
            open->click();
        else
            dialog.reject();
    });
    QString path;
    filechooser::Run(request, &path);
    // False when Run returned without the dialog ever reaching the callback.
    EXPECT_TRUE(seen);
    return path;
}

// A missing child records a failure and counts as not shown, so a renamed widget cannot pass as
// hidden.
bool Shows(QFileDialog& dialog, const char* name) {
    const QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget && widget->isVisible();
}

}  // namespace

// A Windows filter is description|pattern pairs ending in "||". A pattern already named in its
// description is not repeated, patterns joined by ";" become space-separated, spaces around "|"
// are dropped, and an empty filter stays empty.
TEST(FileChooserFilter, WindowsFiltersBecomeQtFilters) {
    const struct {
        const char* windows;
        const char* qt;
    } cases[] = {
        {"A|*.a|B|*.b||", "A (*.a);;B (*.b)"},
        {"JPG (*.jpg)|*.jpg|All Files (*.*)|*.*||", "JPG (*.jpg);;All Files (*.*)"},
        {"Bilder|*.jpg;*.png||", "Bilder (*.jpg *.png)"},
        {"Verzeichnungs-Parameter (*.verz) | *.verz|All Files (*.*)|*.*||",
         "Verzeichnungs-Parameter (*.verz);;All Files (*.*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filechooser::ToQtFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt))
            << c.windows;
}

// One concrete extension in the filter wins, as with "*.tif" giving "tif". Wildcards such as
// "*.*", "*" or "*.t?f", or several extensions, fall back to the default. An empty default gives
// an empty suffix even for "*.tif".
TEST(FileChooserFilter, ABareNameTakesTheExtensionOfTheTypeChosenOrTheDefault) {
    const struct {
        const char* filter;
        const char* defaultSuffix;
        const char* suffix;
    } cases[] = {
        {"TIFF (*.tif)", "jpg", "tif"},
        {"Verzeichnungs-Parameter (*.verz)", "verz", "verz"},
        {"All Files (*.*)", "jpg", "jpg"},
        {"Bilder (*.jpg *.png)", "jpg", "jpg"},  // a type of several extensions
        {"Alle (*)", "par", "par"},
        {"Teil (*.t?f)", "tif", "tif"},
        {"TIFF (*.tif)", "", ""},  // a dialog without a default extension appends none
    };
    for (const auto& c : cases)
        EXPECT_EQ(filechooser::SuffixOfFilter(QString::fromUtf8(c.filter),
                                              QLatin1String(c.defaultSuffix)),
                  QLatin1String(c.suffix))
            << c.filter;
}

// "Bild Speichern unter" on a target never saved, through the real file dialog: the user picks a
// type in the list and types a bare name; the file gets the type's extension and format.
TEST_F(ImageSaveDialogTest, ABareNameIsSavedInTheTypeChosenInTheList) {
    // A 12x8 24-bit image with no format and m_isSource cleared, so Save As has a target to write.
    m_doc->m_image.Create(12, 8, 24, FORMAT_UNKNOWN);
    m_doc->m_isSource = 0;
    filechooser::SetChooser({});
    const struct {
        const char* type;
        const char* typed;
        const char* file;
        uint32_t format;
    } cases[] = {
        {"TIFF (*.tif)", "bare", "bare.tif", FORMAT_TIF},
        {"PNG (*.png)", "bare", "bare.png", FORMAT_PNG},
        {"BMP (*.bmp)", "bare", "bare.bmp", FORMAT_BMP},
        {"JP2 (*.jp2)", "bare", "bare.jp2", FORMAT_JP2},
        {"All Files (*.*)", "bare", "bare.jpg", FORMAT_JPG},
        {"PNG (*.png)", "typed.tif", "typed.tif", FORMAT_TIF},  // a typed extension stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The path is cleared for every case, so each save starts as never saved and the dialog is
        // shown again.
        m_doc->m_imagePath.clear();
        bool shown = false;
        LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
            shown = true;
            // Pointing the dialog at m_dir makes the saved file land where m_dir.filePath expects
            // it.
            dialog.setDirectory(m_dir.path());
            // The type is picked with the keyboard, as a user picks it.
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QAbstractButton* save = AcceptButton(dialog);
            // Rejecting here leaves m_imagePath empty, so the path expectation below fails for
            // this case.
            if (!types || !name || !save) return dialog.reject();
            // Home starts at the first type; Down steps until the text matches or the last type is
            // reached, so a type that is not listed ends on the last one and the file name check
            // fails.
            QTest::keyClick(types, Qt::Key_Home);
            while (types->currentText() != QLatin1String(c.type) &&
                   types->currentIndex() + 1 < types->count())
                QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClicks(name, QLatin1String(c.typed));
            save->click();
        });
        // Clearing the messages lets the test require exactly one "File gespeichert" message per
        // save.
        m_ui.messages.clear();
        App()->RouteCommand(cmd::ID_FILE_SAVE_AS);
        ProcessEvents();
        ASSERT_TRUE(shown);
        const QString path = m_dir.filePath(QLatin1String(c.file));
        EXPECT_EQ(m_doc->m_imagePath, path);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages[0], "File gespeichert:\n" + path.toStdString());
        CRaster saved;
        // The load asks for FORMAT_UNKNOWN, so the type checked is the one Load reports for the
        // written file, not one taken from the test.
        ASSERT_TRUE(saved.Load(QFile::encodeName(path).constData(), FORMAT_UNKNOWN));
        EXPECT_EQ(saved.GetType(), c.format);
    }
    // The bare name typed in each case was never written without an extension.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("bare"))));
}

TEST_F(FileDialogsTest, FileDialogPassesItsSettingsToTheChooser) {
    CMyFileDialog save(false, QStringLiteral("jpg"), QStringLiteral("bild"),
                       CMyFileDialog::kHideReadOnly | CMyFileDialog::kOverwritePrompt,
                       QStringLiteral("JPG (*.jpg)|*.jpg||"));
    QString folder = QStringLiteral("/data/bilder/");
    QString title = QStringLiteral("Speichern");
    save.SetInitialDir(folder);
    save.SetTitle(title);
    // SetInitialDir takes the caller's string and strips its trailing slash in place.
    EXPECT_EQ(folder, QStringLiteral("/data/bilder"));
    ChooseFile(QStringLiteral("/data/bilder/x.jpg"));
    EXPECT_EQ(save.DoModal(), QDialog::Accepted);
    EXPECT_EQ(save.GetPathName(), QStringLiteral("/data/bilder/x.jpg"));
    ASSERT_EQ(m_requests.size(), 1u);
    const filechooser::Request& r = m_requests[0];
    EXPECT_EQ(r.mode, filechooser::Mode::Save);
    EXPECT_EQ(r.directory, QStringLiteral("/data/bilder"));
    EXPECT_EQ(r.title, QStringLiteral("Speichern"));
    EXPECT_EQ(r.fileName, QStringLiteral("bild"));
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("jpg"));
    // The Windows filter reaches the request in its Qt form, converted as in
    // WindowsFiltersBecomeQtFilters.
    EXPECT_EQ(r.filter, QStringLiteral("JPG (*.jpg)"));
    EXPECT_TRUE(r.overwritePrompt);

    CMyFileDialog open(true, QString(), QString(), 0, QString());
    QString empty;
    open.SetInitialDir(empty);
    // No new ChooseFile precedes this run, and the test expects it to be rejected with an empty
    // path.
    EXPECT_EQ(open.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(open.GetPathName().isEmpty());
    EXPECT_EQ(m_requests.back().mode, filechooser::Mode::Open);
    EXPECT_TRUE(m_requests.back().directory.isEmpty());
    EXPECT_FALSE(m_requests.back().overwritePrompt);
}

TEST_F(FileDialogsTest, FolderDialogTrimsTheInitialFolderAndReturnsTheChoice) {
    QString folder = QStringLiteral("/data/eich/");
    {
        CFolderDialog dialog(&folder, QString(), QString());
        // The constructor already trims the caller's folder, before DoModal and whether or not the
        // user cancels.
        EXPECT_EQ(folder, QStringLiteral("/data/eich"));  // also when the user cancels
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        EXPECT_EQ(folder, QStringLiteral("/data/eich"));
    }
    const filechooser::Request& r = m_requests.back();
    EXPECT_EQ(r.mode, filechooser::Mode::Folder);
    EXPECT_EQ(r.directory, QStringLiteral("/data/eich"));
    EXPECT_EQ(r.title, QStringLiteral("Verzeichnisauswahl"));
    EXPECT_EQ(r.acceptLabel, QStringLiteral("Auswählen"));
    // With an empty filter argument the request still carries this fixed file name.
    EXPECT_EQ(r.fileName, QStringLiteral("*..*"));

    ChooseFile(QStringLiteral("/data/eich/kamera1"));
    CFolderDialog chosen(&folder, QStringLiteral("Titel"), QStringLiteral("*.verz"));
    EXPECT_EQ(chosen.DoModal(), QDialog::Accepted);
    EXPECT_EQ(folder, QStringLiteral("/data/eich/kamera1"));
    EXPECT_EQ(m_requests.back().title, QStringLiteral("Titel"));
    EXPECT_EQ(m_requests.back().fileName, QStringLiteral("*.verz"));

    QString root = QStringLiteral("/");
    CFolderDialog shortFolder(&root, QString(), QString());
    // The root "/" loses its only character and becomes empty.
    EXPECT_TRUE(root.isEmpty());
}

TEST_F(FileDialogsTest, RealDialogsAreTitledAndTheFolderChooserAsksForNoFileName) {
    const struct {
        filechooser::Mode mode;
        const char* title;
        const char* shown;
        // The four named widgets are checked as one group: all shown for Open and Save, all hidden
        // for Folder.
        bool fileFields;  // file-name edit, file-type combo and their labels
    } cases[] = {
        {filechooser::Mode::Open, "", "Öffnen", true},
        {filechooser::Mode::Save, "", "Speichern unter", true},
        {filechooser::Mode::Open, "Eich-Datei", "Eich-Datei", true},
        {filechooser::Mode::Folder, "Verzeichnisauswahl", "Verzeichnisauswahl", false},
    };
    for (const auto& c : cases) {
        filechooser::Request request;
        request.mode = c.mode;
        request.title = QString::fromUtf8(c.title);
        request.directory = m_dir.path();
        RunRealDialog(request, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.shown);
            for (const char* field :
                 {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"})
                EXPECT_EQ(Shows(dialog, field), c.fileFields) << c.shown << " " << field;
        });
    }

    // Without a file name to type, the folder chooser returns the folder it shows.
    const QString folder = m_dir.filePath(QStringLiteral("kamera"));
    ASSERT_TRUE(QDir().mkpath(folder));
    filechooser::Request request;
    request.mode = filechooser::Mode::Folder;
    request.directory = folder;
    request.fileName = QStringLiteral("*.verz");
    // Accepting with no file name typed returns the shown folder itself, even though the request
    // carries "*.verz" as its file name.
    EXPECT_EQ(RunRealDialog(
                  request, [](QFileDialog&) {}, true),
              folder);
}

// Alt with the underlined letter of each label must move the focus to that label's buddy field.
TEST_F(FileDialogsTest, RealDialogLabelsTakeAltAndTheirLetterToTheirFields) {
    filechooser::Request request;
    request.directory = m_dir.path();
    RunRealDialog(request, [](QFileDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const struct {
            const char* label;
            const char* field;
            Qt::Key key;
        } labels[] = {
            {"lookInLabel", "lookInCombo", Qt::Key_I},
            {"fileNameLabel", "fileNameEdit", Qt::Key_N},
            {"fileTypeLabel", "fileTypeCombo", Qt::Key_T},
        };
        for (const auto& l : labels) {
            auto* field = dialog.findChild<QWidget*>(QLatin1String(l.field));
            ASSERT_NE(field, nullptr) << l.field;
            EXPECT_EQ(dialog.findChild<QLabel*>(QLatin1String(l.label))->buddy(), field);
            QTest::keyClick(&dialog, l.key, Qt::AltModifier);
            // The focus may land on a child of the field, such as the line edit inside a combo
            // box, so an ancestor counts too.
            EXPECT_TRUE(field->hasFocus() || field->isAncestorOf(dialog.focusWidget())) << l.field;
        }
    });
}

// A single click only selects an entry, file or folder, and choosing then returns the folder shown
// at the start. A double click or Enter opens the folder, and choosing then returns that folder.
TEST_F(FileDialogsTest, FolderChooserReturnsTheFolderItShowsWhateverIsSelectedInIt) {
    const QString shown = m_dir.filePath(QStringLiteral("eich"));
    ASSERT_TRUE(QDir().mkpath(shown + QStringLiteral("/kamera")));
    QFile file(shown + QStringLiteral("/a.verz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    filechooser::SetChooser({});

    // Only opening a folder (double click, Enter) makes it the folder shown.
    enum class Act { Select, DoubleClick, Enter };
    const char* const acts[] = {"selected", "double-clicked", "entered with Enter"};
    const struct {
        const char* entry;
        Act act;
        const char* chosen;  // below the folder shown at the start
    } cases[] = {
        {"kamera", Act::Select, ""},
        {"a.verz", Act::Select, ""},
        {"kamera", Act::DoubleClick, "/kamera"},
        {"kamera", Act::Enter, "/kamera"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.entry) + " " + acts[int(c.act)];
        LookAtNextWindow<QFileDialog>([&](QFileDialog& dialog) {
            QAbstractItemView* list = nullptr;
            // Only the view that is visible is used, so the test works in list and in detail mode.
            for (const char* name : {"listView", "treeView"})
                if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
                    view && view->isVisible())
                    list = view;
            QModelIndex entry;
            const auto find = [&] {
                const QAbstractItemModel* model = list->model();
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() == QLatin1String(c.entry)) entry = index;
                }
                return entry.isValid();
            };
            // The folder's entries are read in the background.
            if (!list || !QTest::qWaitFor(find)) {
                ADD_FAILURE() << what << ": entry not listed";
                dialog.reject();
                return;
            }
            list->scrollTo(entry);
            const QPoint at = list->visualRect(entry).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            if (c.act == Act::DoubleClick)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            if (c.act == Act::Enter) QTest::keyClick(list, Qt::Key_Return);
            QAbstractButton* choose = AcceptButton(dialog);
            if (!choose) {
                ADD_FAILURE() << what << ": no choose button";
                dialog.reject();
                return;
            }
            EXPECT_EQ(choose->text(), QStringLiteral("Auswählen")) << what;
            EXPECT_TRUE(choose->isEnabled()) << what;
            choose->click();
            // If the choose button left the dialog open, it is rejected so that DoModal returns;
            // the Accepted expectation then fails.
            if (dialog.isVisible()) dialog.reject();
        });
        QString folder = shown;
        CFolderDialog chooser(&folder, QString(), QStringLiteral("*.verz"));
        EXPECT_EQ(chooser.DoModal(), QDialog::Accepted) << what;
        // An empty chosen part means the folder must come back unchanged.
        EXPECT_EQ(folder.toStdString(), (shown + QLatin1String(c.chosen)).toStdString()) << what;
    }
}
