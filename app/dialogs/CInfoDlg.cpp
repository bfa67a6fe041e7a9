/*
 * Builds a fixed-size info dialog with the mouse hints and three small axis pictures: the screen,
 * the 2D reference and the 3D reference system. Each picture is painted once, when the dialog is
 * built, through CScreenPictures::Picture with a painter callback at the parent's device pixel
 * ratio. Arrow draws a line with a two-stroke head and a label kept inside the square. The OK
 * button only accepts the dialog.
 */
#include "CInfoDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CScreenPictures.h"

namespace {

// Side of each square axis picture in logical pixels; the background fill and the label clamp in
// Arrow both use it.
constexpr int kSize = 96;

// The axis names speak the interface language, as the coordinate systems' names do.
QString AxisName(const char* name) { return QCoreApplication::translate("CInfoDlg", name); }

void Arrow(QPainter& p, QPointF from, QPointF to, const QString& label, QPointF labelAt) {
    p.drawLine(from, to);
    // d is the unit direction of the shaft, so from and to must differ or the division is by zero;
    // n is d turned a quarter turn. For (16,16) to (84,16): d = (1,0), n = (0,1), and the head
    // strokes end at (77,20) and (77,12), 7 px back and 4 px to each side.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 7 * d + 4 * n);
    p.drawLine(to, to - 7 * d - 4 * n);
    // A longer name moves left so that it stays inside the picture.
    const qreal right = kSize - 2 - p.fontMetrics().horizontalAdvance(label);
    // The label's baseline stays at labelAt.y; only x is clamped, to the picture's width less 2 px
    // and the text's width.
    p.drawText(QPointF(std::min(labelAt.x(), right), labelAt.y()), label);
}

// The axes of one system, for the device pixel ratio; kind 0 the screen, 1 the 2D, 2 the 3D
// reference system.
QPixmap Axes(int kind, qreal ratio) {
    // The lambda captures kind by value and paints in logical coordinates of the 96 by 96 square;
    // the ratio given to Picture sets how sharp it renders.
    return CScreenPictures::Picture(QSize(kSize, kSize), ratio, [kind](QPainter& p) {
        p.fillRect(QRect(0, 0, kSize, kSize), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        // Screen axes start at the top left with Y1 pointing down, as image pixels run; the 2D
        // system starts at the bottom left with its second axis up.
        if (kind == 0) {
            const QPointF o(16, 16);
            Arrow(p, o, {84, 16}, QStringLiteral("X1"), {66, 32});
            Arrow(p, o, {16, 84}, QStringLiteral("Y1"), {24, 84});
        } else if (kind == 1) {
            const QPointF o(16, 80);
            Arrow(p, o, {84, 80}, AxisName(QT_TRANSLATE_NOOP("CInfoDlg", "Rechts")), {42, 74});
            Arrow(p, o, {16, 12}, AxisName(QT_TRANSLATE_NOOP("CInfoDlg", "Hoch")), {22, 22});
        } else {
            // The 3D picture is an oblique sketch: the north axis runs diagonally up and right,
            // and the height axis goes straight up.
            const QPointF o(24, 76);
            Arrow(p, o, {88, 76}, AxisName(QT_TRANSLATE_NOOP("CInfoDlg", "Ost")), {66, 92});
            Arrow(p, o, {60, 44}, AxisName(QT_TRANSLATE_NOOP("CInfoDlg", "Nord")), {62, 42});
            Arrow(p, o, {24, 10}, AxisName(QT_TRANSLATE_NOOP("CInfoDlg", "H")), {30, 18});
        }
    });
}

// The pixmap is made for the parent's ratio at this moment and is not redrawn afterwards.
QLabel* Picture(int kind, const char* id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(id));
    label->setPixmap(Axes(kind, parent->devicePixelRatioF()));
    return label;
}

}  // namespace

CInfoDlg::CInfoDlg(QWidget* parent) : CModalDialog(parent) {
    setObjectName(QStringLiteral("143"));
    setWindowTitle(tr("Info"));

    auto* mouse = new QGroupBox(tr("Maus"), this);
    auto* mouseText = new QLabel(
        tr("Doppelclick: Eine Koordinate bearbeiten\nRechte Maustaste:  Punkte ein/aus"), mouse);
    mouseText->setObjectName(QStringLiteral("mouseText"));
    (new QVBoxLayout(mouse))->addWidget(mouseText);

    auto* systems = new QGroupBox(tr("Koordinatensysteme"), this);
    auto* grid = new QGridLayout(systems);
    auto* screen = new QLabel(tr("Bildschirm"), systems);
    auto* reference = new QLabel(tr("Referenzsystem"), systems);
    auto* label2D = new QLabel(tr("2D"), systems);
    auto* label3D = new QLabel(tr("3D"), systems);
    screen->setObjectName(QStringLiteral("screenLabel"));
    reference->setObjectName(QStringLiteral("referenceLabel"));
    label2D->setObjectName(QStringLiteral("label2D"));
    label3D->setObjectName(QStringLiteral("label3D"));
    grid->addWidget(screen, 0, 0);
    // The reference heading spans columns 1 and 2, over the 2D and 3D headings and their pictures.
    grid->addWidget(reference, 0, 1, 1, 2, Qt::AlignHCenter);
    grid->addWidget(label2D, 1, 1, Qt::AlignHCenter);
    grid->addWidget(label3D, 1, 2, Qt::AlignHCenter);
    grid->addWidget(Picture(0, "144", systems), 2, 0);
    grid->addWidget(Picture(1, "145", systems), 2, 1);
    grid->addWidget(Picture(2, "146", systems), 2, 2);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mouse);
    layout->addWidget(systems);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
