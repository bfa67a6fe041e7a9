/*
 * Edits the active document's settings in a form and writes them back only when every entry is
 * valid. The value members mirror the check boxes and text fields through UpdateData, so each step
 * pulls the controls before reading members and pushes them back after changing them; the
 * coordinate-system and decimals combos are read and set directly. OnInitDialog pushes the member
 * defaults, then LoadFromDoc overlays the document's values. OnOK runs ValidateAndStore and, when
 * the default box is ticked, SaveDefaults copies the freshly stored document values into the
 * settings.
 */
#include "CEinstellungenDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CFolderDialog.h"
#include "CProfile.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "QtStringLookup.h"
#include "RegistrySettings.h"
#include "UserInterface.h"
#include "Utilities.h"
#include "controls/CKoosysComboBox.h"

namespace {

// The leading integer of a colour text; an empty text is 0.
int LeadingInt(const QString& text) { return text.isEmpty() ? 0 : ParseCountOrMax(text); }

// Appends a slash unless the text is empty or already ends in one: "C:/data" becomes "C:/data/",
// and an empty text stays empty. Only a forward slash counts as the ending.
QString WithTrailingSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

CEinstellungenDlg::CEinstellungenDlg(QWidget* parent)
    : CModalDialog(parent),
      m_decimals(new QComboBox(this)),
      m_koosys(new CKoosysComboBox(this)),
      m_red(new QLineEdit(this)),
      m_green(new QLineEdit(this)),
      m_blue(new QLineEdit(this)),
      m_saveAsDefaultCheck(new QCheckBox(tr("Einstellungen als Defaultwert speichern"), this)),
      m_ok(new QPushButton(tr("OK"), this)),
      m_quality(new QComboBox(this)),
      m_worldFileCheck(new QCheckBox(tr("ARC/INFO World File schreiben (2D)"), this)),
      m_geoRefFileCheck(new QCheckBox(tr("Tesselo Referenzierung schreiben"), this)),
      m_folder(new QLineEdit(this)) {
    setObjectName(QStringLiteral("155"));
    setWindowTitle(tr("Einstellungen"));
    m_koosys->setObjectName(QStringLiteral("1041"));
    m_decimals->setObjectName(QStringLiteral("1071"));
    // Item i sits at index i - kMinDecimals; the document keeps the index, since LoadFromDoc and
    // ValidateAndStore pass currentIndex straight through.
    for (int i = kMinDecimals; i <= kMaxDecimals; ++i) m_decimals->addItem(QString::number(i));
    m_quality->setObjectName(QStringLiteral("1070"));
    // Any quality may be typed; NoInsert keeps typed values out of the list, and the range is
    // checked only on OK.
    m_quality->setEditable(true);
    m_quality->setInsertPolicy(QComboBox::NoInsert);
    m_quality->addItems(
        {QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("75"), QStringLiteral("50")});
    m_worldFileCheck->setObjectName(QStringLiteral("1038"));
    m_geoRefFileCheck->setObjectName(QStringLiteral("1040"));
    m_red->setObjectName(QStringLiteral("1043"));
    m_green->setObjectName(QStringLiteral("1044"));
    m_blue->setObjectName(QStringLiteral("1045"));
    for (QLineEdit* edit : {m_red, m_green, m_blue}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(60);
    }
    m_folder->setObjectName(QStringLiteral("1050"));
    m_folder->setMinimumWidth(260);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("1021"));
    browse->setMaximumWidth(32);
    m_saveAsDefaultCheck->setObjectName(QStringLiteral("1039"));
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* koosysGroup = new QGroupBox(tr("Koordinatensystem"), this);
    auto* koosysLayout = new QFormLayout(koosysGroup);
    koosysLayout->addRow(m_koosys);
    koosysLayout->addRow(tr("Nachkommastellen bei Koordinateneingabe"), m_decimals);

    auto* qualityGroup = new QGroupBox(tr("JPG Qualität"), this);
    (new QVBoxLayout(qualityGroup))->addWidget(m_quality);

    auto* georefGroup = new QGroupBox(tr("Georeferenzierung speichern"), this);
    auto* georefLayout = new QVBoxLayout(georefGroup);
    georefLayout->addWidget(m_worldFileCheck);
    georefLayout->addWidget(m_geoRefFileCheck);

