/*
 * A modal dialog that places a zoom picker beside three read-out labels and passes each posted
 * pick to the active document. The picker gets the labels in OnInitDialog and writes the picked
 * position into them. When the picker posts WM_APP_POINT_PICKED, event() routes it to
 * OnPointPicked. OnPointPicked reads the coordinates and calls the document method that fits the
 * document's source flag and measure mode, or the first view's tool. If the document takes the
 * point, the dialog closes as Rejected. The m_handlingPick and m_closed flags keep picks from
 * being handled twice or after closing.
 */
#include "CPunktAuswaehlenDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPostedEvents.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "QtStringLookup.h"
#include "Utilities.h"
#include "controls/CZoomPickerCtrl.h"

namespace {

// The magnifier's size in pixels.
constexpr int kPickerSize = 400;

}  // namespace

// Every child is parented to the dialog, so Qt deletes it along with the dialog. The three
// read-outs are created here but stay empty until OnInitDialog connects them to the picker.
CPunktAuswaehlenDlg::CPunktAuswaehlenDlg(QWidget* parent)
    : CModalDialog(parent),
      m_picker(new CZoomPickerCtrl(this)),
      m_xText(new QLabel(this)),
      m_yText(new QLabel(this)),
      m_ratioText(new QLabel(this)) {
    setObjectName(QStringLiteral("131"));
    setWindowTitle(QStringLiteral("Dialog"));
    m_picker->setFixedSize(kPickerSize, kPickerSize);
    m_xText->setObjectName(QStringLiteral("1002"));
    m_yText->setObjectName(QStringLiteral("1003"));
    m_ratioText->setObjectName(QStringLiteral("1004"));
    // The three read-outs share one look: at least 110 pixels wide, right-aligned and framed, so
    // numbers of different lengths line up.
    for (QLabel* label : {m_xText, m_yText, m_ratioText}) {
        label->setMinimumWidth(110);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFrameShape(QFrame::StyledPanel);
    }
    auto* newRegion = new QPushButton(tr("Neuen Bereich wählen"), this);
    newRegion->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("2"));

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("x:"), this), 0, 0);
    texts->addWidget(m_xText, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("y:"), this), 1, 0);
    texts->addWidget(m_yText, 1, 1);
    // The ratio read-out sits in column 1 of row 2 and has no caption label.
    texts->addWidget(m_ratioText, 2, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(texts);
    side->addStretch(1);
    side->addWidget(newRegion);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picker);
    layout->addLayout(side);

    // Only this button ends the dialog as Accepted. Cancel and a pick the document takes both end
    // it as Rejected, so a caller can tell a request for a new region apart from the other two.
    connect(newRegion, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false when there is no active document. The title is entry 0 of list text 10021 when
// measure mode is 1, and entry 1 otherwise.
bool CPunktAuswaehlenDlg::OnInitDialog() {
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return false;
    setWindowTitle(GetListToken(LoadQString(10021), doc->m_measureMode == 1 ? 0 : 1));
    // Until this call the picker has nowhere to show its coordinates, so it has to run before the
    // first pick arrives.
    m_picker->SetTextStatics(m_xText, m_yText, m_ratioText);
    return true;
}

bool CPunktAuswaehlenDlg::event(QEvent* event) {
    // Only the posted pick message is consumed here. Every other event, including other posted
    // messages, goes on to the base class.
    if (event->type() == CPostedMessageEvent::TypeId()) {
        const auto* posted = static_cast<CPostedMessageEvent*>(event);
        if (posted->Message() == msg::WM_APP_POINT_PICKED) {
            OnPointPicked();
            return true;
        }
    }
    return CModalDialog::event(event);
}

// Always returns 0. The picked point goes to the document only when no pick is being handled, the
// dialog has not closed, and there is an active document.
int CPunktAuswaehlenDlg::OnPointPicked() {
    // The name dialog of a pick runs its own event loop, in which further posted picks arrive.
    if (m_handlingPick || m_closed) return 0;
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return 0;
    const double x = m_picker->GetPickedX();
    const double y = m_picker->GetPickedY();
    // The flag is raised before calling into the document and lowered after it, because those
    // calls can open a naming dialog. Picks delivered inside that dialog's event loop must be
    // ignored.
    m_handlingPick = true;
    int taken = 0;
    // For a source document, measure mode 1 adds a control point and any other mode adds a
    // rectangle corner. Otherwise the first view's tool decides: tool 2 sets a distance point,
    // tools 3 and 4 add a measure point, and any other tool, or no view, takes nothing.
    if (doc->m_isSource) {
        taken =
            doc->m_measureMode == 1 ? doc->AddControlPoint(x, y) : doc->AddRectangleCorner(x, y);
    } else if (const CTesseloView* view = doc->GetFirstView()) {
        if (view->m_tool == 2)
            taken = doc->SetDistancePoint(x, y);
        else if (view->m_tool == 3 || view->m_tool == 4)
            taken = doc->AddMeasurePoint(x, y);
    }
    m_handlingPick = false;
    if (taken) {
        // m_closed is set before done() so that picks still queued behind this one are dropped by
        // the guard above.
        m_closed = true;
        done(QDialog::Rejected);
    }
    return 0;
}
