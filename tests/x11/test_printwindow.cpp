// The print window on a real X server: it stays on top of the program and its questions come
// up over it, it keeps the keyboard after its own dialogs, and its drop-downs and panels take
// the keys and the wheel as a user gives them.
#include "x11freshstart.h"
#include "x11program.h"
#include "x11questions.h"

#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/programsettings.h"
#include "widgets/actionbar.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

namespace {

// A print window of its own, with a data folder of its own, shown and active.
struct ShownPrintWindow
{
    // Fresh settings before the window reads them, and again after it has stored its own.
    struct FreshSettings
    {
        QTemporaryDir dir;
        FreshSettings()
        {
            DeleteAllSettings();
            Globals().reset();
            Globals().DataFolderPath = dir.path();
        }
        ~FreshSettings()
        {
            DeleteAllSettings();
            Globals().reset();
        }
    } settings;
    TF_PrintEx print;
    bool shown = false;

    explicit ShownPrintWindow(const QRect &bounds)
    {
        print.setGeometry(bounds);
        shown = x11::showActive(&print);
    }
    ~ShownPrintWindow()
    {
        print.ForceClose = true;
        print.close();
    }
};

} // namespace

TEST(X11PrintWindow, TheCloseQuestionIsTheActiveWindowAboveIt)
{
    Globals().reset();
    QTemporaryDir dir;
    Globals().DataFolderPath = dir.path();
    x11::RealQuestions real;
    TF_Project project(1);
    project.setGeometry(100, 100, 900, 700);
    ASSERT_TRUE(x11::showActive(&project));
    TF_PrintEx *print = new TF_PrintEx(&project);
    print->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TF_PrintEx> guard(print);
    print->setGeometry(150, 150, 1000, 650);
    ASSERT_TRUE(x11::showActive(print));
    print->setGeometry(150, 150, 1000, 650);

    // The user works in the project window meanwhile; the print window is closed from
    // its menu, which asks first.
    ASSERT_TRUE(x11::showActive(&project));
    const x11::BoxOutcome outcome = x11::answerByClick([&] {
        QTimer::singleShot(0, print, [print] { print->action(QStringLiteral("A_Close"))->trigger(); });
    });
    EXPECT_EQ(outcome.parent, print);
    EXPECT_TRUE(outcome.active);
    EXPECT_TRUE(outcome.closedByClick);
    // The first button is Yes: the window went.
    EXPECT_TRUE(x11::waitFor([&] { return guard.isNull(); }));
    Globals().reset();
}

// The user scrolls the print window's panels with the wheel: the pointer passes over the
// spin boxes, which keep their values, until the user clicks into one.
TEST(X11PrintWindow, TheWheelScrollsThePanelsPastTheirSpinBoxes)
{
    ShownPrintWindow shown({100, 100, 1000, 430});
    ASSERT_TRUE(shown.shown);
    TF_PrintEx &print = shown.print;
    auto *panels = print.findChild<QScrollArea *>(QStringLiteral("P_LeftScroll"));
    ASSERT_TRUE(panels);
    QScrollBar *scroll = panels->verticalScrollBar();
    ASSERT_TRUE(x11::waitFor([&] { return scroll->maximum() > 0; }));
    ASSERT_EQ(scroll->value(), 0);
    const auto values = [&] {
        return QList<double>{double(print.SE_HX->value()),
                             double(print.SE_VX->value()),
                             double(print.SE_VShift->value()),
                             double(print.SB_XPos->value()),
                             print.E_Left->value(),
                             print.E_Width->value()};
    };
    const QList<double> before = values();

    // Over the panel, on to a spin box, and the wheel turned down three notches.
    const auto wheelDownAt = [](QWidget *w) {
        const QPoint g = w->mapToGlobal(w->rect().center());
        return x11::xdotool({QStringLiteral("mousemove"), QString::number(g.x()),
                             QString::number(g.y() - 60)}) &&
               x11::xdotool(
                   {QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())}) &&
               x11::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"),
                             QStringLiteral("3"), QStringLiteral("5")});
    };
    ASSERT_TRUE(wheelDownAt(print.SE_VX));
    EXPECT_TRUE(x11::waitFor([&] { return scroll->value() > 0; }));
    // The pointer moved after the wheel arrives after its last notch: the spin boxes have
    // had them all by then.
    ASSERT_TRUE(x11::nudgePointer());
    EXPECT_EQ(values(), before);

    // Clicked into, the spin box takes the wheel and the panel stays.
    panels->ensureWidgetVisible(print.SE_VX, 0, 40);
    QCoreApplication::processEvents();
    ASSERT_TRUE(x11::clickCentre(print.SE_VX));
    ASSERT_TRUE(x11::waitFor([&] { return print.SE_VX->hasFocus(); }));
    const int scrolled = scroll->value();
    ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    EXPECT_TRUE(x11::waitFor([&] { return print.SE_VX->value() == int(before[1]) - 1; }));
    EXPECT_EQ(scroll->value(), scrolled);
}