    auto* backgroundGroup = new QGroupBox(tr("Hintergrund"), this);
    auto* backgroundLayout = new QHBoxLayout(backgroundGroup);
    const std::pair<QString, QLineEdit*> colours[] = {
        {tr("Rot"), m_red}, {tr("Grün"), m_green}, {tr("Blau"), m_blue}};
    for (const auto& [label, edit] : colours) {
        backgroundLayout->addWidget(new QLabel(label, backgroundGroup));
        backgroundLayout->addWidget(edit);
    }
    backgroundLayout->addStretch(1);

    auto* folderGroup = new QGroupBox(tr("Pfad für Kamera-Eichdaten"), this);
    auto* folderLayout = new QHBoxLayout(folderGroup);
    folderLayout->addWidget(m_folder, 1);
    folderLayout->addWidget(browse);

    auto* grid = new QGridLayout;
    grid->addWidget(koosysGroup, 0, 0, 1, 2);
    grid->addWidget(qualityGroup, 1, 0);
    grid->addWidget(georefGroup, 1, 1);
    grid->addWidget(backgroundGroup, 2, 0, 1, 2);
    grid->addWidget(folderGroup, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveAsDefaultCheck);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetTabChain({m_koosys, m_decimals, m_quality, m_worldFileCheck, m_geoRefFileCheck, m_red,
                 m_green, m_blue, m_folder, browse, m_saveAsDefaultCheck, m_ok, cancel});

