// The adjustment results dialog: refusals on opening, the three ways to size the target, the
// size check, the Escape abort of the rectification and the resolution the target keeps.
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "AppTestSupport.h"
#include "CLongLoopFilter.h"
#include "CMainFrame.h"
#include "CQtUserInterface.h"
#include "CTesseloDoc.h"
#include "CTesseloView.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "ExternalTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/CNumEdit.h"
#include "dialogs/CErgebnisseAusgleichDlg.h"

namespace {

// Answers Escape polls through the long-loop guard, as the program does, and records texts.
class CEscapeUserInterface : public CRecordingUserInterface {
public:
    bool EscapePressed() override {
        CLongLoopFilter* filter = CLongLoopFilter::Active();
        return filter && filter->PollEscape();
    }
};

class ErgebnisseAusgleichDlgTest : public AppDocumentTest {
protected:
    void SetUp() override {
        AppDocumentTest::SetUp();
        m_doc->m_image.Create(200, 100, 24, FORMAT_BMP);
        // A square of 20 m seen as a 200 x 100 image stretched in x: no perspective.
        Point("A", 0, 0, 0, 20);
        Point("B", 200, 0, 20, 20);
        Point("C", 200, 100, 20, 0);
        Point("D", 0, 100, 0, 0);
    }

    void Point(const char* name, double x, double y, double X, double Y, int use = 1) {
        m_names.append(QLatin1String(name));
        m_x.push_back(x);
        m_y.push_back(y);
        m_refX.push_back(X);
        m_refY.push_back(Y);
        m_use.push_back(use);
    }

    std::unique_ptr<CErgebnisseAusgleichDlg> MakeDialog() {
        auto dialog = std::make_unique<CErgebnisseAusgleichDlg>();
        dialog->m_names = &m_names;
        dialog->m_imageX = &m_x;
        dialog->m_imageY = &m_y;
        dialog->m_refX = &m_refX;
        dialog->m_refY = &m_refY;
        dialog->m_use = &m_use;
        return dialog;
    }

