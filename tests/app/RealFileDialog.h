#pragma once
// The real file dialog as the user works it: the accept button, the name typed with keys, a
// type picked in the list with keys, and the entries the list shows.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

// The button that accepts the dialog as the user sees it.
inline QAbstractButton* AcceptButton(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons) return nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isVisible())
            return button;
    return nullptr;
}

inline QLineEdit* NameField(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Clicks into the name field and types over whatever it holds.
inline void TypeName(QFileDialog& dialog, const QString& name) {
    QLineEdit* field = NameField(dialog);
    if (!field) return;
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, name);
}

// Picks the type with the mouse in the list that drops down; false when there is no such type.
inline bool ChooseType(QFileDialog& dialog, const QString& type) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const int index = types ? types->findText(type) : -1;
    if (index < 0) return false;
    types->showPopup();
    QAbstractItemView* list = types->view();
    if (!QTest::qWaitForWindowExposed(list->window())) return false;
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    if (list->isVisible()) types->hidePopup();
    return types->currentText() == type;
}

// The names the list shows; the folder is read in the background, so this waits until
// `expected` is among them (or gives up after the usual wait).
inline QStringList ListedEntries(QFileDialog& dialog, const QString& expected) {
    QAbstractItemView* list = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
            view && view->isVisible())
            list = view;
    QStringList entries;
    if (!list) return entries;
    const auto read = [&] {
        entries.clear();
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
            entries << model->index(row, 0, list->rootIndex()).data().toString();
        return entries.contains(expected);
    };
    if (!QTest::qWaitFor(read)) read();
    return entries;
}
