/*
 * Small helpers in namespace chain: posting a workflow step to the main frame, lazily built icon
 * lists for point and cross marks, pattern-based number formatting, and reporting a bad field
 * entry.
 */
#include "ChainSupport.h"

#include <QLineEdit>
#include <QPainter>

#include "CMainFrame.h"
#include "CNumberText.h"
#include "CPostedEvents.h"
#include "CScreenPictures.h"
#include "CTesseloApp.h"
#include "CommandIds.h"
#include "UserInterface.h"
#include "Utilities.h"

namespace chain {
namespace {

constexpr QSize kMarkSize(16, 16);

// A 16 x 16 point mark: a small ring with a centre dot, optionally crossed out in red.
QIcon PointMark(bool crossedOut) {
    // In 16 x 16 coordinates the ring spans 3.5 to 12.5, centred at (8, 8), with a dot of diameter
    // 2 at its centre; the red cross runs corner to corner from 2 to 14.
    return CScreenPictures::Icon(kMarkSize, [crossedOut](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 160), 1.5));
        painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        painter.setBrush(QColor(0, 0, 160));
        painter.drawEllipse(QRectF(7, 7, 2, 2));
        if (crossedOut) {
            painter.setPen(QPen(QColor(200, 0, 0), 2));
            painter.drawLine(QPointF(2, 2), QPointF(14, 14));
            painter.drawLine(QPointF(14, 2), QPointF(2, 14));
        }
    });
}

QIcon CrossMark() {
    return CScreenPictures::Icon(kMarkSize, [](QPainter& painter) {
        painter.setPen(QPen(QColor(0, 0, 160), 2));
        painter.drawLine(QPointF(8, 2), QPointF(8, 14));
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
    });
}

}  // namespace

void PostWorkflowStep(int step) {
    // Does nothing when the application or its main frame is missing, so callers need no check.
    if (CTesseloApp* app = CTesseloApp::Instance(); app && app->MainFrame())
        PostMessageTo(app->MainFrame(), msg::WM_APP_WORKFLOW_STEP, step, 0);
}

const std::vector<QIcon>& PointMarkImages() {
    // Built once on first use; index 0 is the crossed-out mark, index 1 the plain one.
    static const std::vector<QIcon> images{PointMark(true), PointMark(false)};
    return images;
}

const std::vector<QIcon>& CrossMarkImages() {
    static const std::vector<QIcon> images{CrossMark()};
    return images;
}

QString FormatNumber(const char* pattern, int decimals, double value) {
    // The format string stays alive in `format` while CNumberText uses its C string.
    const std::string format = BuildNumberFormat(pattern, decimals);
    return QString::fromStdString(CNumberText::Format(format.c_str(), value));
}

// After the message, the field gets focus with all its text selected, so the user can retype at
// once.
void FailAt(QLineEdit* field, const QString& message) {
    ui::Message(message.toStdString());
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

}  // namespace chain