    template <class T>
    static T* Field(QDialog& dialog, const char* id) {
        T* widget = dialog.findChild<T*>(QLatin1String(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }

    int DocumentCount() const { return int(App()->MainFrame()->MdiArea()->subWindowList().size()); }

    QStringList m_names;
    std::vector<double> m_x, m_y, m_refX, m_refY;
    std::vector<int> m_use;
};

}  // namespace

TEST_F(ErgebnisseAusgleichDlgTest, OpeningRefusesTooFewPointsAndASingularAdjustment) {
    m_use[3] = 0;
    EXPECT_EQ(MakeDialog()->DoModal(), QDialog::Rejected);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Zu wenig Punkte für Entzerrung\n\nMindestens 4 Punkte notwendig");

    // Four points on one line.
    m_use[3] = 1;
    for (size_t k = 0; k < 4; ++k) {
        m_x[k] = 10.0 * double(k);
        m_y[k] = 0.0;
        m_refX[k] = double(k);
        m_refY[k] = 0.0;
    }
    EXPECT_EQ(MakeDialog()->DoModal(), QDialog::Rejected);
    ASSERT_EQ(m_ui.messages.size(), 2u);
    EXPECT_EQ(m_ui.messages[1].rfind("Entzerrung: Ausgleich ist singulär", 0), 0u);
    EXPECT_TRUE(m_dialogsRun.empty());
}

TEST_F(ErgebnisseAusgleichDlgTest, OpeningListsResidualsAndProposesTheSourceWidth) {
    Point("off", 50, 50, 99, 99, 0);
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    auto* list = Field<CListCtrlEx>(*dialog, "1012");
    ASSERT_EQ(list->GetItemCount(), 4);  // the point switched off is not taken
    EXPECT_EQ(list->GetItemTextStr(3, 0), QStringLiteral("D"));
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(list->GetItemTextStr(r, c).trimmed().remove(QLatin1Char('-')),
                      QStringLiteral("0.000"));
    EXPECT_EQ(dialog->m_sourceWidth, 200);
    EXPECT_EQ(dialog->m_targetWidth, 200);
    EXPECT_EQ(dialog->m_targetHeight, 200);
    // p = 20 m / 200 pixels; dpi = 10 × 0.0254 / p.
    EXPECT_NEAR(Field<CNumEdit>(*dialog, "1018")->GetValue(), 10.0, 1e-9);
    EXPECT_NEAR(Field<CNumEdit>(*dialog, "1024")->GetValue(), 2.54, 1e-9);
    EXPECT_TRUE(Field<QPushButton>(*dialog, "1")->isEnabled());
}

TEST_F(ErgebnisseAusgleichDlgTest, SizeFieldsFollowEachOtherAndRepairValuesNotAboveZero) {
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    auto* width = Field<QLineEdit>(*dialog, "1014");
    auto* height = Field<QLineEdit>(*dialog, "1015");
    auto* pixel = Field<CNumEdit>(*dialog, "1018");
    auto* dpi = Field<CNumEdit>(*dialog, "1024");
    auto* scale = Field<CNumEdit>(*dialog, "1020");

    // Fields of another size mode are read-only and their handlers do nothing.
    pixel->setText(QStringLiteral("5"));
    dialog->OnKillFocusPixelSize();
    EXPECT_EQ(width->text(), QStringLiteral("200"));

    Field<QRadioButton>(*dialog, "1022")->click();
    const struct {
        const char* text;
        double pixel;
        const char* width;
    } pixelCases[] = {{"5", 5.0, "400"},
                      {"0", 0.1, "20000"},
                      {"abc", 0.1, "20000"},
                      {"1e-300", 1e-300, "2147483647"}};
    for (const auto& c : pixelCases) {
        SCOPED_TRACE(c.text);
        pixel->setText(QLatin1String(c.text));
        dialog->OnKillFocusPixelSize();
        EXPECT_EQ(pixel->GetValue(), c.pixel);
        EXPECT_EQ(width->text(), QLatin1String(c.width));
        EXPECT_EQ(height->text(), QLatin1String(c.width));
    }

    Field<QRadioButton>(*dialog, "1025")->click();
    dpi->setText(QStringLiteral("0"));
    dialog->OnKillFocusDpi();
    EXPECT_EQ(dpi->GetValue(), 1.0);
    scale->setText(QStringLiteral("-3"));
    dialog->OnKillFocusScale();
    EXPECT_EQ(scale->GetValue(), 100.0);
    // p = 100 × 0.0254 / 1 = 2.54 m per pixel.
    EXPECT_NEAR(pixel->GetValue(), 254.0, 1e-9);
    EXPECT_EQ(width->text(), QStringLiteral("8"));

    Field<QRadioButton>(*dialog, "1021")->click();
    width->setText(QStringLiteral("0"));
    dialog->OnKillFocusWidth();
    EXPECT_EQ(height->text(), QStringLiteral("0"));
    EXPECT_EQ(pixel->GetValue(), 0.0);
    EXPECT_EQ(dpi->GetValue(), 0.0);
    height->setText(QStringLiteral("50"));
    dialog->OnKillFocusHeight();
    EXPECT_EQ(width->text(), QStringLiteral("50"));
    EXPECT_NEAR(pixel->GetValue(), 40.0, 1e-9);
}

TEST_F(ErgebnisseAusgleichDlgTest, ATargetSizeOutOfBoundsIsRefusedAndTheDialogStaysOpen) {
    const char* sizes[] = {"0", "1e-5", "---"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        auto dialog = MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        Field<QRadioButton>(*dialog, "1022")->click();
        // Typed but not yet left: the field keeps what was typed.
        Field<CNumEdit>(*dialog, "1018")->setText(QLatin1String(size));
        const int before = DocumentCount();
        m_ui.messages.clear();
        dialog->OnOK();
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages[0].rfind("Die Größe des Zielbildes ist ungültig", 0), 0u);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(DocumentCount(), before);
        EXPECT_EQ(GetActiveDocument(), m_doc);
    }
}

TEST_F(ErgebnisseAusgleichDlgTest, EscapeDuringTheRectificationAsksAndMayDiscardTheTarget) {
    CEscapeUserInterface escapeUi;
    ui::Install(&escapeUi);
    const struct {
        std::deque<ui::Answer> answers;
        bool kept;
    } cases[] = {{{ui::Answer::Yes, ui::Answer::Yes}, false},
                 {{ui::Answer::Yes, ui::Answer::No}, true},
                 {{ui::Answer::No}, true}};
    for (const auto& c : cases) {
        auto dialog = MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        const int before = DocumentCount();
        escapeUi.messages.clear();
        escapeUi.answers = c.answers;
        // Escape arrives while the rows are computed; the guard records it for the poll.
        QCoreApplication::postEvent(
            dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        dialog->OnOK();
        ProcessEvents();
        ASSERT_GE(escapeUi.messages.size(), 1u);
        EXPECT_EQ(escapeUi.messages[0], "Entzerrung abbrechen ?");
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.kept);
        EXPECT_EQ(DocumentCount(), before + (c.kept ? 1 : 0));
        EXPECT_EQ(GetActiveDocument() == m_doc, !c.kept);
        if (c.kept) GetActiveDocument()->OnCloseDocument();
        ProcessEvents();
        App()->SetActiveDocument(m_doc);
    }
    ui::Install(&m_ui);
}

namespace {

// Answers the rectification's questions as a user who holds Escape down: each question takes
// Escape, the key's repeats and the close box before its answer is clicked, and the key's
// repeats go on arriving while the rows are computed after a "Nein".
class CHeldEscapeUser : public QObject {
public:
    CHeldEscapeUser(QWidget& dialog, std::deque<QMessageBox::StandardButton> answers)
        : m_dialog(dialog), m_answers(std::move(answers)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CHeldEscapeUser() override { QCoreApplication::instance()->removeEventFilter(this); }

    void Repeat(int times) {
        for (int i = 0; i < times; ++i)
            QCoreApplication::postEvent(&m_dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                                 Qt::NoModifier, QString(), true));
    }

