/*
 * A language choice dialog with one flag button per language. Each button stores its language
 * number in m_result and accepts, so Result() stays -1 when the dialog is closed any other way.
 * The flags are painted at run time through CScreenPictures::Icon with a drawing callback. The
 * layout's fixed size constraint keeps the dialog at its natural size.
 */
#include "CSpracheDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>

#include "CScreenPictures.h"

namespace {
constexpr int kFlagWidth = 32;
constexpr int kFlagHeight = 20;
}  // namespace

CSpracheDlg::CSpracheDlg(QWidget* parent) : CModalDialog(parent) {
    // Created left to right, so that the dialog starts on "Deutsch" and Tab goes on to "English".
    m_german = new QPushButton(this);
    m_english = new QPushButton(this);
    setObjectName(QStringLiteral("172"));
    setWindowTitle(QStringLiteral("Tesselo"));
    auto* layout = new QGridLayout(this);
    // The generous spacing and margins separate the two language columns, whose captions sit
    // centred above their buttons.
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(12);
    layout->setContentsMargins(24, 18, 24, 18);
    // Both languages side by side: the user may not read the one the program starts in.
    layout->addWidget(new QLabel(QStringLiteral("Sprache auswählen"), this), 0, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("Select language"), this), 0, 1, Qt::AlignCenter);
    m_german->setObjectName(QStringLiteral("1045"));
    m_german->setText(QStringLiteral("Deutsch"));
    m_english->setObjectName(QStringLiteral("1046"));
    m_english->setText(QStringLiteral("English"));
    for (QPushButton* button : {m_german, m_english}) {
        // The icon size matches the size the flag pictures are drawn at, so Qt does not scale
        // them.
        button->setIconSize(QSize(kFlagWidth, kFlagHeight));
        button->setMinimumSize(120, 40);
    }
    m_english->setIcon(BritishFlag());
    m_german->setIcon(GermanFlag());
    layout->addWidget(m_german, 1, 0);
    layout->addWidget(m_english, 1, 1);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_german, &QPushButton::clicked, this, &CSpracheDlg::OnGerman);
    connect(m_english, &QPushButton::clicked, this, &CSpracheDlg::OnEnglish);
}

void CSpracheDlg::OnGerman() {
    // 0 stands for German and 1 for English, matching Result() as described in the header.
    m_result = 0;
    accept();
}

void CSpracheDlg::OnEnglish() {
    m_result = 1;
    accept();
}

QIcon CSpracheDlg::GermanFlag() {
    return CScreenPictures::Icon(QSize(kFlagWidth, kFlagHeight), [](QPainter& p) {
        // Each stripe is 20 / 3 = 6 pixels high in integer division. The last band takes the
        // remaining 8 pixels, so no row at the bottom is left unpainted.
        const int stripe = kFlagHeight / 3;
        p.fillRect(0, 0, kFlagWidth, stripe, Qt::black);
        p.fillRect(0, stripe, kFlagWidth, stripe, QColor(221, 0, 0));
        p.fillRect(0, 2 * stripe, kFlagWidth, kFlagHeight - 2 * stripe, QColor(255, 206, 0));
    });
}

QIcon CSpracheDlg::BritishFlag() {
    return CScreenPictures::Icon(QSize(kFlagWidth, kFlagHeight), [](QPainter& p) {
        // Antialiasing smooths the diagonal lines; the filled rectangles are axis-aligned and need
        // none.
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue(1, 33, 105), red(200, 16, 46);
        const double w = kFlagWidth, h = kFlagHeight;
        p.fillRect(QRectF(0, 0, w, h), blue);
        // Painting order matters: the white diagonals 4 wide go first, then the red ones 1.5 wide
        // over them, then the white cross 7 wide and the red cross 4 wide. Each later shape covers
        // the middle of the earlier ones.
        p.setPen(QPen(Qt::white, 4));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.setPen(QPen(red, 1.5));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(w, 0), QPointF(0, h));
        p.fillRect(QRectF(w / 2 - 3.5, 0, 7, h), Qt::white);
        p.fillRect(QRectF(0, h / 2 - 3.5, w, 7), Qt::white);
        p.fillRect(QRectF(w / 2 - 2, 0, 4, h), red);
        p.fillRect(QRectF(0, h / 2 - 2, w, 4), red);
    });
}
