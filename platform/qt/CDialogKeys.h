#pragma once
// Enter, Escape and close requests in every dialog and message box, as on the desktop the
// program was designed for. One application-wide event filter, installed once at start:
// - A CModalDialog's PreTranslateMessage sees each key before the control that has the focus.
// - Enter presses the push button that has the focus, else the dialog's default button. In one
//   of the program's dialogs (CModalDialog) that names no default button, Enter is its OK
//   command: a click on its button "1" when it has one, else accept(). (The toolkit would make
//   the first button in the focus chain the default of such a dialog, so that Enter in a field
//   would press, say, a delete button.)
// - Escape and the window system's close request (the close box) cancel, except while the
//   program's dialog has its cancel button "2" disabled: then they do nothing.
// - A message box answers Escape and a close request only with a cancel button, or with its
//   only button; a yes/no question stays open until it is answered.
// The program's dialogs name their buttons by their control ids: "1" is OK, "2" is cancel.

#include <QObject>

class QDialog;
class QKeyEvent;
class QWidget;

class CDialogKeys final : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application; once, however often it is called.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    static void OnShow(QDialog& dialog);
    static bool OnKey(QWidget& receiver, QDialog& dialog, QKeyEvent& key);
    static void OkCommand(QDialog& dialog);
    static bool RefusesCancel(QDialog& dialog);
};