    std::vector<std::string> questions;
    bool questionsStayedOpen = true;
    bool repeatedDuringTheRows = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* box = qobject_cast<QMessageBox*>(watched);
            box && event->type() == QEvent::Show && !event->spontaneous())
            QTimer::singleShot(0, box, [this, box] { Answer(*box); });
        return false;
    }

private:
    void Answer(QMessageBox& box) {
        questions.push_back(box.text().toStdString());
        QWidget* focus = box.focusWidget() ? box.focusWidget() : &box;
        QTest::keyClick(focus, Qt::Key_Escape);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus, &repeat);
        EXPECT_FALSE(RequestClose(box));
        questionsStayedOpen = questionsStayedOpen && box.isVisible();
        const QMessageBox::StandardButton answer =
            m_answers.empty() ? QMessageBox::No : m_answers.front();
        if (!m_answers.empty()) m_answers.pop_front();
        box.button(answer)->click();
        // "Nein" to the first question: the rows go on, and so does the key.
        if (answer == QMessageBox::No && questions.size() == 1)
            QTimer::singleShot(0, &m_dialog, [this] {
                repeatedDuringTheRows = CLongLoopFilter::Active() != nullptr;
                Repeat(3);
            });
    }

    QWidget& m_dialog;
    std::deque<QMessageBox::StandardButton> m_answers;
};

// Counts the keys that reach a widget.
class CKeyCounter : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++keys;
        return false;
    }
};

}  // namespace

// Escape held down while the rows are computed, with the program's own question boxes: neither
// Escape, its repeats nor the close box answer a question; a key still down after "Nein" asks
// again at the next row, as a key held down does.
TEST_F(ErgebnisseAusgleichDlgTest, EscapeHeldDownAsksOnceAndOnlyTheButtonsAnswer) {
    CQtUserInterface qtUi;
    ui::Install(&qtUi);
    const char* const cancel = "Entzerrung abbrechen ?";
    const char* const discard = "Teilweise entzerrtes Bild verwerfen?";
    const struct {
        std::deque<QMessageBox::StandardButton> answers;
        std::vector<std::string> questions;
        bool kept;
    } cases[] = {{{QMessageBox::No, QMessageBox::No}, {cancel, cancel}, true},
                 {{QMessageBox::Yes, QMessageBox::No}, {cancel, discard}, true},
                 {{QMessageBox::Yes, QMessageBox::Yes}, {cancel, discard}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answers.size() << " answers, kept " << c.kept);
        auto dialog = MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        // 1 cm pixels: 2000 x 2000, rows enough for the repeats to arrive during the work.
        Field<QRadioButton>(*dialog, "1022")->click();
        Field<CNumEdit>(*dialog, "1018")->setText(QStringLiteral("1"));
        dialog->OnKillFocusPixelSize();
        CKeyCounter reaching;
        dialog->installEventFilter(&reaching);
        CHeldEscapeUser user(*dialog, c.answers);
        const int before = DocumentCount();
        QCoreApplication::postEvent(
            dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        user.Repeat(5);
        dialog->OnOK();
        ProcessEvents();
        EXPECT_EQ(user.questions, c.questions);
        EXPECT_TRUE(user.questionsStayedOpen);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.kept);
        EXPECT_EQ(DocumentCount(), before + (c.kept ? 1 : 0));
        // The work went on after "Nein", and took the repeats that arrived meanwhile.
        EXPECT_EQ(user.repeatedDuringTheRows, c.answers.front() == QMessageBox::No);
        EXPECT_EQ(reaching.keys, 0);
        if (c.kept) {
            m_ui.answers = {ui::Answer::No};
            ui::Install(&m_ui);
            GetActiveDocument()->OnCloseDocument();
            ui::Install(&qtUi);
        }
        ProcessEvents();
        App()->SetActiveDocument(m_doc);
    }
    ui::Install(&m_ui);
}

