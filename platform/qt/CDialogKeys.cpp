#include "CDialogKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "CModalDialog.h"

namespace {

// Set on a dialog that names no default button when it is shown.
constexpr char kNoDefaultButton[] = "tesseloNoDefaultButton";

QList<QPushButton*> ButtonsOf(QDialog& dialog) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->window() == &dialog) buttons << button;
    return buttons;
}

QPushButton* ButtonOf(QDialog& dialog, QStringView id) {
    for (QPushButton* button : ButtonsOf(dialog))
        if (button->objectName() == id) return button;
    return nullptr;
}

// A desktop message box takes Escape as its cancel button, or as its only button; a yes/no
// question has neither.
bool AnswersEscape(const QMessageBox& box) {
    if (box.escapeButton()) return true;
    const QList<QAbstractButton*> buttons = box.buttons();
    if (buttons.size() == 1) return true;
    for (QAbstractButton* button : buttons)
        if (box.buttonRole(button) == QMessageBox::RejectRole) return true;
    return false;
}

// Where a key for the dialog arrives first: the control that has the focus.
const QWidget* FirstReceiver(const QDialog& dialog) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == &dialog ? focus : &dialog;
}

bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_Enter &&
            (key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier));
}

}  // namespace

void CDialogKeys::Install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<CDialogKeys*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new CDialogKeys(app));
}

bool CDialogKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            if (auto* dialog = qobject_cast<CModalDialog*>(watched);
                dialog && !event->spontaneous())
                OnShow(*dialog);
            break;
        case QEvent::KeyPress:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                if (auto* dialog = qobject_cast<QDialog*>(widget->window()))
                    return OnKey(*widget, *dialog, *static_cast<QKeyEvent*>(event));
            break;
        case QEvent::Close:
            // Only the window system's close request (the close box): a dialog that ends
            // closes itself too.
            if (auto* dialog = qobject_cast<QDialog*>(watched);
                dialog && event->spontaneous() && RefusesCancel(*dialog)) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CDialogKeys::OnShow(QDialog& dialog) {
    const QList<QPushButton*> buttons = ButtonsOf(dialog);
    for (QPushButton* button : buttons)
        if (button->isDefault()) return;
    // Without auto-default buttons the toolkit chooses no default when the dialog appears,
    // nor later when a focused button loses the focus; Enter is handled here instead.
    dialog.setProperty(kNoDefaultButton, true);
    for (QPushButton* button : buttons) button->setAutoDefault(false);
}

// A key on its way from the control that has the focus up to its dialog; true when used.
bool CDialogKeys::OnKey(QWidget& receiver, QDialog& dialog, QKeyEvent& key) {
    if (auto* own = qobject_cast<CModalDialog*>(&dialog);
        own && &receiver == FirstReceiver(dialog) && own->PreTranslateMessage(&key))
        return true;
    if (IsEnter(key) && dialog.property(kNoDefaultButton).toBool()) {
        if (auto* button = qobject_cast<QPushButton*>(&receiver)) {
            button->click();
            return true;
        }
        if (&receiver != &dialog) return false;
        OkCommand(dialog);
        return true;
    }
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier && &receiver == &dialog)
        return RefusesCancel(dialog);
    return false;
}

void CDialogKeys::OkCommand(QDialog& dialog) {
    if (QPushButton* ok = ButtonOf(dialog, u"1")) {
        if (ok->isEnabled()) ok->click();
    } else {
        dialog.accept();
    }
}

bool CDialogKeys::RefusesCancel(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) return !AnswersEscape(*box);
    if (!qobject_cast<CModalDialog*>(&dialog)) return false;
    const QPushButton* cancel = ButtonOf(dialog, u"2");
    return cancel && !cancel->isEnabled();
}
