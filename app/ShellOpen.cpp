/*
 * Opens a local file with the desktop's default handler and turns numeric result codes into
 * messages. ShellOpen returns codes that ShellResultText knows: 2 for a missing file, 31 when
 * opening fails, 33 when it succeeds.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

int ShellOpen(const QString& path) {
    // The existence check comes first, so a missing file gives 2, whose text the caller supplies
    // through notFoundText, rather than a failed open.
    if (!QFileInfo::exists(path)) return 2;
    // Failure causes are not told apart: any refusal by the desktop service reports 31, which
    // ShellResultText turns into the no-associated-application text.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 33 : 31;
}

QString ShellResultText(int result, const QString& notFoundText) {
    switch (result) {
        case 0:
            return QStringLiteral("The operating system is out of memory or resources.");
        case 2:
            return notFoundText;
        case 3:
            return QStringLiteral("The specified path was not found.");
        case 5:
            return QStringLiteral("The operating system denied access to the specified file.");
        case 8:
            return QStringLiteral("There was not enough memory to complete the operation.");
        case 11:
            return QStringLiteral(
                "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
        case 26:
            return QStringLiteral("A sharing violation occurred.");
        case 27:
            return QStringLiteral("The filename association is incomplete or invalid.");
        case 28:
            return QStringLiteral(
                "The DDE transaction could not be completed because the request timed out.");
        case 29:
            return QStringLiteral("The DDE transaction failed.");
        case 30:
            return QStringLiteral(
                "The DDE transaction could not be completed because other DDE "
                "transactions were being processed.");
        case 31:
            return QStringLiteral(
                "There is no application associated with the given filename extension.");
        case 32:
            return QStringLiteral("The specified dynamic-link library was not found.");
        // Codes not listed, 33 among them, give an empty string, so a success has no message.
        default:
            return QString();
    }
}
