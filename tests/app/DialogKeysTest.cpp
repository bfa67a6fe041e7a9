// The keys of every dialog as on the desktop: Enter and Space on a button do what a click on it
// does, Enter in a field or on a check box presses the default button the dialog names (or ends
// a dialog that names none as its OK command would), Escape cancels, and while the cancel
// button is disabled neither Escape nor a close request ends the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <ostream>
#include <string_view>

#include "CMainFrame.h"
#include "CModalDialog.h"
#include "CProfile.h"
#include "CTesseloView.h"
#include "DialogTestSupport.h"
#include "dialogs/CBitmapAcadDlg.h"
#include "dialogs/CInfoDlg.h"
#include "dialogs/CPunktAuswaehlenDlg.h"
#include "dialogs/CPunktbezeichnungDlg.h"
#include "dialogs/CSpracheDlg.h"

namespace {

// What a dialog run left: the dialog itself, the dialogs, file choosers and messages it
// opened, and what the case shows of the document.
struct Outcome {
    bool open = false;
    int result = -1;  // when it ended
    std::string runs;
    int choosers = 0;
    std::string messages;
    std::string state;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << (o.open ? "open" : "ended " + std::to_string(o.result)) << ", runs [" << o.runs << "], "
         << o.choosers << " choosers, messages [" << o.messages << "], state [" << o.state << "]";
}

using Act = std::function<void(QDialog&)>;

Act Click(const char* id) {
    return [id](QDialog& dialog) {
        if (auto* button = Control<QPushButton>(dialog, id))
            QTest::mouseClick(button, Qt::LeftButton);
    };
}

// The key pressed in the control, which has the focus as after Tab.
Act Press(const char* id, Qt::Key key) {
    return [id, key](QDialog& dialog) {
        QWidget* control = Control(dialog, id);
        if (!control) return;
        control->setFocus(Qt::TabFocusReason);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->window() == &dialog) << id;
        QTest::keyClick(focus, key);
    };
}

// Tab from the focused control on until the button has the focus, then Enter, as a user does.
void TabToAndEnter(const char* button) {
    for (int tab = 0; tab < 12 && QApplication::focusWidget()->objectName() != button; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(button));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void Escape(QDialog& dialog) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dialog ? focus : &dialog, Qt::Key_Escape);
}

// A dialog of the program as its caller runs it, with the controls the keys are tried on.
struct DialogCase {
    const char* name;
    std::function<void(const Visit&)> open;  // from the same state each time
    std::vector<const char*> buttons;
    std::vector<const char*> fields;  // fields, lists, combos, check and radio buttons
    const char* defaultButton;        // as the template names it; null: none
    std::function<std::string(QDialog&)> look = nullptr;
    std::function<void(QDialog&)> ready = nullptr;  // before the keys, as the user leaves it
};

class DialogKeysTest : public DialogTest {
protected:
    void SetUp() override {
        // The CAD transfer writes into the temp folder the program takes at start.
        m_hadTemp = qEnvironmentVariableIsSet("TEMP");
        m_temp = qgetenv("TEMP");
        qputenv("TEMP", m_dir.path().toLocal8Bit());
        DialogTest::SetUp();
        m_doc->m_image.Create(100, 100, 24, FORMAT_BMP);
    }

    void TearDown() override {
        DialogTest::TearDown();
        if (m_hadTemp)
            qputenv("TEMP", m_temp);
        else
            qunsetenv("TEMP");
    }

    // The next run shows its dialog, visits it and returns its result.
    void Visiting(const Visit& visit) {
        WhenShown([visit](QDialog& dialog) {
            visit(dialog);
            return dialog.isVisible() ? int(QDialog::Rejected) : dialog.result();
        });
    }

    std::function<void(const Visit&)> ByCommand(int command, std::function<void()> prepare) {
        return [this, command, prepare](const Visit& visit) {
            prepare();
            Visiting(visit);
            App()->RouteCommand(command);
        };
    }

