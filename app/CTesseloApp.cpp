/*
 * The application object. It keeps numeric formatting on ".", installs the user-interface and
 * point-name hooks, owns the one main frame and the pointer to the active document, and builds the
 * command chain that every command and state query goes through. InitInstance makes and creates
 * the main frame, opens a first document, empty or from the first argument, and shows the frame.
 * ExitInstance runs before each InitInstance and from the destructor; it closes all documents and
 * drops the frame.
 */
#include "CTesseloApp.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <clocale>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "DesktopConventions.h"
#include "ModalRunner.h"
#include "QtStringLookup.h"
#include "UserInterface.h"
#include "Utilities.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CPunktbezeichnungDlg.h"

namespace {
QString g_catalogueDirectory;
}

CTesseloApp::CTesseloApp(int& argc, char** argv) : QApplication(argc, argv) {
    // printf and strtod keep "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    setOrganizationName(QStringLiteral("Zerbant"));
    setApplicationName(QStringLiteral("Veltrano"));
    InstallQtStringLookup();
    // No application display name: the window system would append it to every window title.
    m_userInterface.SetCaption(LoadQString(128));
    ui::Install(&m_userInterface);
    CPunktbezeichnungDlg::InstallAsPointNameAsker();
    OnCommand(cmd::ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(cmd::ID_FILE_NEW, [this] { OnFileNew(); });
    // Closing the frame goes through closeEvent, so modified documents are asked about before the
    // program exits.
    OnCommand(cmd::ID_APP_EXIT, [this] {
        if (m_mainFrame) m_mainFrame->close();
    });
}

CTesseloApp::~CTesseloApp() {
    ExitInstance();
    // Uninstalls the interface only while it is still this object's, so an interface installed
    // later is left in place.
    if (&ui::Get() == &m_userInterface) ui::Install(nullptr);
}

// Null when no application exists or it is not a CTesseloApp, which is why callers that may run
// during teardown check the result.
CTesseloApp* CTesseloApp::Instance() {
    return qobject_cast<CTesseloApp*>(QCoreApplication::instance());
}

bool CTesseloApp::InitInstance() { return InitInstance(arguments().mid(1)); }

bool CTesseloApp::InitInstance(const QStringList& arguments) {
    // Makes a repeated call start from a state with no frame and no documents.
    ExitInstance();
    // Before the first dialog: the language dialog may come with the main frame.
    desktop::InstallConventions();
    m_startDirectory = QDir::currentPath();
    m_tempDirectory = TempDirectoryFromEnvironment();
    // The version of the running program file, whatever the current folder is.
    m_versionText.clear();
    GetFileVersionText(nullptr, nullptr, &m_versionText, applicationFilePath());

    m_mainFrame = std::make_unique<CMainFrame>();
    // If Create fails, because a bar could not be made or the language dialog was cancelled, the
    // frame is discarded and InitInstance reports failure.
    if (!m_mainFrame->Create()) {
        m_mainFrame.reset();
        return false;
    }

    const QString file = arguments.isEmpty() ? QString() : arguments.first();
    if (file.isEmpty()) {
        OnFileNew();
    } else {
        CTesseloDoc* doc = OnFileNew();
        // A relative path is made absolute against the current folder first. If the open fails, a
        // warning is shown and everything is torn down.
        if (!doc->OnOpenDocument(QFileInfo(file).absoluteFilePath())) {
            ui::MessageId(61697, ui::Buttons::Ok, ui::Icon::Warning);
            ExitInstance();
            return false;
        }
    }

    m_mainFrame->show();
    if (CTesseloDoc* doc = GetActiveDocument()) doc->OnCloseDocument();
    return true;
}

void CTesseloApp::ExitInstance() {
    if (!m_mainFrame) return;
    m_mainFrame->CloseAllDocuments();
    m_mainFrame.reset();
    m_activeDocument = nullptr;
}

// Returns null when there is no main frame. The document is handed to its new child frame, which
// the main frame then adopts.
CTesseloDoc* CTesseloApp::OnFileNew() {
    if (!m_mainFrame) return nullptr;
    auto document = std::make_unique<CTesseloDoc>();
    CTesseloDoc* doc = document.get();
    auto* frame = new CChildFrame(std::move(document));
    m_mainFrame->AddChildFrame(frame);
    // Current at once, also while a modal dialog keeps the MDI area from activating it.
    m_activeDocument = doc;
    m_mainFrame->UpdateTitle();
    return doc;
}

void CTesseloApp::OnAppAbout() {
    CAboutDlg dialog(m_mainFrame.get());
    dialog.DoModal();
}

// A null view means the active document's first view. The child frame is the nearest CChildFrame
// among the view's parents, and anything that cannot be found stays null. Example: with no
// document at all the chain is a null view, a null document, a null frame, then the main frame and
// the application.
CCommandRouter::Chain CTesseloApp::CommandChain(CTesseloView* view) const {
    if (!view && m_activeDocument) view = m_activeDocument->GetFirstView();
    CTesseloDoc* doc = view ? view->GetDocument() : m_activeDocument.data();
    CChildFrame* frame = nullptr;
    if (view) {
        for (QWidget* w = view->parentWidget(); w && !frame; w = w->parentWidget())
            frame = qobject_cast<CChildFrame*>(w);
    }
    CCommandTarget* main = m_mainFrame.get();
    return {view, doc, frame, main, const_cast<CTesseloApp*>(this)};
}

bool CTesseloApp::RouteCommand(int id, CTesseloView* view) {
    const bool ran = CCommandRouter::Execute(id, CommandChain(view));
    if (m_mainFrame) m_mainFrame->UpdateCommandUI();
    return ran;
}

// State queries always use the active document's chain.
CCmdUI CTesseloApp::UpdateCommand(int id) const {
    return CCommandRouter::Update(id, CommandChain());
}

// Example: with TEMP unset and TMP "/var/tmp/" the result is "/var/tmp"; with neither set it is
// "/tmp".
QString CTesseloApp::TempDirectoryFromEnvironment() {
    QString folder = qEnvironmentVariable("TEMP");
    if (folder.isEmpty()) folder = qEnvironmentVariable("TMP");
    if (folder.isEmpty()) folder = QStringLiteral("/tmp");
    if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

QString CTesseloApp::CatalogueDirectory() {
    // An empty override means the program's own folder.
    return g_catalogueDirectory.isEmpty() ? applicationDirPath() : g_catalogueDirectory;
}

void CTesseloApp::SetCatalogueDirectory(const QString& folder) { g_catalogueDirectory = folder; }

CTesseloDoc* GetActiveDocument() {
    CTesseloApp* app = CTesseloApp::Instance();
    return app ? app->ActiveDocument() : nullptr;
}