TEST_F(ErgebnisseAusgleichDlgTest, ScaleAndResolutionTravelWithTheTargetIntoItsFilesAndCrops) {
    auto dialog = MakeDialog();
    ASSERT_TRUE(dialog->OnInitDialog());
    Field<QRadioButton>(*dialog, "1025")->click();
    auto* scale = Field<CNumEdit>(*dialog, "1020");
    scale->setText(QStringLiteral("1000"));
    dialog->OnKillFocusScale();
    // The resolution is typed last and Enter pressed while the field still has the focus.
    auto* dpi = Field<CNumEdit>(*dialog, "1024");
    Show(*dialog);
    dpi->setFocus();
    dpi->setText(QStringLiteral("127"));
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    CTesseloDoc* target = GetActiveDocument();
    ASSERT_NE(target, m_doc);

    // 1 : 1000 at 127 dpi: a pixel is 1000 × 0.0254 / 127 = 0.2 m, so the 20 m square takes
    // 100 pixels, and the image says 127 dpi.
    EXPECT_EQ(target->m_image.GetWidth(), 100u);
    EXPECT_NEAR((target->m_extentRight - target->m_extentLeft) / target->m_image.GetWidth(), 0.2,
                1e-12);
    EXPECT_EQ(target->m_image.GetXDPI(), 127);
    EXPECT_EQ(target->m_image.GetYDPI(), 127);

    // A crop keeps the pixels' size and so the resolution; its saved file carries it.
    target->GetFirstView()->m_tool = 1;
    target->m_cropValid = 1;
    target->m_cropX0 = target->m_cropY0 = 10.0;
    target->m_cropX1 = target->m_cropY1 = 59.0;
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_CROP));
    CTesseloDoc* crop = GetActiveDocument();
    ASSERT_NE(crop, target);
    EXPECT_EQ(crop->m_image.GetXDPI(), 127);
    const QString saved = m_dir.filePath(QStringLiteral("crop.png"));
    ChooseFile(saved);
    ASSERT_TRUE(App()->RouteCommand(cmd::ID_FILE_SAVE_AS));
    CRaster reloaded;
    ASSERT_TRUE(reloaded.Load(QFile::encodeName(saved).constData(), FORMAT_PNG));
    EXPECT_EQ(reloaded.GetWidth(), 50u);
    EXPECT_EQ(reloaded.GetXDPI(), 127);
    EXPECT_EQ(reloaded.GetYDPI(), 127);
}