    template <class Dialog>
    std::function<void(const Visit&)> Run(std::function<void(Dialog&)> prepare = nullptr) {
        return [this, prepare](const Visit& visit) {
            Dialog dialog(App()->MainFrame());
            if (prepare) prepare(dialog);
            Visiting(visit);
            dialog.DoModal();
        };
    }

    // "Bild entzerren" over the reference points, through the dialogs of the chain before the
    // one visited: each of them goes on with "Weiter >>" (`steps` of them).
    std::function<void(const Visit&)> InTheChain(int koosys, int steps, const char* button = "1") {
        return [this, koosys, steps, button](const Visit& visit) {
            SetFacadePoints(koosys);
            for (int step = 0; step < steps; ++step)
                WhenShown([button = step + 1 == steps ? button : "1"](QDialog& dialog) {
                    Control<QPushButton>(dialog, button)->click();
                    return dialog.isVisible() ? int(QDialog::Rejected) : dialog.result();
                });
            Visiting(visit);
            App()->RouteCommand(cmd::ID_RECTIFY);
        };
    }

    // Four corners of a 10 m x 8 m facade in the coordinate system, 3D ones on a plane.
    void SetFacadePoints(int koosys) {
        m_doc->m_measureMode = 1;
        m_doc->m_koosys = koosys;
        m_doc->m_is3D = koosys < 2 ? 1 : 0;
        m_doc->m_points = CControlPointList();
        const double corners[][4] = {
            {10, 90, 0, 0}, {10, 10, 0, 8}, {90, 10, 10, 8}, {90, 90, 10, 0}};
        for (const auto& c : corners) {
            const QString name = QString::number(m_doc->m_points.Size() + 1);
            if (koosys < 2)
                m_doc->m_points.Append(name, c[0], c[1], c[2], 0.1 * c[2], c[3]);
            else
                m_doc->m_points.Append(name, c[0], c[1], 0.0, c[2], c[3]);
        }
    }

    // A target document with three measured points and a distance.
    void MakeTarget() {
        m_doc->m_isSource = 0;
        m_doc->m_extentLeft = m_doc->m_extentBottom = 0.0;
        m_doc->m_extentRight = m_doc->m_extentTop = 10.0;
        m_doc->m_distanceState = 2;
        m_doc->m_distX2 = m_doc->m_distY2 = 5.0;
        m_doc->GetFirstView()->m_tool = 4;
        m_doc->m_measurePoints = CMeasurePointList();
        for (int i = 0; i < 3; ++i) m_doc->m_measurePoints.Append(QString::number(i + 1), i, i * i);
        QGuiApplication::clipboard()->clear();
    }

    Outcome Do(const DialogCase& c, const Act& act) {
        m_ui.messages.clear();
        const size_t runs = m_dialogsRun.size(), choosers = m_requests.size();
        Outcome o;
        bool visited = false;
        c.open([&](QDialog& dialog) {
            visited = true;
            if (c.ready) c.ready(dialog);
            act(dialog);
            ProcessEvents();
            o.open = dialog.isVisible();
            o.result = o.open ? -1 : dialog.result();
            if (c.look) o.state = c.look(dialog);
        });
        ProcessEvents();
        EXPECT_TRUE(visited) << c.name << " did not open";
        EXPECT_TRUE(m_dialogScripts.empty()) << c.name;
        m_dialogScripts.clear();
        for (size_t i = runs; i < m_dialogsRun.size(); ++i)
            o.runs += m_dialogsRun[i].toStdString() + ' ';
        o.choosers = int(m_requests.size() - choosers);
        for (const std::string& message : m_ui.messages) o.messages += message + '|';
        // A rectification leaves its target document: closed unsaved, back to the source.
        if (CTesseloDoc* target = GetActiveDocument(); target && target != m_doc) {
            m_ui.answers = {ui::Answer::No};
            target->OnCloseDocument();
            ProcessEvents();
            m_ui.answers.clear();
        }
        App()->SetActiveDocument(m_doc);
        return o;
    }

