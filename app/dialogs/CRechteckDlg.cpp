/*
 * A dialog that sets up a rectangle adjustment from four picked image corners. The caller supplies
 * pointers to the width, the height and the corner coordinate vectors. OnInitDialog refuses unless
 * all of them are set. LabelCorners works out the corners' winding direction (m_orientation) and
 * starting corner (m_start), and FillList shows the labelled corners. OnOK writes the typed size
 * back and rejects invalid sizes. It then builds reference coordinates that follow the same corner
 * order as the labels and hands everything to CErgebnisseAusgleichDlg; this dialog accepts only
 * when that one does. Cancel and close also store the typed size, and Delete clears the corners.
 */
#include "CRechteckDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "CErgebnisseAusgleichDlg.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "ChainSupport.h"
#include "QtStringLookup.h"
#include "RegistrySettings.h"
#include "UserInterface.h"
#include "Utilities.h"
#include "controls/CKoosysComboBox.h"
#include "controls/CListCtrlEx.h"
#include "controls/CNumEdit.h"

CRechteckDlg::CRechteckDlg(QWidget* parent)
    : CModalDialog(parent),
      m_koosys(new CKoosysComboBox(this)),
      m_heightEdit(new CNumEdit(this)),
      m_widthEdit(new CNumEdit(this)),
      m_list(new CListCtrlEx(this)) {
    setObjectName(QStringLiteral("151"));
    setWindowTitle(tr("Rechteck"));
    m_koosys->setObjectName(QStringLiteral("1041"));
    m_heightEdit->setObjectName(QStringLiteral("1026"));
    m_widthEdit->setObjectName(QStringLiteral("1025"));
    m_list->setObjectName(QStringLiteral("1010"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(360, 150);
    for (CNumEdit* edit : {m_widthEdit, m_heightEdit}) edit->setAlignment(Qt::AlignRight);
    auto* deleteButton = new QPushButton(tr("Rechteck löschen"), this);
    deleteButton->setObjectName(QStringLiteral("1027"));
    auto* ok = new QPushButton(tr("Weiter >>"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* fields = new QGridLayout;
    auto* widthLabel = new QLabel(tr("Breite  [m]"), this);
    auto* heightLabel = new QLabel(tr("Höhe  [m]"), this);
    auto* koosysLabel = new QLabel(tr("Koo. System"), this);
    widthLabel->setObjectName(QStringLiteral("widthLabel"));
    heightLabel->setObjectName(QStringLiteral("heightLabel"));
    koosysLabel->setObjectName(QStringLiteral("koosysLabel"));
    fields->addWidget(widthLabel, 0, 0);
    fields->addWidget(heightLabel, 0, 1);
    fields->addWidget(m_widthEdit, 1, 0);
    fields->addWidget(m_heightEdit, 1, 1);
    fields->addWidget(deleteButton, 1, 2);
    auto* koosysRow = new QHBoxLayout;
    koosysRow->addWidget(koosysLabel);
    koosysRow->addWidget(m_koosys, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(fields);
    layout->addLayout(koosysRow);
    layout->addLayout(buttons);
    // The tab order is set explicitly because the layout order (list, fields, coordinate system
    // row, buttons) would otherwise decide it.
    SetTabChain({m_list, m_widthEdit, m_heightEdit, deleteButton, m_koosys, cancel, ok});

    // Cancel is connected to the overridden reject, so the typed size is saved there too.
    connect(deleteButton, &QPushButton::clicked, this, &CRechteckDlg::OnDeleteRectangle);
    connect(ok, &QPushButton::clicked, this, &CRechteckDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CRechteckDlg::reject);
}

bool CRechteckDlg::OnInitDialog() {
    // The dialog cannot run without m_is3D and all four caller pointers set; OnInitDialog returns
    // false otherwise.
    if (!m_is3D || !m_width || !m_height || !m_cornerX || !m_cornerY) return false;
    // The list's columns are sized from its width, which it has before the dialog shows.
    m_list->resize(m_list->minimumSize());
    m_koosys->Fill(true);
    // The coordinate system selected last time is read back from the kKoosysRect setting.
    m_koosys->Select(ReadSetting(settings::kKoosysRect));
    m_list->SetImageList(chain::CrossMarkImages());
    m_widthEdit->SetValue(*m_width);
    m_heightEdit->SetValue(*m_height);
    // LabelCorners must come before FillList, because the list reads m_labels and is sized by
    // them.
    LabelCorners();
    FillList();
    chain::PostWorkflowStep(3);
    return true;
}

// Maps any index into [0, n) by adding or subtracting n. For example, (-1, 4) gives 3 and (5, 4)
// gives 1. When n is 0 or less, the result is 0.
int CRechteckDlg::WrapIndex(int i, int n) {
    if (n <= 0) return 0;
    while (i < 0) i += n;
    while (i >= n) i -= n;
    return i;
}

void CRechteckDlg::LabelCorners() {
    // The per-corner arrays are sized to the smaller of the two corner counts. Reference values
    // start at 0, use flags start at 1, and labels start empty. Labels are assigned only when
    // there are exactly four corners.
    const int n = int(std::min(m_cornerX->size(), m_cornerY->size()));
    m_labels.clear();
    m_refX.assign(size_t(n), 0.0);
    m_refY.assign(size_t(n), 0.0);
    m_use.assign(size_t(n), 1);
    for (int k = 0; k < n; ++k) m_labels.append(QString());
    if (n != 4) return;
    const std::vector<double>& x = *m_cornerX;
    const std::vector<double>& y = *m_cornerY;
    // s becomes the corner with the largest y. On a tie the earlier index wins.
    int s = 0;
    for (int k = 1; k < 4; ++k)
        if (y[size_t(k)] > y[size_t(s)]) s = k;
    // The angle is taken from corner s to corner k using atan2(dx, dy), with k wrapped into 0..3.
    auto angle = [&](int k) {
        k = WrapIndex(k, 4);
        return std::atan2(x[size_t(k)] - x[size_t(s)], y[size_t(k)] - y[size_t(s)]);
    };
    // The angle difference between the next corner and the one after it is wrapped into (-π, π].
    // Its sign shows which way the indices run around the quadrilateral: a positive difference
    // gives m_orientation 1 and step +1, and any other value gives step -1.
    double d = angle(s + 1) - angle(s + 2);
    if (d <= -M_PI) d += 2 * M_PI;
    if (d > M_PI) d -= 2 * M_PI;
    m_orientation = d > 0.0 ? 1 : 0;
    const int step = m_orientation ? 1 : -1;
    // The lowest corner is the left or the right end of the bottom edge, the flatter of its two
    // edges: the edge to the previous corner when it is "LU", to the next when it is "RU".
    // Whether a side edge leans left or right (perspective, a turned camera) does not count.
    // The slopes |dy| / |dx| are compared multiplied out, so a vertical edge needs no division.
    const size_t lowest = size_t(s);
    const size_t previous = size_t(WrapIndex(s - step, 4));
    const size_t next = size_t(WrapIndex(s + step, 4));
    // Example with corners 0:(0,10), 1:(10,9), 2:(10,0), 3:(0,0): s = 0 and the step is -1, so
    // previous is corner 1 and next is corner 3. previousSlope is 1·0 = 0 and nextSlope is 10·10 =
    // 100. The start therefore stays at corner 0, the end of the flatter edge.
    const double previousSlope =
        std::fabs(y[previous] - y[lowest]) * std::fabs(x[next] - x[lowest]);
    const double nextSlope = std::fabs(y[next] - y[lowest]) * std::fabs(x[previous] - x[lowest]);
    if (nextSlope < previousSlope) s = int(next);
    m_start = s;
    // Label token k goes to the corner k steps from m_start in the step direction, so token 0
    // always marks m_start. OnOK relies on this same walk.
    const QString labels = LoadQString(10052);
    for (int k = 0; k < 4; ++k) m_labels[WrapIndex(s + step * k, 4)] = GetListToken(labels, k);
}

void CRechteckDlg::FillList() {
    // Columns are rebuilt on every call: three columns from list text 10046, each at 32 percent of
    // the width. Without an active document the list ends up with headings only.
    m_list->DeleteAllColumns();
    const QString headings = LoadQString(10046);
    for (int c = 0; c < 3; ++c) m_list->InsertColumnPercent(GetListToken(headings, c), c, 32);
    m_list->DeleteAllItems();
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return;
    // Rows are bounded by both the labels and the corner counts. After a delete this is 0, leaving
    // the list empty.
    const int n =
        std::min(int(m_labels.size()), int(std::min(m_cornerX->size(), m_cornerY->size())));
    for (int k = 0; k < n; ++k) {
        m_list->SetItemTextEx(m_labels.at(k), k, 0, false, 0);
        m_list->SetItemTextEx(
            chain::FormatNumber("-9.%if", doc->m_decimals, (*m_cornerX)[size_t(k)]), k, 1);
        m_list->SetItemTextEx(
            chain::FormatNumber("-9.%if", doc->m_decimals, (*m_cornerY)[size_t(k)]), k, 2);
    }
}

void CRechteckDlg::OnOK() {
    // Without four corners and four labels, message 10047 is shown and the dialog stays open.
    if (m_cornerX->size() != 4 || m_cornerY->size() != 4 || m_labels.size() != 4) {
        ui::MessageId(10047);
        return;
    }
    const double width = m_widthEdit->GetValue();
    const double height = m_heightEdit->GetValue();
    *m_width = width;
    *m_height = height;
    // Each message keeps the dialog open with the focus where it was.
    const int refusal = IsUndefined(width)    ? 10048
                        : !(width > 0.0)      ? 10049
                        : IsUndefined(height) ? 10050
                        : !(height > 0.0)     ? 10051
                                              : 0;
    if (refusal) {
        ui::MessageId(refusal);
        return;
    }

    // Reference corners in metres run (0,0), (0,h), (w,h), (w,0), starting at m_start and
    // following the step. For example, with m_start = 2 and orientation 1, corner 2 gets (0,0),
    // corner 3 gets (0,h), corner 0 gets (w,h) and corner 1 gets (w,0).
    const double cornerX[4] = {0.0, 0.0, width, width};
    const double cornerY[4] = {0.0, height, height, 0.0};
    const int step = m_orientation ? 1 : -1;
    for (int k = 0; k < 4; ++k) {
        const size_t corner = size_t(WrapIndex(m_start + step * k, 4));
        m_refX[corner] = cornerX[k];
        m_refY[corner] = cornerY[k];
    }

    // The source keeps its own coordinate system: the target gets the chosen 2D one.
    CErgebnisseAusgleichDlg dialog(this);
    // The adjustment dialog works through pointers into this dialog's arrays and the caller's
    // corner vectors, and it runs modally while all of them exist. Every use flag is 1, as set in
    // LabelCorners, and no distortion is passed.
    dialog.m_names = &m_labels;
    dialog.m_imageX = m_cornerX;
    dialog.m_imageY = m_cornerY;
    dialog.m_refX = &m_refX;
    dialog.m_refY = &m_refY;
    dialog.m_use = &m_use;
    dialog.m_activeValue = 1;
    dialog.m_distortion = nullptr;
    dialog.m_targetKoosys = m_koosys->GetSelected();
    if (dialog.DoModal() != QDialog::Accepted) {
        // When the adjustment is not accepted, workflow step 3 is posted again and this dialog
        // stays open.
        chain::PostWorkflowStep(3);
        return;
    }
    accept();
}

// Routed through reject so that cancelling also stores the typed size.
void CRechteckDlg::OnCancel() { reject(); }

// QDialog sends Escape and the window's close button to reject as well, so every way out without
// OK saves the size.
void CRechteckDlg::reject() {
    // The typed size stays in the document, valid or not.
    if (m_width && m_height) {
        *m_width = m_widthEdit->GetValue();
        *m_height = m_heightEdit->GetValue();
    }
    CModalDialog::reject();
}

// Clears the caller's corner vectors along with this dialog's per-corner arrays. The list is
// refilled empty, and the first view's viewport repaints so the removed corners disappear from it.
// OnOK then refuses with message 10047.
void CRechteckDlg::OnDeleteRectangle() {
    m_labels.clear();
    m_refX.clear();
    m_refY.clear();
    m_use.clear();
    m_cornerX->clear();
    m_cornerY->clear();
    FillList();
    if (CTesseloDoc* doc = GetActiveDocument(); doc && doc->GetFirstView())
        doc->GetFirstView()->viewport()->update();
}
