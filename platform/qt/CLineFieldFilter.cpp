#include "CLineFieldFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

QPointer<CLineFieldFilter> g_installed;

// The field that a key or an input method's text reaches through the receiver: the field
// itself, the field of an editable combo box (which hands it its keys), or the field whose
// completer list is open (the list hands the field its keys).
QLineEdit* FieldReachedThrough(QObject* receiver) {
    if (auto* field = qobject_cast<QLineEdit*>(receiver)) return field;
    if (auto* combo = qobject_cast<QComboBox*>(receiver)) return combo->lineEdit();
    if (auto* list = qobject_cast<QAbstractItemView*>(receiver); list && list->isWindow())
        return qobject_cast<QLineEdit*>(list->focusProxy());
    return nullptr;
}

bool TakesText(const QLineEdit* field) {
    return field && field->isEnabled() && !field->isReadOnly();
}

bool HoldsLineBreak(const QString& text) {
    return CLineFieldFilter::FirstLine(text).size() != text.size();
}

// Ends the field's current undo step, as the toolkit's own paste does before and after it
// inserts, so that undo takes back the paste alone and not the typing before it. Moving the
// cursor ends a step; the cursor and the selection are put back as they were.
void EndUndoStep(QLineEdit& field) {
    if (field.text().isEmpty()) return;
    const int cursor = field.cursorPosition();
    const int start = field.selectionStart();
    const int selected = field.selectionLength();
    field.setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
    if (selected == 0)
        field.setCursorPosition(cursor);
    else if (cursor == start)
        field.setSelection(start + selected, -selected);
    else
        field.setSelection(start, selected);
}

// Pastes the first line of the clipboard's text at the cursor, over the selection. False when
// the text holds no line break: the toolkit's own paste is then the same.
bool PasteFirstLine(QLineEdit& field, QClipboard::Mode mode) {
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!HoldsLineBreak(text)) return false;
    EndUndoStep(field);
    field.insert(CLineFieldFilter::FirstLine(text));
    EndUndoStep(field);
    return true;
}

bool PasteByKey(QObject* receiver, QKeyEvent* key) {
    if (!key->matches(QKeySequence::Paste)) return false;
    QLineEdit* field = FieldReachedThrough(receiver);
    if (!TakesText(field)) return false;
    // Where there is a selection clipboard (X11), Ctrl+Shift+Insert pastes from it.
    const bool fromSelection = QGuiApplication::clipboard()->supportsSelection() &&
                               key->key() == Qt::Key_Insert &&
                               key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!PasteFirstLine(*field, fromSelection ? QClipboard::Selection : QClipboard::Clipboard))
        return false;
    key->accept();
    return true;
}

