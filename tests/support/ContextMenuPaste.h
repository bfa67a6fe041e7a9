#pragma once
// Clicks "Paste" in a field's open context menu, as the user does.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTest>

// The entry is the one that names the paste key, in whatever language the menu speaks.
inline void ClickPasteIn(QMenu& menu) {
    const QString key = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = nullptr;
    for (QAction* action : menu.actions())
        if (action->text().endsWith(QLatin1Char('\t') + key)) paste = action;
    ASSERT_NE(paste, nullptr);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(paste).center());
    QTRY_VERIFY(!menu.isVisible());
}