    std::vector<DialogCase> EveryDialog();

    int m_profiles = 0;
    bool m_hadTemp = false;
    QByteArray m_temp;
};

std::string PointNames(const QStringList& names) { return names.join(' ').toStdString(); }

std::vector<DialogCase> DialogKeysTest::EveryDialog() {
    CTesseloDoc* doc = m_doc;
    const auto points = [doc](QDialog& dialog) {
        return PointNames(doc->m_points.names) + " edit " +
               std::to_string(static_cast<CIdentpunkteDlg&>(dialog).EditMode());
    };
    const auto documents = [](QDialog&) {
        return std::to_string(App()->MainFrame()->MdiArea()->subWindowList().size());
    };
    const auto selectRow = [](const char* list, int row) {
        return [list, row](QDialog& dialog) {
            Control<CListCtrlEx>(dialog, list)->setCurrentCell(row, 0);
        };
    };
    return {
        {"reference points",
         ByCommand(cmd::ID_RECTIFY, [this] { SetFacadePoints(2); }),
         {"1019", "1018", "1021", "1042", "2", "1"},
         {"1010"},
         "1",
         points,
         selectRow("1010", 1)},
        {"rectangle",
         ByCommand(cmd::ID_RECTIFY,
                   [doc] {
                       doc->m_measureMode = 0;
                       doc->m_corners.Clear();
                       for (auto [x, y] :
                            {std::pair{10.0, 90.0}, {10.0, 10.0}, {90.0, 10.0}, {90.0, 90.0}})
                           doc->m_corners.Append(x, y);
                       doc->m_rectWidth = 8.0;
                       doc->m_rectHeight = 5.0;
                   }),
         {"1027", "2", "1"},
         {"1025", "1026", "1010", "1041"},
         "1",
         [doc](QDialog&) {
             return std::to_string(doc->m_corners.x.size()) + " corners " +
                    std::to_string(doc->m_rectWidth) + " x " + std::to_string(doc->m_rectHeight);
         },
         selectRow("1010", 0)},
        {"settings",
         ByCommand(cmd::ID_SETTINGS,
                   [this] {
                       m_doc->m_red = 7;
                       CProfile::SetFile(
                           m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_profiles)));
                   }),
         {"1021", "1", "2"},
         {"1043", "1050", "1041", "1071", "1038", "1039"},
         "1",
         [](QDialog&) { return std::to_string(CProfile::Contains("Hintergrund", "Rot")); }},
        {"adjustment results",
         InTheChain(2, 2),
         {"1", "2"},
         {"1012", "1014", "1028", "1021"},
         "1",
         documents},
        {"plane fit", InTheChain(0, 2), {"1", "2"}, {"1012"}, "1"},
        {"distortion correction", InTheChain(2, 1), {"1069", "1", "2"}, {"1065", "1058"}, "1"},
        {"distortion calculation",
         InTheChain(2, 2, "1069"),
         {"1045", "1046", "1047", "1048", "2"},
         {"1004", "1059", "1060", "1064", "1050"},
         nullptr},
        {"coordinates",
         ByCommand(cmd::ID_FINISH_MEASURE, [this] { MakeTarget(); }),
         {"1027", "1045", "1046", "1048", "1049", "1047", "2"},
         {"1044", "1024"},
         nullptr,
         [doc](QDialog&) {
             return PointNames(doc->m_measurePoints.names) + " clipboard " +
                    std::to_string(QGuiApplication::clipboard()->text().size());
         },
         selectRow("1044", 1)},
        {"distance",
         [this](const Visit& visit) {
             MakeTarget();
             Visiting(visit);
             m_doc->ShowDistance();
         },
         {"2"},
         {},
         nullptr},
        {"about", ByCommand(cmd::ID_APP_ABOUT, [] {}), {"1036", "1"}, {}, "1"},
        {"point name",
         Run<CPunktbezeichnungDlg>([](CPunktbezeichnungDlg& d) { d.m_name = QStringLiteral("7"); }),
         {"1", "2"},
         {"1004"},
         "1"},
        {"point pick", Run<CPunktAuswaehlenDlg>(), {"1", "2"}, {}, nullptr},
        {"cad transfer", Run<CBitmapAcadDlg>(), {"1", "2"}, {"1024"}, "1"},
        {"reference points help", Run<CInfoDlg>(), {"1"}, {}, "1"},
        {"language",
         Run<CSpracheDlg>(),
         {"1045", "1046"},
         {},
         nullptr,
         [](QDialog& dialog) {
             return std::to_string(static_cast<CSpracheDlg&>(dialog).Result());
         }},
    };
}

}  // namespace