    connect(browse, &QPushButton::clicked, this, &CEinstellungenDlg::OnBrowsePath);
    connect(m_ok, &QPushButton::clicked, this, &CEinstellungenDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The coordinate combo is filled before LoadFromDoc selects the document's entry. In document-only
// mode the hidden box and m_saveAsDefault are cleared, so OnOK never reaches SaveDefaults.
// UpdateData(false) must come before LoadFromDoc, whose first step reads the controls back:
// without it the members' defaults, such as the ticked save-as-default box, would be replaced by
// the blank controls.
bool CEinstellungenDlg::OnInitDialog() {
    m_koosys->Fill(false);
    if (m_documentOnly) {
        setWindowTitle(LoadQString(10045));
        m_saveAsDefaultCheck->hide();
        m_saveAsDefault = 0;
    }
    UpdateData(false);
    LoadFromDoc();
    return true;
}

void CEinstellungenDlg::UpdateData(bool fromControls) {
    if (fromControls) {
        m_worldFile = m_worldFileCheck->isChecked() ? 1 : 0;
        m_saveAsDefault = m_saveAsDefaultCheck->isChecked() ? 1 : 0;
        m_geoRefFile = m_geoRefFileCheck->isChecked() ? 1 : 0;
        m_blueText = m_blue->text();
        m_greenText = m_green->text();
        m_redText = m_red->text();
        m_folderText = m_folder->text();
        m_qualityText = m_quality->currentText();
    } else {
        m_worldFileCheck->setChecked(m_worldFile != 0);
        m_saveAsDefaultCheck->setChecked(m_saveAsDefault != 0);
        m_geoRefFileCheck->setChecked(m_geoRefFile != 0);
        m_blue->setText(m_blueText);
        m_green->setText(m_greenText);
        m_red->setText(m_redText);
        m_folder->setText(m_folderText);
        m_quality->setCurrentText(m_qualityText);
    }
}

// Members the document does not supply, such as m_saveAsDefault, keep the controls' current state
// because of the first pull; with no active document nothing further changes.
void CEinstellungenDlg::LoadFromDoc() {
    UpdateData(true);
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return;
    m_qualityText = QString::number(doc->m_image.GetJpegQuality());
    m_worldFile = doc->m_worldFile;
    m_geoRefFile = doc->m_geoRefFile;
    m_koosys->Select(doc->m_koosys);
    m_decimals->setCurrentIndex(doc->m_decimals);
    m_redText = QString::number(doc->m_red);
    m_greenText = QString::number(doc->m_green);
    m_blueText = QString::number(doc->m_blue);
    m_folderText = doc->m_calibrationFolder;
    UpdateData(false);
}

void CEinstellungenDlg::FailAtColour(QLineEdit* field, const QString& message) {
    ui::Message(message.toStdString());
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Returns false, storing nothing, when there is no active document or any entry is out of range;
// OnOK then keeps the dialog open. A quality of "75" passes and is stored as 75, while "0" or
// "101" is refused with a message. Colours are checked red, green, blue, and the first one outside
// 0..255, for example a green of "300", stops the check there with the matching message.
bool CEinstellungenDlg::ValidateAndStore() {
    UpdateData(true);
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return false;

    const int quality = ParseCountOrMax(m_qualityText);
    // The focus stays where it is: only the colour fields take it.
    if (quality < 1 || quality > 100) {
        ui::Message(LoadQString(10128).toStdString());
        return false;
    }
    const QString ranges = LoadQString(10044);
    const struct {
        int value;
        QLineEdit* edit;
    } colours[] = {{LeadingInt(m_redText), m_red},
                   {LeadingInt(m_greenText), m_green},
                   {LeadingInt(m_blueText), m_blue}};
    for (int i = 0; i < 3; ++i) {
        if (colours[i].value < 0 || colours[i].value > 255) {
            // The range message is the i-th token of one resource string, so the order of the
            // colours array must match the order of its tokens.
            FailAtColour(colours[i].edit, GetListToken(ranges, i));
            return false;
        }
    }

    // Every field is valid: store them all.
    doc->m_worldFile = m_worldFile;
    doc->m_geoRefFile = m_geoRefFile;
    // A combo without a selection keeps the document's value instead of storing -1.
    if (m_koosys->GetSelected() >= 0) doc->m_koosys = m_koosys->GetSelected();
    if (m_decimals->currentIndex() >= 0) doc->m_decimals = m_decimals->currentIndex();
    doc->m_image.SetJpegQuality(static_cast<uint8_t>(quality));
    doc->m_blue = colours[2].value;
    doc->m_green = colours[1].value;
    doc->m_red = colours[0].value;
    // Derived after the coordinate system may have changed: a system number below 2 marks the
    // document 3D, so 2 or more gives 0.
    doc->m_is3D = doc->m_koosys < 2 ? 1 : 0;
    doc->m_calibrationFolder = WithTrailingSlash(m_folderText);
    return true;
}

// Defaults are written only after a successful store, and from the document, so they hold exactly
// the values just accepted; any failure leaves the dialog open.
void CEinstellungenDlg::OnOK() {
    if (!ValidateAndStore()) return;
    if (m_saveAsDefault) SaveDefaults();
    accept();
}

// Does nothing without an active document. The calibration folder goes through CProfile as a
// string; every other value is written with WriteSetting.
void CEinstellungenDlg::SaveDefaults() {
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return;
    WriteSetting(settings::kWorldFile, doc->m_worldFile);
    WriteSetting(settings::kGeoRefFile, doc->m_geoRefFile);
    WriteSetting(settings::kKoosys, doc->m_koosys);
    WriteSetting(settings::kBlue, doc->m_blue);
    WriteSetting(settings::kGreen, doc->m_green);
    WriteSetting(settings::kRed, doc->m_red);
    CProfile::WriteString(settings::kCalibrationFolder.section, settings::kCalibrationFolder.name,
                          doc->m_calibrationFolder);
    WriteSetting(settings::kJpegQuality, doc->m_image.GetJpegQuality());
    WriteSetting(settings::kDecimals, doc->m_decimals);
}

// Starts from the field's folder, or from the application's start directory when the field is
// empty.
void CEinstellungenDlg::OnBrowsePath() {
    UpdateData(true);
    QString folder = m_folderText;
    if (folder.isEmpty()) {
        const CTesseloApp* app = CTesseloApp::Instance();
        folder = app ? app->StartDirectory() : QString();
    }
    // The folder dialog writes into folder through its address. An accepted empty choice reopens
    // the dialog, and cancelling leaves the field as it was.
    for (;;) {
        CFolderDialog dialog(&folder, LoadQString(10045), QStringLiteral("*.verz"));
        if (dialog.DoModal() != QDialog::Accepted) return;
        if (!folder.isEmpty()) break;
    }
    // The chosen folder gets its trailing slash here, before it is shown.
    m_folderText = WithTrailingSlash(folder);
    UpdateData(false);
}