// The print window's commands that open a dialog: Ctrl+P without a printer asks for a PDF file
// in the system's file dialog, "Graph font" opens the font dialog. Once such a dialog has
// gone, the print window keeps the keyboard (the window manager gave it to the main window),
// so Escape closes the print window rather than clearing the record tree's selection.
TEST(X11PrintWindow, ThePrintWindowKeepsTheKeyboardAfterItsDialogs)
{
    // The fonts chosen are stored: the settings are fresh before and after.
    x11::FreshStart fresh;
    TScriptedQuestions &questions = fresh.questions;
    QTemporaryDir dir;
    x11::Program program;
    Globals().DataFolderPath = dir.path();
    SetFileDialogs(nullptr);
    TF_DORVAMain &main = program.main;
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = program.projectWithRecords(2);
    ASSERT_TRUE(project);
    const QList<TTreeNode *> selected{project->Project()->Tree().root()->child(0)};
    project->RecMan->selectNodes(selected, false);
    for (QAction *a : main.mainActions()) {
        if (a->objectName() == QLatin1String("A_Print"))
            a->trigger();
    }
    QPointer<TF_PrintEx> print = PrintWindow();
    ASSERT_TRUE(print);
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(print); })) << x11::where();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("Print.pdf"));

    const struct
    {
        const char *name;
        std::function<void()> open;
        // Whether the dialog that came up is the one of the command.
        std::function<bool(QWidget *)> isItsDialog;
        std::function<bool()> done;
    } cases[] = {
        {"Print to PDF file", [] { x11::key("ctrl+p"); },
         [](QWidget *w) { return qobject_cast<QFileDialog *>(w) != nullptr; },
         [&] { return QFileInfo(pdf).size() > 0; }},
        {"Graph font",
         [&] {
             QTimer::singleShot(0, print,
                                [&] { print->action(QStringLiteral("A_GraphFont"))->trigger(); });
         },
         [](QWidget *w) { return qobject_cast<QFontDialog *>(w) != nullptr; }, [] { return true; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == QLatin1String("Print to PDF file") && print->SelectedPrinter >= 0)
            continue; // a printer is installed: Print goes to the print dialog
        // Return once the window manager has made the dialog active (the file dialog starts on
        // "Print.pdf" in the data folder).
        const x11::KeysWhenReady answer(
            [&] {
                QWidget *dialog = QApplication::activeModalWidget();
                return dialog && c.isItsDialog(dialog) && x11::isActive(dialog);
            },
            {QStringLiteral("Return")});
        c.open();
        ASSERT_TRUE(x11::waitFor(
            [&] { return answer.typed && !QApplication::activeModalWidget() && c.done(); }, 20000))
            << x11::where();
        EXPECT_TRUE(x11::waitFor([&] {
            QWidget *focus = QApplication::focusWidget();
            return x11::isActive(print) && focus && print->isAncestorOf(focus);
        })) << x11::where();
    }

    questions.push(TModalResult::Yes);
    ASSERT_TRUE(x11::key("Escape"));
    EXPECT_TRUE(x11::waitFor([&] { return print.isNull() || !print->isVisible(); }))
        << x11::where();
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("Close print preview?")});
    EXPECT_EQ(project->RecMan->selectedNodes(), selected);
    if (print) {
        print->ForceClose = true;
        print->close();
    }
}

