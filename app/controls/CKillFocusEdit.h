#pragma once
// CKillFocusEdit: an edit field that tells its dialog when it loses the focus, at that moment and
// after its own handling of it, so that a dialog's leave handler sees the field's final value
// before anything else happens (the next field takes keys, a radio button switches the mode, a
// button starts work), however many input events arrive at once.

#include <QLineEdit>

class CKillFocusEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The field's own handling of losing the focus; emitted killFocus follows it.
    virtual void OnKillFocus() {}

signals:
    void killFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
