/*
 * Shows the document's measured points in a table and as a text protocol, in a 2D or a 3D display
 * system, and lets the user delete, reorder or clear them, copy the protocol and export the points
 * to a file. MeasuredPoints turns each point's pixel position into target and 3D plane coordinates
 * through the document. FillList rebuilds the columns, the rows and the protocol from scratch, so
 * every change to the document's point list is followed by it. UpdateData moves the 2D/3D choice
 * and the protocol text between the controls and the members in both directions. m_doc must be set
 * before OnInitDialog, which returns false without it.
 */
#include "CKoordinatenDlg.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CMyFileDialog.h"
#include "CPunktbezeichnungDlg.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "DocumentPaths.h"
#include "QtStringLookup.h"
#include "TextFile.h"
#include "UserInterface.h"
#include "controls/CListCtrlEx.h"

namespace {

// Item role that keeps a row's point index.
constexpr int kPointRole = Qt::UserRole + 1;

// A fixed-pitch font so that the protocol's columns line up in the edit.
QFont ProtocolFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8.5);
    return font;
}

}  // namespace

CKoordinatenDlg::CKoordinatenDlg(QWidget* parent)
    : CModalDialog(parent),
      m_delete(new QPushButton(QStringLiteral("X"), this)),
      m_down(new QPushButton(QStringLiteral("\\/"), this)),
      m_up(new QPushButton(QStringLiteral("/\\"), this)),
      m_protocolEdit(new QPlainTextEdit(this)),
      m_radio2D(new QRadioButton(QStringLiteral("2D"), this)),
      m_radio3D(new QRadioButton(QStringLiteral("3D"), this)),
      m_list(new CListCtrlEx(this)) {
    setObjectName(QStringLiteral("158"));
    setWindowTitle(tr("Koordinaten"));
    m_delete->setObjectName(QStringLiteral("1027"));
    m_down->setObjectName(QStringLiteral("1046"));
    m_up->setObjectName(QStringLiteral("1045"));
    m_protocolEdit->setObjectName(QStringLiteral("1053"));
    m_protocolEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_protocolEdit->setTabChangesFocus(true);
    m_protocolEdit->setMinimumSize(420, 160);
    m_radio2D->setObjectName(QStringLiteral("1024"));
    m_radio3D->setObjectName(QStringLiteral("1025"));
    m_list->setObjectName(QStringLiteral("1044"));
    m_list->setMinimumSize(420, 180);
    auto* close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(QStringLiteral("2"));
    auto* deleteAll = new QPushButton(tr("Alle löschen"), this);
    deleteAll->setObjectName(QStringLiteral("1048"));
    auto* exportButton = new QPushButton(tr("Export..."), this);
    exportButton->setObjectName(QStringLiteral("1049"));
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("1047"));
    for (QPushButton* b : {m_delete, m_down, m_up}) b->setFixedWidth(32);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_delete);
    listButtons->addWidget(m_up);
    listButtons->addWidget(m_down);
    listButtons->addStretch(1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr("Koordinaten"), this));
    choice->addStretch(1);
    choice->addWidget(m_radio2D);
    choice->addWidget(m_radio3D);
    auto* grid = new QGridLayout;
    grid->addLayout(choice, 0, 0);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(listButtons, 1, 1);
    grid->addWidget(new QLabel(tr("Protokoll"), this), 2, 0);
    grid->addWidget(m_protocolEdit, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(deleteAll);
    buttons->addWidget(exportButton);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The tab order follows the layout: choice, table, list buttons, protocol, then the bottom
    // row.
    SetTabChain({m_radio2D, m_radio3D, m_list, m_delete, m_up, m_down, m_protocolEdit, deleteAll,
                 exportButton, copy, close});

    // Switching between 2D and 3D rebuilds the table and the protocol in the newly chosen system.
    connect(m_radio2D, &QRadioButton::clicked, this, [this] { FillList(); });
    connect(m_radio3D, &QRadioButton::clicked, this, [this] { FillList(); });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_up, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(deleteAll, &QPushButton::clicked, this, [this] { OnDeleteAll(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Both the target coordinates (a, b) and the 3D plane coordinates (e, n, h) are computed for every
// point, so one list serves either display system and the export.
std::vector<CMeasuredPoint> CKoordinatenDlg::MeasuredPoints(const CTesseloDoc& doc) {
    std::vector<CMeasuredPoint> points;
    const CMeasurePointList& list = doc.m_measurePoints;
    for (int i = 0; i < list.Size(); ++i) {
        CMeasuredPoint p;
        p.name = list.names[i];
        const double x = list.x[size_t(i)], y = list.y[size_t(i)];
        doc.PixelToTarget(x, y, p.a, p.b);
        doc.PixelToPlane3D(x, y, p.e, p.n, p.h);
        points.push_back(p);
    }
    return points;
}

QString CKoordinatenDlg::DefaultExportName(const QString& title) {
    QString name = title;
    // The target prefix of the interface language ("ZIEL  -  " in German), as the title has it.
    const QString prefix = LoadQString(10067).section(QStringLiteral("%s"), 0, 0);
    // The prefix is cut only when the title is longer than it, so a title equal to the prefix is
    // kept whole.
    if (name.startsWith(prefix) && name.size() > prefix.size()) name = name.mid(prefix.size());
    name = GetPathTitle(name);
    // With an empty name the suggestion is the pattern "*.dat" instead of a file name.
    return name.isEmpty() ? QStringLiteral("*.dat") : name + QStringLiteral(".dat");
}

bool CKoordinatenDlg::IsPolygon() const {
    const CTesseloView* view = m_doc ? m_doc->GetFirstView() : nullptr;
    return view && view->m_tool == 4;
}

void CKoordinatenDlg::InvalidateView() const {
    if (CTesseloView* view = m_doc ? m_doc->GetFirstView() : nullptr) view->viewport()->update();
}

void CKoordinatenDlg::UpdateData(bool fromControls) {
    if (fromControls) {
        m_choice3D = m_radio3D->isChecked() ? 1 : 0;
        m_protocol = m_protocolEdit->toPlainText();
        // The edit shows lines; the protocol keeps its CR LF line ends.
        m_protocol.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_protocol.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    } else {
        (m_choice3D ? m_radio3D : m_radio2D)->setChecked(true);
        m_protocolEdit->setPlainText(m_protocol);
    }
}

bool CKoordinatenDlg::OnInitDialog() {
    if (!m_doc) return false;
    m_protocolEdit->setFont(ProtocolFont());
    // 3D stays disabled for a 2D document, and the first choice follows the document.
    m_radio3D->setEnabled(m_doc->m_is3D != 0);
    m_choice3D = m_doc->m_is3D ? 1 : 0;
    UpdateData(false);
    FillList();
    UpdateButtons();
    return true;
}

void CKoordinatenDlg::FillList() {
    // Reading the controls first picks up the radio button the user just clicked; the protocol
    // read with it is cleared and rebuilt below.
    UpdateData(true);
    const bool polygon = IsPolygon();
    m_list->DeleteAllItems();
    m_list->DeleteAllColumns();
    m_protocol.clear();
    // The display system comes from the document's coordinate system together with the 2D/3D
    // choice, and it sets both the column titles and the values.
    const int system = CMeasureProtocol::DisplaySystem(m_doc->m_koosys, m_choice3D);
    m_list->InsertColumnPercent(LoadQString(10027), 0, 13, CListCtrlEx::FormatLeft);
    const QStringList titles = CMeasureProtocol::ColumnTitles(system);
    // The name column takes 13% of the width and each of the three value columns 25%.
    for (int c = 0; c < 3; ++c)
        m_list->InsertColumnPercent(titles[c], c + 1, 25, CListCtrlEx::FormatRight);

    const std::vector<CMeasuredPoint> points = MeasuredPoints(*m_doc);
    for (size_t i = 0; i < points.size(); ++i) {
        const int row = m_list->SetItemTextEx(points[i].name, int(i));
        // Each row keeps its point's index, which delete and move read back instead of the row
        // number.
        m_list->item(row, 0)->setData(kPointRole, int(i));
        const QStringList values = CMeasureProtocol::Values(points[i], system, m_doc->m_decimals);
        // Only as many value columns are filled as Values returns.
        for (int c = 0; c < values.size(); ++c) m_list->SetItemTextEx(values[c], row, c + 1);
    }
    m_protocol = CMeasureProtocol::Protocol(points, system, polygon, m_doc->m_decimals);
    // Writes the new protocol and the choice back into the controls.
    UpdateData(false);
}

void CKoordinatenDlg::UpdateButtons() {
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) rows << index.row();
    // Delete and move act on the first selected row, so they are enabled only when exactly one row
    // is selected.
    const bool one = rows.size() == 1;
    m_delete->setEnabled(one);
    m_up->setEnabled(one);
    m_down->setEnabled(one);
}

void CKoordinatenDlg::OnDelete() {
    const int row = m_list->GetFirstSelected();
    if (row < 0) return;
    // The point is removed from the document through the index stored in the row.
    m_doc->m_measurePoints.RemoveAt(m_list->item(row, 0)->data(kPointRole).toInt());
    FillList();
    InvalidateView();
    // When the last point is gone, numbering of new points starts again at 1.
    if (m_doc->m_measurePoints.Size() == 0) m_doc->m_nextPointNumber = 1;
    // Selects the same row again, or the new last row when the deleted one was last.
    m_list->SelectItem(std::min(row, m_list->GetItemCount() - 1), true);
    UpdateButtons();
}

void CKoordinatenDlg::MovePoint(int row, int to) {
    CMeasurePointList& list = m_doc->m_measurePoints;
    const int k = m_list->item(row, 0)->data(kPointRole).toInt();
    // Example: the point at index 2 moved up has target 1; it is removed and inserted at 1, so it
    // changes places with its predecessor. An index or target outside the list leaves everything
    // unchanged.
    const int target = k + to;
    if (k < 0 || k >= list.Size() || target < 0 || target >= list.Size()) return;
    const QString name = list.names[k];
    const double x = list.x[size_t(k)], y = list.y[size_t(k)];
    list.RemoveAt(k);
    list.names.insert(target, name);
    list.x.insert(list.x.begin() + target, x);
    list.y.insert(list.y.begin() + target, y);
    FillList();
    // The new selection is row + to, since the rebuilt table lists the points in their new order.
    m_list->SelectItem(row + to, true);
    m_list->setFocus();
    if (IsPolygon()) InvalidateView();
    UpdateButtons();
}

void CKoordinatenDlg::OnMoveUp() {
    const int row = m_list->GetFirstSelected();
    // The first row cannot move up.
    if (row > 0) MovePoint(row, -1);
}

void CKoordinatenDlg::OnMoveDown() {
    const int row = m_list->GetFirstSelected();
    // The last row cannot move down.
    if (row >= 0 && row < m_list->GetItemCount() - 1) MovePoint(row, +1);
}

void CKoordinatenDlg::OnDeleteAll() {
    m_doc->m_measurePoints.Clear();
    InvalidateView();
    FillList();
    // Numbering of new points restarts at 1, as after deleting the last single point.
    m_doc->m_nextPointNumber = 1;
    UpdateButtons();
}

void CKoordinatenDlg::OnCopy() {
    // Reads the edit first, so text the user typed into the protocol is copied, with CR LF line
    // ends.
    UpdateData(true);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_protocol);
}

void CKoordinatenDlg::OnExport() {
    if (m_doc->m_measurePoints.Size() == 0) {
        // With no points the user gets a message and no file dialog opens.
        ui::MessageId(10022);
        return;
    }
    // Replacing an existing file is asked first, as in the other save dialogs.
    CMyFileDialog fileDialog(false, QString(), DefaultExportName(m_doc->GetTitle()),
                             CMyFileDialog::kHideReadOnly | CMyFileDialog::kOverwritePrompt,
                             QStringLiteral("All Files (*.*)|*.*|Txt-Files (*.txt)|*.txt|"
                                            "Dat-Files (*.dat)|*.dat||"),
                             this);
    // Cancelling the file dialog ends the export with nothing written.
    if (fileDialog.DoModal() != QDialog::Accepted) return;
    const QString path = fileDialog.GetPathName();

    CPunktbezeichnungDlg headerDialog(this);
    headerDialog.SetFreeText(true);
    headerDialog.m_caption = LoadQString(10023);
    headerDialog.m_name = GetPathTitle(path);
    // Cancelling the header dialog does not stop the export; the file is then written with an
    // empty header.
    const QString header =
        headerDialog.DoModal() == QDialog::Accepted ? headerDialog.m_name : QString();

    QString error;
    // The file is written in the document's coordinate system; the dialog's 2D/3D choice is not
    // passed.
    if (CMeasureProtocol::WriteExportFile(path, header, MeasuredPoints(*m_doc), m_doc->m_koosys,
                                          m_doc->m_decimals, &error)) {
        ui::Message(FillPlaceholders(LoadQString(10024), {path}).toStdString());
    } else {
        // The failure is reported with the path and the error text that WriteExportFile filled in.
        ReportWriteFailure(path, error);
    }
}
