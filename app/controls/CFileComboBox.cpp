/*
 * Keeps an editable combo box in step with two parallel lists: m_paths holds each file entry's
 * name (a file of the folder) or full path (a foreign file), and m_foreign marks which. Each
 * item's data is its index into both lists, or kBrowseData for the browse entry. Fill rebuilds the
 * folder's entries through ListFiles and AddString. SelectPath finds or adds the entry for a path,
 * GetPath maps the selection or the edit text back to a path, and OnSelChange opens a file dialog
 * for the browse entry and passes its result to SelectPath. The path helpers split on "/" only.
 */
#include "CFileComboBox.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>

#include "CPostedEvents.h"
#include "CommandIds.h"
#include "QtStringLookup.h"
#include "dialogs/CMyFileDialog.h"

namespace {

// Item data of the browse entry; every file entry's data is an index into m_paths, so it cannot
// clash with this value.
constexpr int kBrowseData = -1;

// Folder and name joined by one "/". No folder is the root of the file system.
QString Join(const QString& folder, const QString& name) {
    // A folder ending in "/" takes the name directly: Join("/", "a") and Join("", "a") both give
    // "/a", and Join("/d", "a") gives "/d/a".
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

}  // namespace

CFileComboBox::CFileComboBox(QWidget* parent)
    : QComboBox(parent),
      m_filter(QStringLiteral("All Files (*.*)|*.*||")),
      m_extension(QStringLiteral("*")) {
    setEditable(true);
    // NoInsert keeps typed text out of the list, so items come only from AddString and every item
    // carries its data.
    setInsertPolicy(QComboBox::NoInsert);
    // activated fires only on the user's choice, not on setCurrentIndex, so a selection made in
    // code posts no message.
    connect(this, &QComboBox::activated, this, [this](int) { OnSelChange(); });
}

int CFileComboBox::AddString(const QString& text, int data) {
    int at = 0;
    while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    insertItem(at, text, data);
    return at;
}

void CFileComboBox::ClearSelection() {
    setCurrentIndex(-1);
    if (lineEdit()) lineEdit()->clear();
}

int CFileComboBox::FindStringExact(const QString& text) const {
    // Case matters: names that differ in case only are two files.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text) return i;
    return -1;
}

int CFileComboBox::GetCurSel() const {
    const int index = currentIndex();
    if (index < 0) return -1;
    // Text typed over the entry means the entry is no longer what the user chose.
    if (isEditable() && itemText(index) != currentText()) return -1;
    return index;
}

void CFileComboBox::Fill(QString folder, const QString& extension, QString fileToSelect) {
    // A lone "/" stays, so the root keeps a folder; "/d/" becomes "/d", which SelectPath compares
    // with and without a trailing "/".
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Read before the list is rebuilt, while the current entry still exists.
    if (fileToSelect.isEmpty()) fileToSelect = GetPath(false, false);
    m_extension = extension;
    m_folder = folder;

    // Drop the entries of the previous folder; foreign files stay, renumbered.
    std::vector<int> newIndex(m_paths.size(), -1);
    QStringList paths;
    std::vector<int> foreign;
    for (int i = 0; i < int(m_paths.size()); ++i) {
        if (!m_foreign[i]) continue;
        newIndex[i] = int(paths.size());
        paths.append(m_paths[i]);
        foreign.push_back(1);
    }
    // Walked backwards so that removing an item does not shift the items still to visit; kept
    // items get their data renumbered through newIndex.
    for (int i = count() - 1; i >= 0; --i) {
        const int data = itemData(i).toInt();
        if (data == kBrowseData) continue;
        if (data < 0 || data >= int(newIndex.size()) || newIndex[data] < 0)
            removeItem(i);
        else
            setItemData(i, newIndex[data]);
    }
    m_paths = paths;
    m_foreign = foreign;

    QStringList names;
    // Join with an empty name gives the folder with a trailing "/". The names arrive unsorted, and
    // AddString places each one.
    ListFiles(Join(m_folder, QString()), QStringLiteral("*.") + m_extension, names);
    for (const QString& name : names) {
        m_paths.append(name);
        m_foreign.push_back(0);
        AddString(name, int(m_paths.size()) - 1);
    }
    const QString browse = LoadQString(10079);
    // Added only when missing, so repeated Fill calls keep a single browse entry.
    if (FindStringExact(browse) < 0) AddString(browse, kBrowseData);
    SelectPath(fileToSelect);
}

QString CFileComboBox::GetPath(bool withFolder, bool ignoreSelection) {
    int index = ignoreSelection ? -1 : GetCurSel();
    if (index < 0) {
        const QString text = currentText();
        // An edit text equal to an entry selects that entry, so typing a listed name counts as
        // choosing it.
        index = FindStringExact(text);
        if (index < 0) {
            // Text matching no entry: without the folder it is returned as typed; with the folder,
            // m_folder "/d" and text "x.verz" give "/d/x.verz".
            if (!withFolder) return text;
            // A name, or any path not from the root, lies in the folder, never in the
            // process's current directory.
            return QDir::isAbsolutePath(text) ? text : Join(m_folder, text);
        }
        setCurrentIndex(index);
    }
    const int data = itemData(index).toInt();
    // The browse entry's -1 ends here with an empty string.
    if (data < 0 || data >= int(m_paths.size())) return QString();
    const QString& path = m_paths[data];
    // A foreign entry already holds a full path and is returned as stored, whatever withFolder
    // says.
    if (!m_foreign[data] && withFolder) return Join(m_folder, path);
    return path;
}

int CFileComboBox::SelectPath(const QString& path) {
    if (path.isEmpty()) {
        ClearSelection();
        return 0;
    }
    QString folderPart, name;
    SplitPathFolderName(path, folderPart, name);
    if (name.isEmpty()) {
        ClearSelection();
        return 0;
    }
    // A bare name is a file of the folder.
    const bool foreign = !folderPart.isEmpty() && folderPart != m_folder &&
                         folderPart != m_folder + QLatin1Char('/');
    int index;
    if (foreign) {
        // Appended without a lookup, so choosing the same foreign path twice gives two entries.
        m_paths.append(path);
        m_foreign.push_back(1);
        index = AddString(path, int(m_paths.size()) - 1);
    } else {
        // A folder file is found by its bare name; one not yet listed is added even if it is not
        // on disk.
        index = FindStringExact(name);
        if (index < 0) {
            m_paths.append(name);
            m_foreign.push_back(0);
            index = AddString(name, int(m_paths.size()) - 1);
        }
    }
    setCurrentIndex(index);
    return 1;
}

void CFileComboBox::OnSelChange() {
    const int index = currentIndex();
    if (index < 0) return;
    // Only the browse entry opens the dialog; any other entry goes straight to the message below.
    if (itemData(index).toInt() == kBrowseData) {
        CMyFileDialog dialog(true, m_extension, QString(), CMyFileDialog::kHideReadOnly, m_filter);
        QString folder = m_folder;
        if (!folder.isEmpty()) dialog.SetInitialDir(folder);
        QString title = LoadQString(10080);
        dialog.SetTitle(title);
        // A cancelled dialog clears the selection, so the browse entry does not stay selected.
        if (dialog.DoModal() == QDialog::Accepted)
            SelectPath(dialog.GetPathName());
        else
            ClearSelection();
    }
    // Goes to window() on every activation, a cancelled browse included; the id is objectName()
    // read as a number, 0 when it is not one.
    if (parentWidget()) PostMessageTo(window(), msg::WM_APP_FILE_SELECTED, objectName().toInt(), 0);
}

int ListFiles(const QString& folder, const QString& namePattern, QStringList& names) {
    // Dirs, Hidden and System widen the listing to matching directories and hidden or system
    // entries; NoSort is enough because AddString sorts.
    const QDir dir(folder);
    // Any letter case: "*.verz" lists "KAMERA.VERZ" too, a calibration file all the same.
    names.append(
        dir.entryList({namePattern},
                      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::NoSort));
    // The count includes any names the list held before the call.
    return int(names.size());
}

void SplitPathComponents(const QString& path, QString& drive, QString& directory, QString& name,
                         QString& extension) {
    drive.clear();
    // With no "/" the index is -1, so directory is empty and the whole path is the file part.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    directory = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    // The dot is searched for in the file part only: "/a/b.c/d" has no extension, and ".x" gives
    // an empty name with extension ".x".
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    name = dot < 0 ? file : file.left(dot);
    extension = dot < 0 ? QString() : file.mid(dot);
}

void SplitPathFolderName(const QString& path, QString& folder, QString& name) {
    QString drive, directory, baseName, extension;
    SplitPathComponents(path, drive, directory, baseName, extension);
    folder = drive + directory;
    name = baseName + extension;
}
