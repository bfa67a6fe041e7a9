#pragma once
// The file and folder chooser seam. The program's file dialog classes describe what they want
// in a Request; the installed chooser (a QFileDialog by default, a script in tests) answers it.
// The QFileDialog's name field behaves as on the desktop: a type of any extension ("All Files")
// keeps the name typed, and a name holding "*" or "?" filters the list and is never answered.

#include <QString>
#include <functional>

namespace filechooser {

enum class Mode { Open, Save, Folder };

struct Request {
    Mode mode = Mode::Open;
    QString title;          // empty: the dialog's default title
    QString directory;      // initial folder; empty: the current folder
    QString fileName;       // initial file name, or the name pattern in folder mode
    QString filter;         // Qt form: "A (*.a);;B (*.b)"
    QString defaultSuffix;  // appended when the typed name has none (see SuffixOfFilter)
    QString acceptLabel;    // text of the accept button; empty: the default
    bool overwritePrompt = false;
};

// Answers a request: true and the chosen path, or false when the user cancelled. A folder
// chooser's path is the folder it shows, whatever entry is selected in it.
using Chooser = std::function<bool(const Request& request, QString* path)>;

bool Run(const Request& request, QString* path);
// Replaces the chooser; an empty function restores the QFileDialog.
void SetChooser(Chooser chooser);

// The extension a typed name without one gets while the type `filter` ("TIFF (*.tif)") is
// chosen: the type's own extension, or `defaultSuffix` for a type of many or of any extension
// ("All Files (*.*)"). A dialog without a default suffix appends nothing.
QString SuffixOfFilter(const QString& filter, const QString& defaultSuffix);

// "A|*.a|B|*.b||" -> "A (*.a);;B (*.b)". The description keeps its text; a description that
// already names its pattern in parentheses is not given it twice.
QString ToQtFilter(const QString& windowsFilter);

}  // namespace filechooser
