// Dialogs, message boxes and file choosers open centred over the main window, wherever it is,
// and stay on its screen when they are larger than the room around it.
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CQtUserInterface.h"
#include "CommandIds.h"
#include "dialogs/CPunktbezeichnungDlg.h"

namespace {

class DialogPlacementTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        modal::SetRunner({});
        filechooser::SetChooser({});
        m_qtUi.SetCaption(QStringLiteral("Tesselo"));
        ui::Install(&m_qtUi);
        // The main window in the lower right corner of the screen, smaller than the screen.
        m_room = App()->MainFrame()->screen()->availableGeometry();
        App()->MainFrame()->setGeometry(
            QRect(m_room.bottomRight() - QPoint(520, 420), QSize(500, 400)));
        ProcessEvents();
        m_main = App()->MainFrame()->frameGeometry();
        ASSERT_TRUE(m_room.contains(m_main));
    }

    void TearDown() override {
        ui::Install(&m_ui);
        AppTest::TearDown();
    }

    // Where the next window of type Window was shown (its frame), after `open` returned.
    template <class Window>
    QRect ShownAt(const std::function<void()>& open) {
        QRect frame;
        LookAtNextWindow<Window>([&frame](Window& window) {
            frame = window.frameGeometry();
            window.reject();
        });
        open();
        EXPECT_FALSE(frame.isNull());
        return frame;
    }

    void ExpectCentredOverTheMainWindow(const QRect& frame) {
        // Halves of odd sizes round down.
        EXPECT_LE((frame.center() - m_main.center()).manhattanLength(), 1)
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }

    CQtUserInterface m_qtUi;
    QRect m_room;
    QRect m_main;
};

}  // namespace

TEST_F(DialogPlacementTest, DialogsAndMessageBoxesOpenCentredOverTheMainWindow) {
    ExpectCentredOverTheMainWindow(ShownAt<QMessageBox>([this] {
        m_qtUi.MessageBox("Das Bild wird reduziert.", ui::Buttons::Ok, ui::Icon::Information);
    }));
    // A dialog without a parent window, and one whose parent is the main window.
    ExpectCentredOverTheMainWindow(ShownAt<CPunktbezeichnungDlg>([] {
        CPunktbezeichnungDlg dialog;
        dialog.DoModal();
    }));
    ExpectCentredOverTheMainWindow(
        ShownAt<QDialog>([] { App()->RouteCommand(cmd::ID_APP_ABOUT); }));
}

TEST_F(DialogPlacementTest, AWindowLargerThanTheRoomAroundTheMainWindowStaysOnTheScreen) {
    const QRect frame = ShownAt<QFileDialog>([] {
        filechooser::Request request;
        request.mode = filechooser::Mode::Save;
        QString path;
        filechooser::Run(request, &path);
    });
    // Centred, it would run past the bottom of the screen.
    ASSERT_GT(frame.height(), 2 * (m_room.bottom() - m_main.center().y()));
    EXPECT_EQ(frame.bottom(), m_room.bottom());
    // Wider than the screen, it starts at the screen's left edge; else it is centred.
    if (frame.width() > m_room.width()) {
        EXPECT_EQ(frame.left(), m_room.left());
    } else {
        EXPECT_LE(std::abs(frame.center().x() - m_main.center().x()), 1);
    }
}
