#include "FileChooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>
#include <optional>
#include <utility>

#include "ModalRunner.h"

namespace filechooser {
namespace {

Chooser g_chooser;

QString Tr(const char* text) { return QCoreApplication::translate("FileChooser", text); }

bool HoldsWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The one plain extension of a type ("TIFF (*.tif)" -> "tif"); empty for a type of many or of
// any extension ("All Files (*.*)", "Bilder (*.jpg *.png)", "Alle (*)").
QString OwnSuffixOfFilter(const QString& filter) {
    // The patterns stand in the last parentheses: "TIFF (*.tif)".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QStringList patterns =
        open >= 0 && close > open
            ? filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
            : QStringList();
    if (patterns.size() != 1 || !patterns[0].startsWith(QLatin1String("*."))) return QString();
    const QString suffix = patterns[0].mid(2);
    const bool plain = !HoldsWildcard(suffix) && !suffix.contains(QLatin1Char('['));
    return plain ? suffix : QString();
}

// The file dialog of every request. As a folder chooser it answers with the folder it shows:
// an entry merely selected in the list (a sub-folder not opened, a file) is neither the answer
// nor a reason to refuse one; only a folder the user opens becomes the folder shown.
class ChooserDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // No file name to type, no file type to choose; the two buttons stand side by side under
    // the list. The toolkit's own accept button greys out while a file is selected and answers
    // with the selection, so a button of our own with the same text takes its place.
    void ChooseShownFolder() {
        m_choosesShownFolder = true;
        for (const char* name : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"})
            if (QWidget* field = findChild<QWidget*>(QLatin1String(name))) field->hide();
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons) return;
        buttons->setOrientation(Qt::Horizontal);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        if (!open) return;
        QPushButton* choose = buttons->addButton(open->text(), QDialogButtonBox::AcceptRole);
        choose->setIcon(open->icon());
        choose->setObjectName(QStringLiteral("chooseButton"));
        choose->setDefault(true);
        open->hide();  // after the box laid out its buttons anew, which shows them all
    }

    // The answer: the chosen folder in folder mode, else the selected file.
    QString Chosen() const {
        if (m_choosesShownFolder) return m_shownFolder;
        const QStringList chosen = selectedFiles();
        return chosen.isEmpty() ? QString() : chosen.first();
    }

    // The dialog's own extension, for a typed name while a type without one of its own is
    // chosen; any other type gives its own on accept.
    void SetDefaultSuffix(const QString& suffix) {
        m_defaultSuffix = suffix;
        setDefaultSuffix(suffix);
    }

    // The name field as on the desktop: what is typed stays as typed when a type of any
    // extension is chosen, and a name holding "*" or "?" is a pattern that filters the list,
    // never a file to open or to save.
    void TakeNamesAsTyped() {
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!m_name || !types) return;
        // The toolkit puts the chosen type's first pattern in place of a typed extension, so
        // that "bild.png" becomes "bild.*" under "All Files (*.*)". The name is taken as the
        // user's hand reaches for the list of types, and given back after such a type.
        types->installEventFilter(this);
        types->view()->installEventFilter(this);
        types->view()->viewport()->installEventFilter(this);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            if (m_nameBeforeType && OwnSuffixOfFilter(filter).isEmpty())
                m_name->setText(*m_nameBeforeType);
            m_nameBeforeType.reset();
        });
        // The toolkit greys the accept button out for some patterns; here it filters.
        if (QPushButton* button = AcceptButton()) {
            m_accept = button;
            button->installEventFilter(this);
        }
    }

    // A pattern in the name field (the initial name included) filters the list.
    void FilterByTypedPattern() {
        if (m_name && HoldsWildcard(m_name->text())) FilterBy(m_name->text());
    }

    void accept() override {
        if (m_choosesShownFolder) {
            m_shownFolder = directory().absolutePath();
            QDialog::accept();
            return;
        }
        if (m_name && HoldsWildcard(m_name->text())) {
            FilterBy(m_name->text());
            return;
        }
        setDefaultSuffix(SuffixOfFilter(selectedNameFilter(), m_defaultSuffix));
        QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_accept) {
            if (event->type() == QEvent::EnabledChange && !m_accept->isEnabled() &&
                HoldsWildcard(m_name->text()))
                m_accept->setEnabled(true);
            return QFileDialog::eventFilter(watched, event);
        }
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::Wheel:
            case QEvent::MouseButtonRelease:
                m_nameBeforeType = m_name->text();
                break;
            default:
                break;
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QPushButton* AcceptButton() const {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons) return nullptr;
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return qobject_cast<QPushButton*>(button);
        return nullptr;
    }

    // "*.png", "*.jpg;*.png" or "fotos/*.png": the list shows the folder named, if any, with
    // the entries that match. A pattern in the folder's part names no folder to show.
    void FilterBy(const QString& typed) {
        const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash >= 0 ? typed.left(slash + 1) : QString();
        const QString patterns = typed.mid(slash + 1);
        if (HoldsWildcard(folder)) return;
        if (!folder.isEmpty()) {
            const QString path = QDir(directory()).absoluteFilePath(folder);
            if (!QFileInfo(path).isDir()) return;
            setDirectory(path);
            m_name->setText(patterns);
        }
        if (auto* model = findChild<QFileSystemModel*>()) {
            model->setNameFilters(patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        }
        m_name->selectAll();
    }

    bool m_choosesShownFolder = false;
    QString m_shownFolder;
    QString m_defaultSuffix;
    QLineEdit* m_name = nullptr;
    QPushButton* m_accept = nullptr;
    std::optional<QString> m_nameBeforeType;
};

