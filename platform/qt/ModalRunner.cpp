#include "ModalRunner.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace modal {
namespace {

Runner g_runner;
QPointer<QWidget> g_mainWindow;

// The frame's top-left that centres a frame of the given size over the main window, limited
// to the main window's screen (a frame larger than the screen starts at its top-left).
QPoint CentredOverMainWindow(QSize frame) {
    const QRect over = g_mainWindow->frameGeometry();
    QRect placed(QPoint(), frame);
    placed.moveCenter(over.center());
    if (const QScreen* screen = g_mainWindow->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(
            std::max(room.left(), std::min(placed.left(), room.right() + 1 - frame.width())));
        placed.moveTop(
            std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - frame.height())));
    }
    return placed.topLeft();
}

// Places the dialog as its native window is about to appear: the dialog has its final size
// then (a message box sizes itself only while it is being shown), and the toolkit's own
// placement, which guesses the window manager's frame, has already run.
class CPlacement final : public QObject {
public:
    explicit CPlacement(QDialog& dialog) : QObject(&dialog), m_dialog(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous()) return false;
        if (watched == &m_dialog) {
            if (QWindow* window = m_dialog.windowHandle(); window && window != m_window) {
                m_window = window;
                window->installEventFilter(this);
            }
        } else if (watched == m_window && g_mainWindow && g_mainWindow->isVisible() &&
                   !g_mainWindow->isMinimized()) {
            m_dialog.move(CentredOverMainWindow(m_dialog.frameGeometry().size()));
        }
        return false;
    }

private:
    QDialog& m_dialog;
    QPointer<QWindow> m_window;
};

}  // namespace

int Run(QDialog& dialog) { return g_runner ? g_runner(dialog) : Exec(dialog); }

void SetRunner(Runner runner) { g_runner = std::move(runner); }

int Exec(QDialog& dialog) {
    const QPointer<CPlacement> placement = new CPlacement(dialog);
    const int result = dialog.exec();
    delete placement.data();
    return result;
}

void SetMainWindow(QWidget* window) { g_mainWindow = window; }

}  // namespace modal