// A key may bring a whole text (some input devices and remote sessions send one so); the
// field takes what a key of its first line would bring.
bool CutKeyText(QObject* receiver, QKeyEvent* key) {
    const QString text = key->text();
    if (text.size() < 2 || !text.at(0).isPrint() || !HoldsLineBreak(text)) return false;
    if (!TakesText(FieldReachedThrough(receiver))) return false;
    QKeyEvent cut(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                  key->nativeVirtualKey(), key->nativeModifiers(),
                  CLineFieldFilter::FirstLine(text), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(receiver, &cut);
    key->setAccepted(cut.isAccepted());
    return true;
}

bool PasteSelectionByMiddleButton(QObject* receiver, QMouseEvent* mouse) {
    if (mouse->button() != Qt::MiddleButton) return false;
    auto* field = qobject_cast<QLineEdit*>(receiver);
    if (!TakesText(field) || !QGuiApplication::clipboard()->supportsSelection()) return false;
    if (!HoldsLineBreak(QGuiApplication::clipboard()->text(QClipboard::Selection))) return false;
    // As the toolkit does: the text goes where the button was pressed, not over a selection.
    field->deselect();
    PasteFirstLine(*field, QClipboard::Selection);
    mouse->accept();
    return true;
}

// The drop is delivered again with the first line of its text alone.
bool CutDroppedText(QObject* receiver, QDropEvent* drop) {
    auto* field = qobject_cast<QLineEdit*>(receiver);
    if (!TakesText(field) || !drop->mimeData() || !drop->mimeData()->hasText()) return false;
    const QString text = drop->mimeData()->text();
    if (!HoldsLineBreak(text)) return false;
    QMimeData firstLine;
    firstLine.setText(CLineFieldFilter::FirstLine(text));
    QDropEvent cut(drop->position(), drop->possibleActions(), &firstLine, drop->buttons(),
                   drop->modifiers(), drop->type());
    cut.setDropAction(drop->dropAction());
    QCoreApplication::sendEvent(receiver, &cut);
    drop->setDropAction(cut.dropAction());
    drop->setAccepted(cut.isAccepted());
    return true;
}

bool CutInputMethodText(QObject* receiver, QInputMethodEvent* input) {
    const QString text = input->commitString();
    if (!HoldsLineBreak(text) || !TakesText(FieldReachedThrough(receiver))) return false;
    QInputMethodEvent cut(input->preeditString(), input->attributes());
    cut.setCommitString(CLineFieldFilter::FirstLine(text), input->replacementStart(),
                        input->replacementLength());
    QCoreApplication::sendEvent(receiver, &cut);
    input->setAccepted(cut.isAccepted());
    return true;
}

// The "Paste" of a field's context menu pastes the first line too.
void LeadMenuPasteToFirstLine(QObject* shown) {
    auto* menu = qobject_cast<QMenu*>(shown);
    auto* field = menu ? qobject_cast<QLineEdit*>(menu->parentWidget()) : nullptr;
    if (!field) return;
    for (QAction* action : menu->actions()) {
        const bool wasPaste =
            QObject::disconnect(action, &QAction::triggered, field, &QLineEdit::paste) ||
            QObject::disconnect(action, SIGNAL(triggered()), field, SLOT(paste()));
        if (!wasPaste) continue;
        QObject::connect(action, &QAction::triggered, field, [field] {
            if (!PasteFirstLine(*field, QClipboard::Clipboard)) field->paste();
        });
    }
}

// An editable combo box completes nothing from its list; the toolkit gives it a completer.
void DropCompleter(QObject* receiver) {
    auto* combo = qobject_cast<QComboBox*>(receiver);
    if (!combo) {
        auto* field = qobject_cast<QLineEdit*>(receiver);
        combo = field ? qobject_cast<QComboBox*>(field->parentWidget()) : nullptr;
    }
    if (combo && combo->lineEdit() && combo->lineEdit()->completer()) combo->setCompleter(nullptr);
}

}  // namespace

void CLineFieldFilter::Install() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || g_installed) return;
    g_installed = new CLineFieldFilter(application);
    application->installEventFilter(g_installed);
}

QString CLineFieldFilter::FirstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
            case u'\r':
            case u'\n':
            case 0x2028:  // line separator
            case 0x2029:  // paragraph separator
                return text.left(i);
            default:
                break;
        }
    }
    return text;
}

bool CLineFieldFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            DropCompleter(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            return PasteByKey(watched, key) || CutKeyText(watched, key);
        }
        case QEvent::InputMethod:
            DropCompleter(watched);
            return CutInputMethodText(watched, static_cast<QInputMethodEvent*>(event));
        case QEvent::Polish:
        case QEvent::FocusIn:
            DropCompleter(watched);
            return false;
        case QEvent::MouseButtonRelease:
            return PasteSelectionByMiddleButton(watched, static_cast<QMouseEvent*>(event));
        case QEvent::Drop:
            return CutDroppedText(watched, static_cast<QDropEvent*>(event));
        case QEvent::Show:
            LeadMenuPasteToFirstLine(watched);
            return false;
        default:
            return false;
    }
}