// The graph-type and ordinate drop-downs opened by the mouse start on the current choice, as a
// combo box does: Down and Return choose the next one.
TEST(X11PrintWindow, TheGraphDropDownsTakeDownAndReturnFromTheCurrentChoice)
{
    ShownPrintWindow shown({100, 100, 1000, 700});
    ASSERT_TRUE(shown.shown);
    TF_PrintEx &print = shown.print;
    auto *bar = print.findChild<TActionBar *>(QStringLiteral("ATB_PrintGraph"));
    ASSERT_TRUE(bar);
    const struct
    {
        const char *action;
        std::function<int()> value;
    } cases[] = {
        {"A_GraphType", [&] { return print.PrintGraph.Graph.GraphType; }},
        {"A_OrdinateType", [&] { return print.PrintGraph.Graph.current().logarithmic; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        QToolButton *button = bar->buttonFor(print.action(QLatin1String(c.action)));
        ASSERT_TRUE(button && button->isVisible());
        const int before = c.value();
        ASSERT_LT(before, 2);
        // A click on the button's arrow opens the menu.
        const x11::KeysWhenReady keys([] { return QApplication::activePopupWidget() != nullptr; },
                                      {QStringLiteral("Down"), QStringLiteral("Return")});
        ASSERT_TRUE(x11::click(button, {button->width() - 4, button->height() / 2}));
        ASSERT_TRUE(x11::waitFor([&] { return keys.typed && !QApplication::activePopupWidget(); }))
            << x11::where();
        EXPECT_TRUE(x11::waitFor([&] { return c.value() == before + 1; }))
            << "from " << before << " to " << c.value();
    }
}

// The graph-type and ordinate drop-downs open by the keyboard too, as a combo box's list
// does: Alt+Down or F4 on the button that has the keyboard; Down and Return then choose the
// next entry.
TEST(X11PrintWindow, TheGraphDropDownsOpenByAltDownAndF4)
{
    ShownPrintWindow shown({100, 100, 1000, 700});
    ASSERT_TRUE(shown.shown);
    TF_PrintEx &print = shown.print;
    auto *bar = print.findChild<TActionBar *>(QStringLiteral("ATB_PrintGraph"));
    ASSERT_TRUE(bar);
    // The pointer out of the window: a panel it came to rest on would take the keyboard.
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QStringLiteral("5"),
                              QStringLiteral("5")}));
    const auto graphType = [&] { return print.PrintGraph.Graph.GraphType; };
    const auto ordinate = [&] { return print.PrintGraph.Graph.current().logarithmic; };
    const struct
    {
        const char *action;
        const char *first; // the first entry, chosen before
        const char *key;
        std::function<int()> value;
    } cases[] = {
        {"A_GraphType", "A_YTGraph", "alt+Down", graphType},
        {"A_GraphType", "A_YTGraph", "F4", graphType},
        {"A_OrdinateType", "A_Ordinate0", "alt+Down", ordinate},
        {"A_OrdinateType", "A_Ordinate0", "F4", ordinate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.key);
        print.action(QLatin1String(c.first))->trigger();
        ASSERT_EQ(c.value(), 0);
        QToolButton *button = bar->buttonFor(print.action(QLatin1String(c.action)));
        ASSERT_TRUE(button && button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(x11::waitFor([&] { return button->hasFocus(); })) << x11::where();
        const int before = c.value();
        const x11::KeysWhenReady keys([] { return QApplication::activePopupWidget() != nullptr; },
                                      {QStringLiteral("Down"), QStringLiteral("Return")});
        ASSERT_TRUE(x11::key(c.key));
        ASSERT_TRUE(x11::waitFor([&] { return keys.typed && !QApplication::activePopupWidget(); }))
            << x11::where();
        EXPECT_TRUE(x11::waitFor([&] { return c.value() == before + 1; }))
            << "from " << before << " to " << c.value();
    }
}
