/*
 * Lets the user switch camera distortion correction on or off and choose the calibration file
 * whose parameters the correction object holds. OnInitDialog restores the flag and the last file
 * from the settings, fills the file combo from the active document's calibration folder, and loads
 * that file. The file's description appears in the text field, or a fallback text if nothing
 * loads. Choosing or typing a file reloads it through LoadCalibration. OnOK writes the path and
 * flag back and leaves the parameters valid only when correction is on. The reference point
 * vectors are only handed on to the calculation dialog.
 */
#include "CVerzeichnungKorrigierenDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CDistortionCalibration.h"
#include "CMainFrame.h"
#include "CPostedEvents.h"
#include "CProfile.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "CVerzeichnungBerechnenDlg.h"
#include "CommandIds.h"
#include "QtStringLookup.h"
#include "RegistrySettings.h"
#include "UserInterface.h"
#include "controls/CFileComboBox.h"

namespace {

// Texts of the string table carry Windows line ends; the edit shows plain ones.
QString PlainLines(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

CVerzeichnungKorrigierenDlg::CVerzeichnungKorrigierenDlg(
    std::vector<double>* x, std::vector<double>* y, std::vector<double>* refX,
    std::vector<double>* refY, std::vector<int>* use, CDistortionCalibration* correction,
    QWidget* parent)
    : CModalDialog(parent),
      m_x(x),
      m_y(y),
      m_refX(refX),
      m_refY(refY),
      m_use(use),
      m_correction(correction),
      m_check(new QCheckBox(tr("Kamera Verzeichnung korrigieren"), this)),
      m_fileLabel(new QLabel(tr("Eich-Datei"), this)),
      m_description(new QPlainTextEdit(this)),
      m_files(new CFileComboBox(this)),
      m_compute(new QPushButton(tr("Verzeichnung berechnen"), this)),
      m_ok(new QPushButton(tr("Weiter >>"), this)),
      m_back(new QPushButton(tr("<< Zurück"), this)) {
    setObjectName(QStringLiteral("163"));
    setWindowTitle(tr("Objektiv-Verzeichnung korrigieren"));
    m_check->setObjectName(QStringLiteral("1065"));
    m_fileLabel->setObjectName(QStringLiteral("1062"));
    // The object names double as control ids: event() compares the combo's name, read as a number,
    // with the id a file-selected message carries.
    m_files->setObjectName(QStringLiteral("1064"));
    m_files->setMinimumWidth(300);
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_description->setObjectName(QStringLiteral("1058"));
    SetReadOnly(m_description);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_description->setMinimumSize(420, 110);
    m_compute->setObjectName(QStringLiteral("1069"));
    m_ok->setObjectName(QStringLiteral("1"));
    // As the default button, Weiter >> is what Enter triggers.
    m_ok->setDefault(true);
    m_back->setObjectName(QStringLiteral("2"));

    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(m_fileLabel, 0, 0);
    frameLayout->addWidget(m_files, 0, 1);
    frameLayout->addWidget(m_description, 1, 0, 1, 2);
    frameLayout->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_compute);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_check);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    SetTabChain({m_check, m_files, m_compute, m_ok, m_back});

    connect(m_check, &QCheckBox::clicked, this, &CVerzeichnungKorrigierenDlg::OnCorrectionCheck);
    // textEdited fires only for user typing, not for programmatic text changes; a choice from the
    // list arrives instead as a posted message handled in event().
    connect(m_files->lineEdit(), &QLineEdit::textEdited, this,
            &CVerzeichnungKorrigierenDlg::OnFileEditChange);
    connect(m_compute, &QPushButton::clicked, this,
            &CVerzeichnungKorrigierenDlg::OnComputeDistortion);
    connect(m_ok, &QPushButton::clicked, this, &CVerzeichnungKorrigierenDlg::OnOK);
    // Back rejects without writing any setting, although a file loaded meanwhile stays in the
    // parameters.
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
}

// Moves the checkbox state between the control and m_correctionOn, which is kept as 0 or 1: true
// reads the control, false writes it.
void CVerzeichnungKorrigierenDlg::UpdateData(bool fromControls) {
    if (fromControls)
        m_correctionOn = m_check->isChecked() ? 1 : 0;
    else
        m_check->setChecked(m_correctionOn != 0);
}

