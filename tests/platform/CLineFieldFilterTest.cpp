#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

#include "CLineFieldFilter.h"
#include "ContextMenuPaste.h"

namespace {

// A field as the user meets it: a one-line field, or the field of an editable combo box,
// which takes the keys and the context menu in its field's stead.
struct Field {
    std::unique_ptr<QWidget> widget;
    QLineEdit* edit = nullptr;
};

Field PlainField() {
    auto edit = std::make_unique<QLineEdit>();
    QLineEdit* raw = edit.get();
    return {std::move(edit), raw};
}

Field ComboField() {
    auto combo = std::make_unique<QComboBox>();
    combo->setEditable(true);
    combo->addItems({QStringLiteral("100"), QStringLiteral("90")});
    combo->setCurrentIndex(-1);
    QLineEdit* raw = combo->lineEdit();
    return {std::move(combo), raw};
}

void Paste(QWidget& widget, const QString& route) {
    if (route == QLatin1String("Ctrl+V")) {
        QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
    } else if (route == QLatin1String("Shift+Insert")) {
        QTest::keyClick(&widget, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // The context menu opens where the right button is pressed; its "Paste" is clicked.
        const QPoint at = widget.rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &open);
        QMenu* menu = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMenu*>(top); shown && shown->isVisible()) menu = shown;
        ASSERT_NE(menu, nullptr);
        ClickPasteIn(*menu);
    }
}

void Undo(QWidget& widget) { QTest::keyClick(&widget, Qt::Key_Z, Qt::ControlModifier); }

}  // namespace

TEST(LineFieldFirstLine, EndsAtTheFirstLineBreakOfAnyKind) {
    const struct {
        const char16_t* text;
        const char16_t* line;
    } cases[] = {
        {u"A7", u"A7"},
        {u"A7\nA8", u"A7"},
        {u"A7\r\nA8", u"A7"},
        {u"A7\rA8", u"A7"},
        {u"A7\u2028A8", u"A7"},
        {u"A7\u2029", u"A7"},
        {u"\nA8", u""},
        {u"", u""},
        {u"a\tb c;d", u"a\tb c;d"},  // blanks, tabs and ";" are for the field's owner to judge
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLineFieldFilter::FirstLine(QString::fromUtf16(c.text)),
                  QString::fromUtf16(c.line))
            << QString::fromUtf16(c.text).toStdString();
}

// Every paste keeps the first line of the clipboard: at the cursor, over the selection, the
// text after the cursor kept; undo takes back the paste alone, neither the typing before it
// nor after it.
TEST(LineFieldPaste, EveryPasteKeepsTheFirstLineAtTheCursorAndUndoesAsOneStep) {
    const std::function<Field()> fields[] = {PlainField, ComboField};
    for (const char* route : {"Ctrl+V", "Shift+Insert", "context menu"}) {
        for (const auto& make : fields) {
            Field field = make();
            QWidget& widget = *field.widget;
            QLineEdit& edit = *field.edit;
            SCOPED_TRACE(std::string(route) + " into " + widget.metaObject()->className());
            widget.show();
            QClipboard& clipboard = *QGuiApplication::clipboard();

            QTest::keyClicks(&widget, QStringLiteral("1234"));
            QTest::keyClick(&widget, Qt::Key_Left);
            QTest::keyClick(&widget, Qt::Key_Left);
            clipboard.setText(QStringLiteral("5\r\n6"));
            Paste(widget, QLatin1String(route));
            EXPECT_EQ(edit.text(), QStringLiteral("12534"));
            EXPECT_EQ(edit.cursorPosition(), 3);
            Undo(widget);
            EXPECT_EQ(edit.text(), QStringLiteral("1234"));

            edit.clear();
            QTest::keyClicks(&widget, QStringLiteral("12"));
            clipboard.setText(QStringLiteral("5\n6\n"));
            Paste(widget, QLatin1String(route));
            QTest::keyClicks(&widget, QStringLiteral("7"));
            EXPECT_EQ(edit.text(), QStringLiteral("1257"));
            Undo(widget);
            EXPECT_EQ(edit.text(), QStringLiteral("125"));
            Undo(widget);
            EXPECT_EQ(edit.text(), QStringLiteral("12"));

            edit.clear();
            QTest::keyClicks(&widget, QStringLiteral("1x4"));
            QTest::keyClick(&widget, Qt::Key_Left);
            QTest::keyClick(&widget, Qt::Key_Left, Qt::ShiftModifier);
            clipboard.setText(QString::fromUtf16(u"3\u20289"));
            Paste(widget, QLatin1String(route));
            EXPECT_EQ(edit.text(), QStringLiteral("134"));
            Undo(widget);
            EXPECT_EQ(edit.text(), QStringLiteral("1x4"));

            // A text without a line break is the toolkit's own paste.
            edit.clear();
            clipboard.setText(QStringLiteral("56"));
            Paste(widget, QLatin1String(route));
            EXPECT_EQ(edit.text(), QStringLiteral("56"));
        }
    }
}

