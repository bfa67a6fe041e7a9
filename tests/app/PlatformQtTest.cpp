/*
 * Exercises the Qt layer of the program, one behaviour per test, through its public calls and real
 * widgets. Posted commands and messages are only queued until the event loop or sendPostedEvents
 * delivers them. A CLongLoopFilter on the stack is a scoped guard: the first one alive becomes
 * Active() and holds back input, close requests and posted events until it is destroyed. Modal
 * message boxes are driven by a LookAtNextWindow callback, which runs while the box is open and
 * must end it so that the blocking call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CCommandRouter.h"
#include "CLongLoopFilter.h"
#include "CPostedEvents.h"
#include "CQtProgress.h"
#include "CQtUserInterface.h"
#include "QtStringLookup.h"
#include "dialogs/CSpracheDlg.h"

namespace {

// A command target for the routing test: its handler appends the target's name to a shared log,
// and DisableOn registers an update handler that turns a command off.
class Target : public CCommandTarget {
public:
    Target(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void Handle(int id) {
        OnCommand(id, [this] { m_log->push_back(m_name); });
    }
    void DisableOn(int id) {
        OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
    }

private:
    std::string m_name;
    // Not owned; the test declares the log before the targets, so it outlives them.
    std::vector<std::string>* m_log;
};

}  // namespace

// With the chain {view, null, doc, frame}, command 1 runs only doc's handler even though frame
// also has one, and command 2 reaches frame past the null entry and the handler-less view, giving
// the log {"doc", "frame"}.
TEST(CommandRouter, FirstHandlerInTheChainRunsWhileEnabled) {
    std::vector<std::string> log;
    Target view("view", &log), doc("doc", &log), frame("frame", &log);
    doc.Handle(1);
    frame.Handle(1);
    frame.Handle(2);
    frame.DisableOn(3);
    doc.Handle(3);
    const CCommandRouter::Chain chain{&view, nullptr, &doc, &frame};

    EXPECT_TRUE(CCommandRouter::Execute(1, chain));
    EXPECT_TRUE(CCommandRouter::Execute(2, chain));
    EXPECT_EQ(log, (std::vector<std::string>{"doc", "frame"}));

    // An update handler decides even for a command handled earlier in the chain.
    EXPECT_FALSE(CCommandRouter::Update(3, chain).IsEnabled());
    // Because the update for command 3 reports it disabled, Execute refuses it and doc's handler
    // never runs, which the unchanged log size below confirms.
    EXPECT_FALSE(CCommandRouter::Execute(3, chain));
    // Without any handler a command is disabled.
    EXPECT_FALSE(CCommandRouter::Update(4, chain).IsEnabled());
    EXPECT_FALSE(CCommandRouter::Execute(4, chain));
    EXPECT_EQ(log.size(), 2u);
}

TEST(PostedEvents, ArriveAfterThePosterReturns) {
    struct Receiver : QObject {
        std::vector<int> seen;
        bool event(QEvent* e) override {
            if (e->type() == CPostedMessageEvent::TypeId()) {
                auto* m = static_cast<CPostedMessageEvent*>(e);
                seen.push_back(m->Message() + int(m->WParam()) + int(m->LParam()));
                return true;
            }
            if (e->type() == CCommandEvent::TypeId()) {
                seen.push_back(static_cast<CCommandEvent*>(e)->Id());
                return true;
            }
            return QObject::event(e);
        }
    } receiver;
    // The receiver sums message, wParam and lParam, so 0x8003 with 5 and 1 is recorded as 0x8003 +
    // 6.
    PostMessageTo(&receiver, 0x8003, 5, 1);
    PostCommandTo(&receiver, 32772);
    // Posting to no receiver must be harmless and adds nothing to any queue.
    PostCommandTo(nullptr, 1);
    EXPECT_TRUE(receiver.seen.empty());
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.seen, (std::vector<int>{0x8003 + 6, 32772}));
}

TEST(LongLoopFilter, RecordsEscapeAndSwallowsInputAndCloseRequests) {
    QPushButton button;
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    CQtUserInterface qtUi;
    EXPECT_FALSE(qtUi.EscapePressed());  // outside a long loop

    {
        // Entering the scope makes this guard the active one; leaving it must reset Active() to
        // null.
        CLongLoopFilter loop;
        EXPECT_EQ(CLongLoopFilter::Active(), &loop);
        // A second guard made while one is active does not take over, so the outer one stays in
        // charge.
        CLongLoopFilter nested;  // leaves the outer guard in charge
        EXPECT_EQ(CLongLoopFilter::Active(), &loop);

        // The Escape press is only posted; EscapePressed must pull it through the active filter,
        // and it reports the press once and then consumes it.
        QCoreApplication::postEvent(
            &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        EXPECT_TRUE(qtUi.EscapePressed());
        EXPECT_FALSE(qtUi.EscapePressed());  // reported once

        // A press and release at the button's centre would be a click, but inside the loop the
        // filter swallows both, so the count stays zero.
        const QPointF centre(button.width() / 2.0, button.height() / 2.0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, button.mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&button, &event);
        }
        EXPECT_EQ(clicks, 0);
        // The filter also refuses the close request, so the button stays visible.
        EXPECT_FALSE(button.close());
        EXPECT_TRUE(button.isVisible());
    }
    EXPECT_EQ(CLongLoopFilter::Active(), nullptr);
    // The same two mouse events after the guard is gone are delivered normally and count as one
    // click.
    const QPointF centre(button.width() / 2.0, button.height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, button.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }
    EXPECT_EQ(clicks, 1);
}

// A held key repeats its press: each repeat says the key is still down, as a fresh press does.
TEST(LongLoopFilter, TheRepeatsOfAHeldEscapeCountWhileTheKeyIsDown) {
    QPushButton button;
    button.show();
    CLongLoopFilter loop;
    const auto escape = [&button](bool repeat) {
        QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                           Qt::NoModifier, QString(), repeat));
        // Each press is followed by a wait, so the next poll is past the period in which quick
        // successive polls skip event delivery.
        QThread::msleep(15);
    };
    escape(false);
    EXPECT_TRUE(loop.PollEscape());
    escape(true);
    EXPECT_TRUE(loop.PollEscape());
    // With no further press or repeat, the next poll reports the key as no longer down.
    QThread::msleep(15);
    EXPECT_FALSE(loop.PollEscape());
}

TEST(LongLoopFilter, AnEscapeDuringTheLoopIsSeenWithinTheEventPeriod) {
    QPushButton button;
    button.show();
    CLongLoopFilter loop;
    EXPECT_FALSE(loop.PollEscape());
    // Polls in quick succession skip event delivery; one after the period delivers again.
    QCoreApplication::postEvent(&button,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The wait exceeds the event period, so this poll delivers the queued press instead of
    // skipping delivery.
    QThread::msleep(25);
    EXPECT_TRUE(loop.PollEscape());
}

TEST(LongLoopFilter, HoldsPostedCommandsUntilTheLoopEnds) {
    struct Receiver : QObject {
        std::vector<int> seen;
        bool event(QEvent* e) override {
            if (e->type() == CCommandEvent::TypeId()) {
                seen.push_back(static_cast<CCommandEvent*>(e)->Id());
                return true;
            }
            if (e->type() == CPostedMessageEvent::TypeId()) {
                seen.push_back(static_cast<CPostedMessageEvent*>(e)->Message());
                return true;
            }
            return QObject::event(e);
        }
    } receiver;
    {
        CLongLoopFilter loop;
        PostCommandTo(&receiver, 57602);
        PostMessageTo(&receiver, 0x8003, 8, 0);
        // Polling for Escape must not let the posted command and message through.
        EXPECT_FALSE(loop.PollEscape());
        // Even an explicit delivery inside the loop leaves the receiver empty: the filter holds
        // the events back.
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_TRUE(receiver.seen.empty());
    }
    // Once the guard is destroyed, the held events arrive in the order they were posted.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.seen, (std::vector<int>{57602, 0x8003}));
}

TEST(QtUserInterface, MessageBoxesHoldTheirWholeTitleBesideTheWindowButtons) {
    CQtUserInterface qtUi;
    qtUi.SetCaption(QStringLiteral("Tesselo"));
    for (const char* text : {"?", "Manual not found", "Handbuch nicht gefunden"}) {
        int width = 0, needed = 0;
        // The callback measures the open box against the width its whole title needs, then clicks
        // Ok so MessageBox returns; the short "?" text is the case where the caption, not the
        // text, sets the width.
        LookAtNextWindow<QMessageBox>([&](QMessageBox& box) {
            needed = WholeTitleWidth(box);
            width = box.width();
            box.button(QMessageBox::Ok)->click();
        });
        qtUi.MessageBox(text, ui::Buttons::Ok, ui::Icon::None);
        EXPECT_GT(needed, 0) << text;
        EXPECT_GE(width, needed) << text;
    }
}

// A yes/no question has no cancel: Escape, a held Escape's repeats and the close box leave it
// open until Ja or Nein is clicked. Also the toolkit's own question boxes.
TEST(QtUserInterface, AYesNoQuestionWaitsForItsButtons) {
    CQtUserInterface qtUi;
    // Tries Escape, a repeated Escape and a close request, then reports whether the box is still
    // open; each of them must leave it open.
    const auto tryToLeave = [](QMessageBox& box) {
        QWidget* focus = box.focusWidget() ? box.focusWidget() : &box;
        QTest::keyClick(focus, Qt::Key_Escape);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeat);
        EXPECT_FALSE(RequestClose(box));
        return box.isVisible();
    };
    for (const QMessageBox::StandardButton click : {QMessageBox::Yes, QMessageBox::No}) {
        bool open = false;
        LookAtNextWindow<QMessageBox>([&](QMessageBox& box) {
            open = tryToLeave(box);
            box.button(click)->click();
        });
        const ui::Answer answer =
            qtUi.MessageBox("Entzerrung abbrechen ?", ui::Buttons::YesNo, ui::Icon::Question);
        EXPECT_TRUE(open);
        EXPECT_EQ(answer, click == QMessageBox::Yes ? ui::Answer::Yes : ui::Answer::No);

        open = false;
        LookAtNextWindow<QMessageBox>([&](QMessageBox& box) {
            open = tryToLeave(box);
            box.button(click)->click();
        });
        // The toolkit's static question box must behave the same as the program's own yes/no box.
        EXPECT_EQ(QMessageBox::question(nullptr, QStringLiteral("Tesselo"), QStringLiteral("?")),
                  click);
        EXPECT_TRUE(open);
    }
}

// A box with a cancel button takes Escape and the close box as cancel; one with a single
// button as that button.
TEST(QtUserInterface, EscapeAndTheCloseBoxCancelABoxThatCanBeCancelled) {
    CQtUserInterface qtUi;
    // For each button set, the answer that Escape or the close box must produce.
    const struct {
        ui::Buttons buttons;
        ui::Answer escape;
    } cases[] = {{ui::Buttons::YesNoCancel, ui::Answer::Cancel},
                 {ui::Buttons::OkCancel, ui::Answer::Cancel},
                 {ui::Buttons::Ok, ui::Answer::Ok}};
    for (const auto& c : cases) {
        for (const bool closeBox : {false, true}) {
            bool ended = false;
            LookAtNextWindow<QMessageBox>([&](QMessageBox& box) {
                if (closeBox)
                    RequestClose(box);
                else
                    QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape);
                ended = !box.isVisible();
                // If the box survived, done() ends it anyway so that MessageBox returns and the
                // loop cannot hang; ended then stays false and the check below fails.
                if (!ended) box.done(QMessageBox::Ok);
            });
            EXPECT_EQ(qtUi.MessageBox("?", c.buttons, ui::Icon::Question), c.escape)
                << int(c.buttons) << (closeBox ? " close box" : " Escape");
            EXPECT_TRUE(ended) << int(c.buttons) << (closeBox ? " close box" : " Escape");
        }
    }
}

TEST(QtProgress, DrivesTheProgressBar) {
    QProgressBar bar;
    CQtProgress progress(&bar);
    progress.SetRange(0, 200);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 200);
    EXPECT_EQ(bar.value(), 0);
    // Two steps of 25 from 0 give 50; SetPos then jumps straight to 120.
    progress.SetStep(25);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(bar.value(), 50);
    progress.SetPos(120);
    EXPECT_EQ(bar.value(), 120);
    // A progress object with no bar must accept calls without effect.
    CQtProgress none(nullptr);
    none.StepIt();  // a missing bar is ignored
}

TEST(QtProgress, SmallStepsReachTheBarWithinAPercentAndAtTheEnd) {
    QProgressBar bar;
    bar.resize(300, 20);
    CQtProgress progress(&bar);
    progress.SetRange(0, 4000);
    progress.SetStep(1);
    int lag = 0;
    // Unit steps over 4000 rows may be batched before reaching the bar; lag records how far the
    // bar ever trails the true position.
    for (int row = 1; row <= 4000; ++row) {
        progress.StepIt();
        lag = std::max(lag, row - bar.value());
    }
    // 40 is one percent of the 4000 range, and the last step must still land exactly on 4000.
    EXPECT_LE(lag, 40);
    EXPECT_EQ(bar.value(), 4000);
    // Moving backwards is applied at once, not held back like small forward steps.
    progress.SetPos(1);
    EXPECT_EQ(bar.value(), 1);
}

TEST(QtStringLookup, TableTextsWithoutCatalogueAreGerman) {
    EXPECT_EQ(LoadQString(57345), QStringLiteral("Bereit"));
    EXPECT_EQ(LoadQString(10094), QStringLiteral("Auswählen"));
    // An id with no entry in the table yields an empty string.
    EXPECT_TRUE(LoadQString(4711).isEmpty());
}

// A path holding "%s" must not take the reason meant for the text's next placeholder.
TEST(QtStringLookup, PlaceholdersAreFilledInOrderAndNeverInsideAValue) {
    const QString text = QStringLiteral("Datei %s: %s.");
    // The first value itself contains "%s", yet the second placeholder still receives "voll", so
    // filled-in values are never scanned again.
    EXPECT_EQ(FillPlaceholders(text, {QStringLiteral("/a/%s.txt"), QStringLiteral("voll")}),
              QStringLiteral("Datei /a/%s.txt: voll."));
    // With fewer values than placeholders, the remaining placeholders are kept unchanged.
    EXPECT_EQ(FillPlaceholders(text, {QStringLiteral("x")}), QStringLiteral("Datei x: %s."));
    // Text without placeholders ignores any extra values.
    EXPECT_EQ(FillPlaceholders(QStringLiteral("ohne"), {QStringLiteral("x")}),
              QStringLiteral("ohne"));
}

TEST(SpracheDlg, ResultOfEachWayOut) {
    CSpracheDlg german, english, closed;
    // Result is -1 before any choice and stays -1 after a reject; the German choice gives 0 and
    // the English one 1, and both accept the dialog.
    EXPECT_EQ(closed.Result(), -1);
    german.OnGerman();
    english.OnEnglish();
    closed.reject();
    EXPECT_EQ(german.Result(), 0);
    EXPECT_EQ(german.result(), QDialog::Accepted);
    EXPECT_EQ(english.Result(), 1);
    EXPECT_EQ(english.result(), QDialog::Accepted);
    EXPECT_EQ(closed.Result(), -1);
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    // Both flag icons must offer the 32 by 20 size the dialog uses.
    EXPECT_TRUE(CSpracheDlg::GermanFlag().availableSizes().contains(QSize(32, 20)));
    EXPECT_TRUE(CSpracheDlg::BritishFlag().availableSizes().contains(QSize(32, 20)));
}