TEST_F(DialogKeysTest, EveryButtonFieldAndEscapeAsOnTheDesktop) {
    for (const DialogCase& c : EveryDialog()) {
        SCOPED_TRACE(c.name);
        const Outcome untouched = Do(c, [](QDialog&) {});
        ASSERT_TRUE(untouched.open);
        for (const char* id : c.buttons) {
            SCOPED_TRACE(id);
            const Outcome click = Do(c, Click(id));
            EXPECT_NE(click, untouched);
            EXPECT_EQ(Do(c, Press(id, Qt::Key_Return)), click);
            EXPECT_EQ(Do(c, Press(id, Qt::Key_Space)), click);
        }
        // Enter elsewhere: the named default, else the OK command (button 1, or the end).
        const bool hasOk =
            std::find(c.buttons.begin(), c.buttons.end(), std::string_view("1")) != c.buttons.end();
        const Outcome ok = Do(c, c.defaultButton ? Click(c.defaultButton)
                                 : hasOk         ? Click("1")
                                                 : Act([](QDialog& d) { d.accept(); }));
        if (!c.defaultButton) {
            EXPECT_FALSE(ok.open);
            EXPECT_EQ(ok.result, QDialog::Accepted);
        }
        for (const char* id : c.fields) EXPECT_EQ(Do(c, Press(id, Qt::Key_Return)), ok) << id;
        const bool hasCancel =
            std::find(c.buttons.begin(), c.buttons.end(), std::string_view("2")) != c.buttons.end();
        const Outcome cancel = Do(c, hasCancel ? Click("2") : Act([](QDialog& d) { d.reject(); }));
        EXPECT_FALSE(cancel.open);
        EXPECT_EQ(Do(c, Escape), cancel);
        EXPECT_EQ(Do(c, [](QDialog& d) { EXPECT_TRUE(RequestClose(d)); }), cancel);
    }
}

