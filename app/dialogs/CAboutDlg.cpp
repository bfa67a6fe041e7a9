/*
 * Shows the program icon, a bold caption, the version and a rectification picture, with a button
 * that opens the manual. The version label is filled only in OnInitDialog, from the application
 * instance. The manual's path is built from the start directory and a string resource picked by
 * the main frame's language, and a failed open is reported in a message box.
 */
#include "CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMainFrame.h"
#include "CTesseloApp.h"
#include "QtStringLookup.h"
#include "ShellOpen.h"
#include "UserInterface.h"
#include "controls/CToolBarImages.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CModalDialog(parent), m_version(new QLabel(this)) {
    setObjectName(QStringLiteral("100"));
    setWindowTitle(tr("Info über Tesselo"));

    auto* icon = new QLabel(this);
    icon->setPixmap(CToolBarImages::ProgramIcon().pixmap(32, 32));
    auto* text = new QLabel(tr("Foto - Entzerrung: 2D -> 2D"), this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    auto* picture = new QLabel(this);
    picture->setPixmap(CToolBarImages::RectificationPicture(220, 90, devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    m_version->setObjectName(QStringLiteral("1068"));

    auto* manual = new QPushButton(tr("Word Handbuch öffnen..."), this);
    manual->setObjectName(QStringLiteral("1036"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);

    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    texts->addWidget(m_version);
    head->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(manual);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addWidget(picture);
    layout->addLayout(buttons);
    // The dialog takes the size the layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(manual, &QPushButton::clicked, this, &CAboutDlg::OnOpenManual);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool CAboutDlg::OnInitDialog() {
    SetVersionText();
    return true;
}

// Without an application instance the label reads just "Version " followed by nothing.
void CAboutDlg::SetVersionText() {
    const CTesseloApp* app = CTesseloApp::Instance();
    m_version->setText(tr("Version %1").arg(app ? app->VersionText() : QString()));
}

// Only languages 0 and 1 have a manual; any other gives an empty path, which OnOpenManual takes as
// nothing to open. Without an application the path starts with a bare slash.
QString CAboutDlg::ManualPath(int language) {
    int id = 0;
    if (language == 0)
        id = 10004;
    else if (language == 1)
        id = 10105;
    else
        return QString();
    const CTesseloApp* app = CTesseloApp::Instance();
    return (app ? app->StartDirectory() : QString()) + QLatin1Char('/') + LoadQString(id);
}

void CAboutDlg::OnOpenManual() {
    const CTesseloApp* app = CTesseloApp::Instance();
    const int language = app && app->MainFrame() ? app->MainFrame()->Language() : 0;
    const QString path = ManualPath(language);
    if (path.isEmpty()) return;
    const int result = ShellOpen(path);
    // Results of 32 or less count as failure; ShellResultText builds the message from that code
    // and a resource string.
    if (result <= 32) ui::Message(ShellResultText(result, LoadQString(10003)).toStdString());
}
