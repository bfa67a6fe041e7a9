/*
 * Runs QLineEdit's focus-out handling, then OnKillFocus, then emits killFocus.
 */
#include "CKillFocusEdit.h"

void CKillFocusEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    OnKillFocus();
    emit killFocus();
}