bool CVerzeichnungKorrigierenDlg::OnInitDialog() {
    // Without a correction object there is nothing to load or store, so initialisation reports
    // failure.
    if (!m_correction) return false;
    m_correctionOn = ReadSetting(settings::kDistortionOn) != 0 ? 1 : 0;
    UpdateData(false);
    const QString lastFile =
        CProfile::GetString(settings::kCalibrationFile.section, settings::kCalibrationFile.name);
    m_files->SetFilter(LoadQString(10089));
    FillFileCombo(lastFile);
    const int loaded = LoadCalibration(lastFile);
    CTesseloDoc* doc = GetActiveDocument();
    // The hint is appended to the text LoadCalibration just showed, and only when nothing loaded
    // and the document has no calibration folder set.
    if (!loaded && doc && doc->m_calibrationFolder.isEmpty())
        ShowText(m_description->toPlainText() + PlainLines(LoadQString(10091)));
    UpdateControls();
    // Posts workflow step 4 to the main frame, if one exists, without waiting for it to be
    // handled.
    if (CMainFrame* frame = CTesseloApp::Instance()->MainFrame())
        PostMessageTo(frame, msg::WM_APP_WORKFLOW_STEP, 4, 0);
    return true;
}

void CVerzeichnungKorrigierenDlg::OnCorrectionCheck() { UpdateControls(); }

void CVerzeichnungKorrigierenDlg::UpdateControls() {
    // Reads the checkbox first, so the enabled state follows the click just made; label, combo and
    // description are disabled while correction is off.
    UpdateData(true);
    const bool on = m_correctionOn != 0;
    m_fileLabel->setEnabled(on);
    m_description->setEnabled(on);
    m_files->setEnabled(on);
}

void CVerzeichnungKorrigierenDlg::FillFileCombo(const QString& fileToSelect) {
    CTesseloDoc* doc = GetActiveDocument();
    // Without an active document the combo is filled from an empty folder path.
    m_files->Fill(doc ? doc->m_calibrationFolder : QString(), LoadQString(10090), fileToSelect);
}

void CVerzeichnungKorrigierenDlg::ShowText(const QString& text) {
    m_description->setPlainText(text);
}

int CVerzeichnungKorrigierenDlg::LoadCalibration(const QString& path) {
    if (!m_correction) return 0;
    // Works on the correction object's own parameters, so a failed load also invalidates a model
    // loaded earlier.
    CVerzeichnungPar& par = m_correction->GetParameters();
    // Only regular files of a calibration file's size are read: a typed path may name a
    // folder, a device or a pipe.
    const QFileInfo info(path);
    int result = 0;
    // An empty path, or a file over kMaxCalibrationFileBytes, is refused the same way and leaves
    // result at 0 without calling Load.
    if (!path.isEmpty() && info.isFile() && info.size() <= kMaxCalibrationFileBytes)
        result = par.Load(QFile::encodeName(path).toStdString());
    if (result) {
        // A file saved before any calculation holds no model and has no description.
        ShowText(PlainLines(QString::fromStdString(par.GetInfoText())));
    } else {
        // Clearing m_valid here keeps OnOK from leaving an earlier model switched on after a
        // failed load.
        par.m_valid = 0;
        ShowText(PlainLines(LoadQString(10092)));
    }
    return result;
}

void CVerzeichnungKorrigierenDlg::OnFileSelected() {
    LoadCalibration(m_files->GetPath(true, false));
}

void CVerzeichnungKorrigierenDlg::OnFileEditChange() {
    // A typed name is a file of the calibration folder, as "Weiter >>" remembers it.
    LoadCalibration(m_files->GetPath(true, true));
}

void CVerzeichnungKorrigierenDlg::OnComputeDistortion() {
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return;
    // Documents flagged 3D get a message instead of the calculation.
    if (doc->m_is3D) {
        ui::MessageId(10098);
        return;
    }
    // The calculation dialog receives the vectors by pointer, so it works on the same lists this
    // dialog was given.
    CVerzeichnungBerechnenDlg dialog(this);
    dialog.m_width = int(doc->m_image.GetWidth());
    dialog.m_height = int(doc->m_image.GetHeight());
    dialog.m_refX = m_refX;
    dialog.m_refY = m_refY;
    dialog.m_use = m_use;
    dialog.DoModal();
}

void CVerzeichnungKorrigierenDlg::OnOK() {
    UpdateData(true);
    // The path is stored even when correction is off, so the next opening preselects it.
    CProfile::WriteString(settings::kCalibrationFile.section, settings::kCalibrationFile.name,
                          m_files->GetPath(true, false));
    WriteSetting(settings::kDistortionOn, m_correctionOn);
    CVerzeichnungPar& par = m_correction->GetParameters();
    // m_valid stays 1 only when it already was 1 and the box is checked; if either is 0, the
    // result is 0.
    par.m_valid = (par.m_valid && m_correctionOn) ? 1 : 0;
    accept();
}

bool CVerzeichnungKorrigierenDlg::event(QEvent* event) {
    if (event->type() == CPostedMessageEvent::TypeId()) {
        const auto* message = static_cast<CPostedMessageEvent*>(event);
        if (message->Message() == msg::WM_APP_FILE_SELECTED &&
            message->WParam() == m_files->objectName().toInt())
            OnFileSelected();
        // Every posted message event is consumed here, including ones for other ids; only a file
        // selection from this dialog's combo reloads.
        return true;
    }
    return CModalDialog::event(event);
}
