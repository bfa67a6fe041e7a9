#pragma once
// The one-line fields and editable combo boxes of the whole program behave as on the desktop
// the program was designed for, set once for every widget of those kinds (those of the file
// dialogs included):
// - a one-line field keeps the first line of a text put into it: a paste by key, by the
//   field's context menu or by the middle button, a drop, an input method's text and a key
//   that brings several characters end at the first line break; the text around the cursor
//   stays and undo takes the paste back as one step;
// - an editable combo box takes its text as typed: no completer picks an entry of its list.
// An application-wide event filter.

#include <QObject>
#include <QString>

class CLineFieldFilter final : public QObject {
public:
    // Installs the filter on the running application; once, however often it is called.
    static void Install();

    // The text up to its first line break (CR, LF, a Unicode line or paragraph separator).
    static QString FirstLine(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