TEST(LineFieldPaste, DropsInputMethodsAndKeysOfSeveralCharactersKeepTheFirstLine) {
    const std::function<Field()> fields[] = {PlainField, ComboField};
    for (const auto& make : fields) {
        Field field = make();
        QLineEdit& edit = *field.edit;
        SCOPED_TRACE(field.widget->metaObject()->className());
        field.widget->show();

        // Dropped behind the text.
        edit.setText(QStringLiteral("12"));
        QMimeData dragged;
        dragged.setText(QStringLiteral("34\r\n56"));
        const QPoint behind(edit.width() - 2, edit.height() / 2);
        QDragEnterEvent enter(behind, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(behind, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        EXPECT_EQ(edit.text(), QStringLiteral("1234"));
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

        // An input method commits at the cursor, through the combo box as through the field.
        edit.setText(QStringLiteral("1234"));
        edit.setCursorPosition(2);
        QInputMethodEvent input;
        input.setCommitString(QString::fromUtf16(u"5\u20296"));
        QApplication::sendEvent(field.widget.get(), &input);
        EXPECT_EQ(edit.text(), QStringLiteral("12534"));
        EXPECT_EQ(edit.cursorPosition(), 3);

        QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7\n8"));
        QApplication::sendEvent(field.widget.get(), &key);
        EXPECT_EQ(edit.text(), QStringLiteral("125734"));
    }
}

// On X11 the middle button pastes the selection where it is pressed.
TEST(LineFieldPaste, MiddleButtonPastesTheFirstLineOfTheSelection) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    if (!clipboard.supportsSelection()) GTEST_SKIP() << "no selection clipboard here";
    QLineEdit edit;
    edit.show();
    edit.setText(QStringLiteral("12"));
    clipboard.setText(QStringLiteral("34\n56"), QClipboard::Selection);
    QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(edit.width() - 2, edit.height() / 2));
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
}

// The toolkit's completer would make "1" read 100 and "5" read 50 in a combo of qualities, and
// turn "abc" into the entry "ABC".
TEST(EditableComboBox, TakesTheTextAsTyped) {
    for (const bool editableWhenShown : {true, false}) {
        QComboBox combo;
        combo.addItems({QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("75"),
                        QStringLiteral("50"), QStringLiteral("ABC")});
        if (editableWhenShown) combo.setEditable(true);
        combo.show();
        combo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&combo));
        combo.setEditable(true);
        combo.setFocus();
        for (const char* typed : {"1", "10", "5", "7", "9", "95", "abc"}) {
            SCOPED_TRACE(typed);
            combo.clearEditText();
            QTest::keyClicks(&combo, QLatin1String(typed));
            EXPECT_EQ(combo.currentText(), QLatin1String(typed));
            QTest::keyClick(&combo, Qt::Key_Return);
            EXPECT_EQ(combo.currentText(), QLatin1String(typed));
        }
        EXPECT_EQ(combo.completer(), nullptr);
    }
}