// Red typed as 200 with "als Defaultwert speichern" ticked, then Tab to a button and Enter:
// "Abbrechen" stores nothing, "OK" stores the red in the document and as the default.
TEST_F(DialogKeysTest, SettingsEnterOnAButtonPressesThatButton) {
    for (const char* button : {"2", "1"}) {
        SCOPED_TRACE(button);
        const bool ok = std::string_view(button) == "1";
        CProfile::SetFile(m_dir.filePath(QStringLiteral("%1.ini").arg(button)));
        m_doc->m_red = 0;
        Visiting([button](QDialog& dialog) {
            auto* red = Control<QLineEdit>(dialog, "1043");
            QTest::mouseClick(red, Qt::LeftButton);
            QTest::keyClick(red, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(red, QStringLiteral("200"));
            EXPECT_TRUE(Control<QCheckBox>(dialog, "1039")->isChecked());
            TabToAndEnter(button);
            EXPECT_FALSE(dialog.isVisible());
        });
        App()->RouteCommand(cmd::ID_SETTINGS);
        EXPECT_TRUE(m_dialogScripts.empty());
        EXPECT_EQ(m_doc->m_red, ok ? 200 : 0);
        EXPECT_EQ(CProfile::GetInt("Hintergrund", "Rot", -1), ok ? 200 : -1);
    }
}

// In the adjustment results, Tab to a button and Enter: "<< Zurück" goes back without a
// target, "Bild entzerren" rectifies into one.
TEST_F(DialogKeysTest, AdjustmentResultsEnterOnAButtonPressesThatButton) {
    for (const char* button : {"2", "1"}) {
        SCOPED_TRACE(button);
        const qsizetype documents = App()->MainFrame()->MdiArea()->subWindowList().size();
        qsizetype during = 0;
        InTheChain(2, 2)([&](QDialog& dialog) {
            Control(dialog, "1012")->setFocus(Qt::TabFocusReason);
            TabToAndEnter(button);
            EXPECT_FALSE(dialog.isVisible());
            during = App()->MainFrame()->MdiArea()->subWindowList().size();
        });
        ProcessEvents();
        EXPECT_TRUE(m_dialogScripts.empty());
        EXPECT_EQ(during, documents + (std::string_view(button) == "1" ? 1 : 0));
        if (CTesseloDoc* target = GetActiveDocument(); target != m_doc) {
            m_ui.answers = {ui::Answer::No};
            target->OnCloseDocument();
            ProcessEvents();
            App()->SetActiveDocument(m_doc);
        }
    }
}

// While a value is edited, "Abbrechen" is disabled and the close box refuses; Enter, wherever
// the focus is, applies the value and Escape leaves the edit, not the dialog.
TEST_F(DialogKeysTest, ReferencePointsKeepAValueBeingEdited) {
    bool visited = false;
    ByCommand(cmd::ID_RECTIFY, [this] { SetFacadePoints(2); })([&](QDialog& shown) {
        visited = true;
        auto& dialog = static_cast<CIdentpunkteDlg&>(shown);
        const auto type = [&dialog](int row, const char* value) {
            dialog.EditPoint(row);
            QWidget* first = QApplication::focusWidget();
            ASSERT_EQ(first, Control(dialog, "1005"));
            QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(first, QLatin1String(value));
        };
        type(0, "12.5");
        EXPECT_FALSE(Control(dialog, "2")->isEnabled());
        EXPECT_FALSE(RequestClose(dialog));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.EditMode(), 1);
        // Enter on the edit's own "Abbrechen" applies all the same.
        Control(dialog, "1007")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.EditMode(), 0);
        EXPECT_EQ(m_doc->m_points.r2[0], 12.5);

        type(1, "99");
        Control(dialog, "1019")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.EditMode(), 0);
        EXPECT_EQ(m_doc->m_points.r2[1], 0.0);

        // Browsing again, the close box cancels the dialog.
        EXPECT_TRUE(RequestClose(dialog));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    EXPECT_TRUE(visited);
}

// Any dialog: while its cancel button is disabled, Escape and the close box do nothing.
TEST(DialogKeys, ADisabledCancelButtonRefusesEscapeAndTheCloseBox) {
    const auto dialogWithCancel = [](bool enabled) {
        auto dialog = std::make_unique<CModalDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        layout->addWidget(new QLineEdit(dialog.get()));
        auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog.get());
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        cancel->setObjectName(QStringLiteral("2"));
        cancel->setEnabled(enabled);
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        dialog->setResult(-1);
        Show(*dialog);
        return dialog;
    };
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        auto escaped = dialogWithCancel(enabled);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(escaped->isVisible(), !enabled);
        EXPECT_EQ(escaped->result(), enabled ? QDialog::Rejected : -1);
        auto closed = dialogWithCancel(enabled);
        EXPECT_EQ(RequestClose(*closed), enabled);
        EXPECT_EQ(closed->isVisible(), !enabled);
        EXPECT_EQ(closed->result(), enabled ? QDialog::Rejected : -1);
    }
}