// The program is busy while the user types a size and clicks "Bild entzerren": press and release
// arrive together, and the rectification still takes the size of the field the press has left.
TEST_F(ErgebnisseAusgleichDlgTest, AClickThatLeavesASizeFieldRectifiesTheSizeTheFieldsShow) {
    // The 20 m square: width = 20 m / p, height = width (aspect 1).
    const struct {
        const char* mode;
        const char* field;
        const char* typed;
        int width;
    } cases[] = {
        {"1021", "1014", "150", 150},  {"1021", "1015", "80", 80},
        {"1025", "1020", "20", 100},    // 1 : 20 at 2.54 dpi: p = 0.2 m
        {"1025", "1024", "5.08", 400},  // 1 : 10 at 5.08 dpi: p = 0.05 m
        {"1022", "1018", "4", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto dialog = MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        Field<QRadioButton>(*dialog, c.mode)->click();
        auto* field = Field<QLineEdit>(*dialog, c.field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(c.typed));
        ASSERT_EQ(field->text(), QLatin1String(c.typed));

        auto* ok = Field<QPushButton>(*dialog, "1");
        QTest::mousePress(ok, Qt::LeftButton);
        QTest::mouseRelease(ok, Qt::LeftButton);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        CTesseloDoc* target = GetActiveDocument();
        ASSERT_NE(target, m_doc);
        EXPECT_EQ(Field<QLineEdit>(*dialog, "1014")->text(), QString::number(c.width));
        EXPECT_EQ(Field<QLineEdit>(*dialog, "1015")->text(), QString::number(c.width));
        EXPECT_EQ(target->m_image.GetWidth(), uint32_t(c.width));
        EXPECT_EQ(target->m_image.GetHeight(), uint32_t(c.width));
        target->OnCloseDocument();
        ProcessEvents();
        App()->SetActiveDocument(m_doc);
    }
}

namespace {

// One thing the user does in the dialog, delivered as the input events it makes.
struct UserStep {
    enum Kind { Click, Type, Key } kind;
    const char* id;             // the control's id
    const char* text = "";      // typed into the field, after selecting what it holds
    Qt::Key key = Qt::Key_Tab;  // pressed in the control
};

void Perform(QDialog& dialog, const UserStep& step) {
    QWidget* control = Control(dialog, step.id);
    if (!control) return;
    switch (step.kind) {
        case UserStep::Click:
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
            break;
        case UserStep::Type:
            if (!control->hasFocus()) QTest::mouseClick(control, Qt::LeftButton);
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(control, QLatin1String(step.text));
            break;
        case UserStep::Key:
            QTest::keyClick(control, step.key);
            break;
    }
}

}  // namespace

// However a size field is left (Tab, a mode, the check box, "Bild entzerren", Enter), its
// handler has run before anything else happens, also when the program is busy and the events
// of several steps are handled together: the target and the fields are what an idle program
// gives.
TEST_F(ErgebnisseAusgleichDlgTest, EveryWayOfLeavingASizeFieldCountsWhatWasTypedEvenWhenBusy) {
    using S = UserStep;
    // The 20 m square, aspect 1, at the proposed 1 : 10 and 2.54 dpi (10 cm pixels).
    const struct {
        const char* what;
        std::vector<UserStep> steps;
        int size;           // width and height of the target
        const char* pixel;  // the pixel-size field, cm to three significant digits
        const char* dpi;    // the dpi field
        int imageDpi;       // the target's resolution, from the scale and its pixel size
        bool interpolate;
    } cases[] = {
        // The height's handler runs last: 80 rows, and the width follows it.
        {"width, Tab, height",
         {{S::Click, "1021"},
          {S::Type, "1014", "150"},
          {S::Key, "1014"},
          {S::Type, "1015", "80"},
          {S::Click, "1"}},
         80,
         "25.00",
         "1",
         1,
         true},
        // The scale counts before its field turns read-only: 20 × 0.0254 / 2.54 dpi = 20 cm.
        {"scale, then the pixel-size mode",
         {{S::Click, "1025"}, {S::Type, "1020", "20"}, {S::Click, "1022"}, {S::Click, "1"}},
         100,
         "20.00",
         "3",
         3,
         true},
        {"pixel size, then the check box",
         {{S::Click, "1022"}, {S::Type, "1018", "4"}, {S::Click, "1028"}, {S::Click, "1"}},
         500,
         "4.000",
         "6",
         6,
         false},
        {"width, then Bild entzerren",
         {{S::Click, "1021"}, {S::Type, "1014", "150"}, {S::Click, "1"}},
         150,
         "13.33",
         "2",
         2,
         true},
        // 10 × 0.0254 / 5.08 dpi = 5 cm.
        {"dpi, then Enter",
         {{S::Click, "1025"}, {S::Type, "1024", "5.08"}, {S::Key, "1024", "", Qt::Key_Return}},
         400,
         "5.000",
         "5",
         5,
         true},
    };
    for (const auto& c : cases) {
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (busy ? ", busy" : ", idle"));
            App()->SetActiveDocument(m_doc);
            auto dialog = MakeDialog();
            ASSERT_TRUE(dialog->OnInitDialog());
            Show(*dialog);
            for (const UserStep& step : c.steps) {
                Perform(*dialog, step);
                if (!busy) ProcessEvents();
            }
            // Enter clicks the default button a moment later.
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->result() == QDialog::Accepted; }));
            CTesseloDoc* target = GetActiveDocument();
            ASSERT_NE(target, m_doc);
            EXPECT_EQ(target->m_image.GetWidth(), uint32_t(c.size));
            EXPECT_EQ(target->m_image.GetHeight(), uint32_t(c.size));
            EXPECT_EQ(target->m_image.GetXDPI(), c.imageDpi);
            EXPECT_EQ(Field<QLineEdit>(*dialog, "1014")->text(), QString::number(c.size));
            EXPECT_EQ(Field<QLineEdit>(*dialog, "1015")->text(), QString::number(c.size));
            EXPECT_EQ(Field<CNumEdit>(*dialog, "1018")->text(), QLatin1String(c.pixel));
            EXPECT_EQ(Field<CNumEdit>(*dialog, "1024")->text(), QLatin1String(c.dpi));
            EXPECT_EQ(dialog->m_interpolate != 0, c.interpolate);
            target->OnCloseDocument();
            ProcessEvents();
        }
    }
}

