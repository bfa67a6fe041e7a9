/*
 * A modal dialog that asks for a point name. The caller fills m_caption and m_name, and
 * OnInitDialog puts them into the title, label and edit. Every text change re-checks whether OK
 * may be pressed. OnOK validates the text and writes it back to m_name before accepting.
 * m_freeText decides whether the text is taken exactly as typed or trimmed and checked for
 * forbidden characters. InstallAsPointNameAsker registers the dialog as the document's callback
 * for asking names.
 */
#include "CPunktbezeichnungDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMainFrame.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "UserInterface.h"

CPunktbezeichnungDlg::CPunktbezeichnungDlg(QWidget* parent)
    : CModalDialog(parent),
      m_label(new QLabel(tr("Punktbezeichnung"), this)),
      m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(tr("OK"), this)) {
    setObjectName(QStringLiteral("132"));
    setWindowTitle(tr("Punktbezeichnung"));
    m_label->setObjectName(QStringLiteral("1055"));
    m_edit->setObjectName(QStringLiteral("1004"));
    m_edit->setMinimumWidth(220);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    // The lambdas call the handlers without the signal's arguments, since both handlers read the
    // edit themselves.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeName(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A name is valid when it contains no space, tab or ';'. For example "P 1" and "P;1" fail, while
// "P_1" passes. An empty name passes this check, but OnOK refuses empty text before it gets here.
bool CPunktbezeichnungDlg::IsValidPointName(const QString& name) {
    return !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('\t')) &&
           !name.contains(QLatin1Char(';'));
}

QString CPunktbezeichnungDlg::CurrentText() const {
    // In free-text mode, surrounding whitespace is kept. Otherwise "  A1 " becomes "A1", and a
    // text of only blanks counts as empty.
    return m_freeText ? m_edit->text() : m_edit->text().trimmed();
}

bool CPunktbezeichnungDlg::OnInitDialog() {
    // With an empty caption, the title and label keep the texts set in the constructor.
    if (!m_caption.isEmpty()) {
        setWindowTitle(m_caption);
        m_label->setText(m_caption);
    }
    m_edit->setText(m_name);
    // setText emits no textChanged when the preset name equals the edit's current empty text, so
    // this call is what disables OK for an empty name.
    OnChangeName();
    // The preset name is selected so that typing replaces it.
    m_edit->selectAll();
    m_edit->setFocus();
    return true;
}

void CPunktbezeichnungDlg::OnChangeName() { m_ok->setEnabled(!CurrentText().isEmpty()); }

void CPunktbezeichnungDlg::OnOK() {
    const QString text = CurrentText();
    if (text.isEmpty()) return;
    // Only non-free text is checked. On refusal the warning is shown and the dialog stays open
    // with the text selected for correction.
    if (!m_freeText && !IsValidPointName(text)) {
        ui::Message(tr("Die Punktbezeichnung darf keine Leerzeichen, Tabulatoren und kein ';' "
                       "enthalten.")
                        .toStdString(),
                    ui::Buttons::Ok, ui::Icon::Warning);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    // m_name receives the trimmed form, not the raw edit text.
    m_name = text;
    accept();
}

// The registered callback builds a dialog on the main frame, or with no parent when there is no
// application instance. On cancel it returns false and leaves the caller's name untouched. On
// accept it writes the new name back through the reference.
void CPunktbezeichnungDlg::InstallAsPointNameAsker() {
    CTesseloDoc::SetPointNameAsker([](const QString& caption, QString& name) {
        CTesseloApp* app = CTesseloApp::Instance();
        CPunktbezeichnungDlg dialog(app ? app->MainFrame() : nullptr);
        dialog.m_caption = caption;
        dialog.m_name = name;
        if (dialog.DoModal() != QDialog::Accepted) return false;
        name = dialog.m_name;
        return true;
    });
}