// Alt and a label's marked letter reach the field beside the label.
void LeadLabelsToTheirFields(QFileDialog& dialog) {
    const std::pair<const char*, const char*> buddies[] = {{"lookInLabel", "lookInCombo"},
                                                           {"fileNameLabel", "fileNameEdit"},
                                                           {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto& [label, field] : buddies)
        if (auto* text = dialog.findChild<QLabel*>(QLatin1String(label)))
            text->setBuddy(dialog.findChild<QWidget*>(QLatin1String(field)));
}

bool RunQFileDialog(const Request& request, QString* path) {
    ChooserDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    // The detail columns (size, type, date) show whole; the name takes the rest of the width.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    switch (request.mode) {
        case Mode::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
        case Mode::Folder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            break;
    }
    // The labels speak the interface language, not the toolkit's.
    dialog.setLabelText(QFileDialog::LookIn, Tr(QT_TRANSLATE_NOOP("FileChooser", "Suchen &in:")));
    dialog.setLabelText(QFileDialog::FileName, Tr(QT_TRANSLATE_NOOP("FileChooser", "Datei&name:")));
    dialog.setLabelText(QFileDialog::FileType, Tr(QT_TRANSLATE_NOOP("FileChooser", "Datei&typ:")));
    LeadLabelsToTheirFields(dialog);
    dialog.setLabelText(QFileDialog::Reject, Tr(QT_TRANSLATE_NOOP("FileChooser", "Abbrechen")));
    dialog.setLabelText(QFileDialog::Accept,
                        request.mode == Mode::Save
                            ? Tr(QT_TRANSLATE_NOOP("FileChooser", "&Speichern"))
                            : Tr(QT_TRANSLATE_NOOP("FileChooser", "Ö&ffnen")));
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    if (request.mode == Mode::Folder && !request.fileName.isEmpty())
        dialog.setNameFilter(request.fileName);
    else if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    dialog.SetDefaultSuffix(request.defaultSuffix);
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (request.title.isEmpty())
        dialog.setWindowTitle(request.mode == Mode::Save
                                  ? Tr(QT_TRANSLATE_NOOP("FileChooser", "Speichern unter"))
                                  : Tr(QT_TRANSLATE_NOOP("FileChooser", "Öffnen")));
    if (request.mode == Mode::Folder) {
        dialog.ChooseShownFolder();
    } else {
        dialog.TakeNamesAsTyped();
        dialog.FilterByTypedPattern();
    }
    if (modal::Exec(dialog) != QDialog::Accepted) return false;
    *path = dialog.Chosen();
    return true;
}

}  // namespace

bool Run(const Request& request, QString* path) {
    QString result;
    const bool ok = g_chooser ? g_chooser(request, &result) : RunQFileDialog(request, &result);
    if (ok && path) *path = result;
    return ok;
}

void SetChooser(Chooser chooser) { g_chooser = std::move(chooser); }

QString SuffixOfFilter(const QString& filter, const QString& defaultSuffix) {
    if (defaultSuffix.isEmpty()) return defaultSuffix;
    const QString own = OwnSuffixOfFilter(filter);
    return own.isEmpty() ? defaultSuffix : own;
}

QString ToQtFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "Name (*.a) | *.a" carries blanks around the bars.
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (description.isEmpty() && pattern.isEmpty()) break;
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(')) && description.contains(pattern))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace filechooser