// The resolution of a saved file as Pillow reads it: "x y" rounded to whole dpi, or empty.
static QString PillowDpi(const QString& path) {
    const std::string python = external::PillowPython();
    if (python.empty()) return QString();
    const std::string script =
        "import sys; from PIL import Image; "
        "d = Image.open(sys.argv[1]).info.get('dpi'); "
        "print('%d %d' % (round(d[0]), round(d[1])) if d else '')";
    return QString::fromStdString(
               external::Output(python + " -c " + external::Quote(script) + " " +
                                external::Quote(QFile::encodeName(path).toStdString())))
        .trimmed();
}

TEST_F(ErgebnisseAusgleichDlgTest, TheTargetCarriesTheResolutionOfItsScaleWhicheverWayItWasSized) {
    if (external::PillowPython().empty()) GTEST_SKIP() << "Pillow is not installed";
    // The 20 m square at the default scale 1:10 or at a typed one; dpi = s × 0.0254 / p as the
    // dialog shows it, with no decimals.
    const struct {
        const char* what;
        const char* mode;
        // Typed in this order, each field left as the user leaves it.
        std::vector<std::pair<const char*, void (CErgebnisseAusgleichDlg::*)()>> fields;
        std::vector<QString> texts;
        int width, dpi;
    } cases[] = {
        {"pixel size 2 cm at 1:10",
         "1022",
         {{"1018", &CErgebnisseAusgleichDlg::OnKillFocusPixelSize}},
         {"2"},
         1000,
         13},
        {"1:200 at 127 dpi",
         "1025",
         {{"1020", &CErgebnisseAusgleichDlg::OnKillFocusScale},
          {"1024", &CErgebnisseAusgleichDlg::OnKillFocusDpi}},
         {"200", "127"},
         500,
         127},
        {"400 pixels wide at 1:10",
         "1021",
         {{"1014", &CErgebnisseAusgleichDlg::OnKillFocusWidth}},
         {"400"},
         400,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App()->SetActiveDocument(m_doc);
        auto dialog = MakeDialog();
        ASSERT_TRUE(dialog->OnInitDialog());
        Field<QRadioButton>(*dialog, c.mode)->click();
        for (size_t k = 0; k < c.fields.size(); ++k) {
            Field<QLineEdit>(*dialog, c.fields[k].first)->setText(c.texts[k]);
            ((*dialog).*c.fields[k].second)();
        }
        EXPECT_EQ(Field<CNumEdit>(*dialog, "1024")->text(), QString::number(c.dpi));
        dialog->OnOK();
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        CTesseloDoc* target = GetActiveDocument();
        ASSERT_NE(target, m_doc);
        EXPECT_EQ(target->m_image.GetWidth(), uint32_t(c.width));
        EXPECT_EQ(target->m_image.GetXDPI(), c.dpi);
        EXPECT_EQ(target->m_image.GetYDPI(), c.dpi);
        // Turned over, the pixels keep their size; every format that stores a resolution
        // writes it.
        ASSERT_TRUE(App()->RouteCommand(cmd::ID_MIRROR_HORIZONTAL));
        ASSERT_TRUE(App()->RouteCommand(cmd::ID_MIRROR_VERTICAL));
        for (const char* name : {"target.tif", "target.jpg", "target.png"}) {
            const QString path = m_dir.filePath(QLatin1String(name));
            ChooseFile(path);
            ASSERT_TRUE(App()->RouteCommand(cmd::ID_FILE_SAVE_AS));
            EXPECT_EQ(PillowDpi(path), QStringLiteral("%1 %1").arg(c.dpi)) << name;
        }
        target->OnCloseDocument();
        ProcessEvents();
    }
}
