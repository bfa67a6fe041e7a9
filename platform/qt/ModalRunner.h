#pragma once
// Every modal dialog run goes through here, so that tests can script a run: answer it, call
// the dialog's handlers, and return a result without showing anything. Whatever is shown
// modally (dialogs, message boxes, file choosers) opens centred over the main window.

#include <functional>

class QDialog;
class QWidget;

namespace modal {

// Runs the dialog and returns its result (QDialog::Accepted or QDialog::Rejected).
using Runner = std::function<int(QDialog&)>;

int Run(QDialog& dialog);
// Replaces the runner; an empty function restores Exec.
void SetRunner(Runner runner);

// Shows the dialog modally, centred over the main window and kept on that window's screen, and
// returns its result. Without a visible main window the toolkit places it.
int Exec(QDialog& dialog);
// The window dialogs open over; it may be destroyed before the next run.
void SetMainWindow(QWidget* window);

}  // namespace modal
