// The keyboard road through help, notes and check boxes, with keys sent through the X
// server: the help comes in front of the window that asked and gives the keyboard back, the
// notes are reached and typed into without the mouse, and Space ticks what a click ticks.
#include "fhfile.h"
#include "x11program.h"
#include "x11support.h"
#include "stats/meanrefresh.h"

#include "exchange/ui/importfhwindow.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/helpwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/syncwindow.h"
#include "storage/extregistry.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodel.h"
#include "widgets/richtexteditor.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/editnotes.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"

#include <QAction>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The main window as the program starts it, with the shared windows (the notes editor
// among them) and one project window of three records.
struct Program : x11::Program
{
    TF_Project *project = nullptr;
    TF_EditNotes *notes = nullptr;

    Program()
    {
        notes = shared.find<TF_EditNotes>(QStringLiteral("F_EditNotes"));
        main.resize(1200, 800);
    }

    bool start()
    {
        if (!x11::showActive(&main))
            return false;
        // The project window of a first start, or a new one.
        project = main.ActiveProjectForm();
        if (!project)
            project = main.NewProjectWindow();
        if (!project)
            return false;
        for (int i = 0; i < 3; ++i)
            project->AddItem(nullptr, x11::series(QStringLiteral("r%1").arg(i), 1900 + 7 * i));
        project->RecMan->refreshTree();
        return x11::waitFor([this] { return project->RecMan->VST_Records->isVisible(); });
    }

    // Started with the notes docked, bound to the first record, the keyboard in the tree.
    bool startWithNotes()
    {
        if (!start())
            return false;
        main.A_NotesExecute(true);
        return x11::waitFor([this] { return notes->isVisible() && notes->height() > 100; }) &&
               selectRecord(0);
    }

    // Selects a record in the tree and gives the tree the keyboard.
    bool selectRecord(int i)
    {
        TRecordTree &tree = project->Project()->Tree();
        TRecord *r = tree.allRecords().value(i);
        if (!r)
            return false;
        project->RecMan->selectNodes({tree.GetNode(r)}, true);
        QTreeView *view = project->RecMan->VST_Records;
        view->setFocus(Qt::OtherFocusReason);
        return x11::waitFor([view] { return view->hasFocus(); });
    }
};

} // namespace

// F1 in a window that stays on top opens the help in front of it, not behind it; Escape
// closes the help and the keyboard goes back to the control F1 was pressed in.
TEST(X11KeyboardHelp, F1OpensTheHelpInFrontOfTheWindowItCameFromAndEscapeGivesTheKeyboardBack)
{
    Program program;
    ASSERT_TRUE(program.start());
    TF_Project *project = program.project;
    THelp *help = program.main.help();
    ASSERT_NE(help, nullptr);

    struct Case
    {
        const char *name;
        std::function<QWidget *()> open;
    };
    const Case cases[] = {
        {"project editor",
         [&]() -> QWidget * {
             program.main.findChild<QAction *>(QStringLiteral("A_EditProject"))->trigger();
             return project->ProjectEditor;
         }},
        {"Sync",
         [&]() -> QWidget * {
             ShowActivated(project->syncWindow());
             return project->syncWindow();
         }},
        {"MultiSync",
         [&]() -> QWidget * {
             project->RecMan->trigger(QStringLiteral("A_MultiSync"));
             return project->multiSyncWindow();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = c.open();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(window); })) << x11::where();
        // Some control of the window has the keyboard (or the window itself).
        QPointer<QWidget> control = QApplication::focusWidget();
        if (!control || control->window() != window)
            control = window;

        ASSERT_TRUE(x11::key("F1"));
        ASSERT_TRUE(x11::waitFor([&] {
            return help->window() && help->window()->isVisible() &&
                   QApplication::activeWindow() == help->window();
        })) << x11::where();
        QPointer<TF_Help> shown = help->window();
        // It belongs to the window F1 was pressed in, and the window manager stacks it above.
        ASSERT_NE(shown->windowHandle(), nullptr);
        EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle());
        EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(shown, window); }))
            << "the help is behind the window it was asked from";

        ASSERT_TRUE(x11::key("Escape"));
        EXPECT_TRUE(x11::waitFor([&] { return !shown || !shown->isVisible(); }))
            << "Escape did not close the help";
        EXPECT_TRUE(x11::waitFor([&] {
            return x11::isActive(window) &&
                   (control == window || QApplication::focusWidget() == control);
        })) << x11::where();
        if (shown)
            shown->close();
        window->close();
        x11::waitFor([&] { return !window || !window->isVisible(); });
    }
}

// The road of the issue: notes typed after F9, the keyboard back in the record tree, F1,
// Escape. The help lay over the docked notes, under the pointer: as it goes, the pointer rests
// over the notes without having moved, and the keyboard is the tree's again, not the notes'.
TEST(X11KeyboardHelp, EscapeFromHelpOverTheNotesGivesTheKeyboardBackToTheRecordTree)
{
    Program program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.selectRecord(0));
    TF_EditNotes *notes = program.notes;
    QTextEdit *text = notes->RTFEditor->Editor;
    QTreeView *tree = program.project->RecMan->VST_Records;
    THelp *help = program.main.help();
    ASSERT_NE(help, nullptr);

    ASSERT_TRUE(x11::key("F9"));
    ASSERT_TRUE(x11::waitFor([&] { return notes->isVisible() && text->hasFocus(); }))
        << x11::where();
    ASSERT_TRUE(x11::type(QStringLiteral("seen")));
    ASSERT_TRUE(x11::waitFor([&] { return text->toPlainText() == QLatin1String("seen"); }));
    // Back to the tree with a click on the first record's row.
    const QModelIndex first = tree->currentIndex();
    ASSERT_TRUE(first.isValid());
    ASSERT_TRUE(x11::click(tree->viewport(), tree->visualRect(first).center()));
    ASSERT_TRUE(x11::waitFor([&] { return tree->hasFocus(); })) << x11::where();

    ASSERT_TRUE(x11::key("F1"));
    ASSERT_TRUE(x11::waitFor([&] {
        return help->window() && QApplication::activeWindow() == help->window();
    })) << x11::where();
    QPointer<TF_Help> shown = help->window();
    // The help over the notes, and the pointer over both.
    const QPoint overNotes = text->viewport()->mapToGlobal(text->viewport()->rect().center());
    shown->move(overNotes - QPoint(shown->width() / 2, shown->height() / 2));
    ASSERT_TRUE(x11::waitFor([&] { return x11::frameOf(shown).contains(overNotes); }));
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(overNotes.x()),
                              QString::number(overNotes.y())}));
    ASSERT_TRUE(x11::waitFor([&] { return shown->underMouse(); }));

    // The pointer comes over the notes as the help goes. The window manager may hand the main
    // window the keyboard before or after that: here it does so first, while the help still
    // covers the notes, so that the pointer arrives over them in the window the user works in.
    const x11::EventSeen entered(text, QEvent::Enter);
    QObject::connect(shown, &TF_Help::closed, &program.main, [&] {
        program.main.activateWindow();
        x11::waitFor([&] { return x11::isActive(&program.main); });
    });
    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(x11::waitFor([&] { return !shown || !shown->isVisible(); }));
    ASSERT_TRUE(x11::waitFor([&] { return entered.seen; }));
    EXPECT_TRUE(x11::waitFor([&] { return x11::isActive(&program.main) && tree->hasFocus(); }))
        << x11::where();

    // Down moves the tree's selection; nothing typed reaches the notes.
    ASSERT_TRUE(x11::key("Down"));
    EXPECT_TRUE(x11::waitFor([&] { return tree->currentIndex().row() == first.row() + 1; }))
        << x11::where();
    // A letter, then Up: once Up has moved the selection back, the letter went its way too.
    ASSERT_TRUE(x11::type(QStringLiteral("q")));
    ASSERT_TRUE(x11::key("Up"));
    EXPECT_TRUE(x11::waitFor([&] { return tree->currentIndex().row() == first.row(); }))
        << x11::where();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("seen"));

    // A move of the mouse over the notes gives them the keyboard, as ever.
    ASSERT_TRUE(x11::nudgePointer());
    EXPECT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();
}

// The pointer passes over the notes, which take the keyboard, and comes back onto a row of
// the record tree: the tree takes the keyboard back, so that Down moves its selection and a
// letter typed there never lands in the notes. Not while the record search is shown.
TEST(X11KeyboardNotes, ThePointerBackOnTheRecordTreeGivesItTheKeyboard)
{
    Program program;
    ASSERT_TRUE(program.startWithNotes());
    QTextEdit *text = program.notes->RTFEditor->Editor;
    TF_RecordManager *rm = program.project->RecMan;
    QTreeView *tree = rm->VST_Records;
    const QList<TRecord *> records = program.project->Project()->Tree().allRecords();
    ASSERT_EQ(records.size(), 3);
    // The pointer moved onto a point of a widget, in two moves as a hand moves it.
    const auto pointTo = [](QWidget *w, QPoint local) {
        const QPoint at = w->mapToGlobal(local);
        for (const QPoint p : {at - QPoint(12, 6), at}) {
            if (!x11::xdotool(
                    {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}))
                return false;
        }
        return true;
    };
    const auto rowCentre = [&](const TRecord *r) {
        return tree->visualRect(rm->model()->indexOf(r->Node, RecordColumn::Object)).center();
    };
    const auto overNotes = [&] {
        return pointTo(text->viewport(), text->viewport()->rect().center());
    };

    ASSERT_TRUE(overNotes());
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();
    ASSERT_TRUE(pointTo(tree->viewport(), rowCentre(records[1])));
    EXPECT_TRUE(x11::waitFor([&] { return tree->hasFocus(); })) << x11::where();
    ASSERT_TRUE(x11::key("Down"));
    EXPECT_TRUE(x11::waitFor([&] {
        return rm->selectedNodes() == QList<TTreeNode *>{records[1]->Node};
    })) << x11::where();
    // A letter, then Up: once Up has moved the selection back, the letter went its way too.
    ASSERT_TRUE(x11::type(QStringLiteral("x")));
    ASSERT_TRUE(x11::key("Up"));
    EXPECT_TRUE(x11::waitFor([&] {
        return rm->selectedNodes() == QList<TTreeNode *>{records[0]->Node};
    })) << x11::where();
    EXPECT_EQ(text->toPlainText(), QString());

    // With "Find records" shown beside it, the tree leaves the keyboard where it was.
    ASSERT_TRUE(overNotes());
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();
    OpenSearchRecords(program.project);
    TF_SearchRecords *search = ExistingSearchRecordsWindow();
    ASSERT_TRUE(search);
    const QPoint row = tree->viewport()->mapToGlobal(rowCentre(records[2]));
    search->move(program.main.frameGeometry().right() - search->width(), 60);
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(search); })) << x11::where();
    ASSERT_TRUE(x11::waitFor([&] { return !x11::frameOf(search).contains(row); }));
    const x11::EventSeen entered(tree->viewport(), QEvent::Enter);
    ASSERT_TRUE(pointTo(tree->viewport(), rowCentre(records[2])));
    ASSERT_TRUE(x11::waitFor([&] { return entered.seen; }));
    // Once a further move has come in, the moves over the tree have been handled.
    ASSERT_TRUE(x11::nudgePointer());
    EXPECT_EQ(program.main.focusWidget(), text);
    search->close();
}

// F9 shows the notes and gives them the keyboard: the notes of a record are typed at once.
TEST(X11KeyboardNotes, F9ShowsTheNotesWithTheKeyboard)
{
    Program program;
    ASSERT_TRUE(program.start());
    TF_EditNotes *notes = program.notes;
    ASSERT_NE(notes, nullptr);
    ASSERT_FALSE(notes->isVisible());
    ASSERT_TRUE(program.selectRecord(1));
    QTextEdit *text = notes->RTFEditor->Editor;

    ASSERT_TRUE(x11::key("F9"));
    ASSERT_TRUE(x11::waitFor([&] { return notes->isVisible() && notes->Docked; }));
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();
    ASSERT_TRUE(x11::type(QStringLiteral("typed")));
    EXPECT_TRUE(x11::waitFor([&] { return text->toPlainText() == QLatin1String("typed"); }))
        << text->toPlainText().toStdString();
}

// Tab goes round the project window's controls and on to the docked notes, and from the
// notes back into the project window: the notes are reached without the mouse and never
// hold the keyboard by typing tabs.
TEST(X11KeyboardNotes, TabGoesRoundTheProjectWindowToTheNotesAndBack)
{
    Program program;
    ASSERT_TRUE(program.startWithNotes());
    TF_EditNotes *notes = program.notes;
    QTextEdit *text = notes->RTFEditor->Editor;
    const auto inProject = [&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && program.project->isAncestorOf(focus);
    };

    // From the project window, Tab after Tab, the notes come.
    for (int i = 0; i < 80 && !text->hasFocus(); ++i) {
        QWidget *was = QApplication::focusWidget();
        ASSERT_TRUE(x11::key("Tab"));
        x11::waitFor([&] { return QApplication::focusWidget() != was; }, 2000);
    }
    ASSERT_TRUE(text->hasFocus()) << "Tab never reached the notes; " << x11::where();
    ASSERT_TRUE(x11::type(QStringLiteral("note")));
    ASSERT_TRUE(x11::waitFor([&] { return text->toPlainText() == QLatin1String("note"); }));

    // Tab and Shift+Tab leave the notes for the project window, and type nothing.
    ASSERT_TRUE(x11::key("Tab"));
    EXPECT_TRUE(x11::waitFor(inProject)) << x11::where();
    text->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); }));
    ASSERT_TRUE(x11::key("shift+Tab"));
    EXPECT_TRUE(x11::waitFor(inProject)) << x11::where();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("note"));
}

// Ctrl+B, Ctrl+I and Ctrl+U switch the style of what is typed, as the tool bar's buttons do.
TEST(X11KeyboardNotes, CtrlBIAndUStyleWhatIsTyped)
{
    Program program;
    ASSERT_TRUE(program.startWithNotes());
    TF_EditNotes *notes = program.notes;
    TRichTextEditor *editor = notes->RTFEditor;
    QTextEdit *text = editor->Editor;
    text->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();

    struct Style
    {
        const char *keys;
        QToolButton *button;
        std::function<bool(const QTextCharFormat &)> on;
    };
    const Style styles[] = {
        {"ctrl+b", editor->B_Bold,
         [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }},
        {"ctrl+i", editor->B_Italic, [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"ctrl+u", editor->B_Underline,
         [](const QTextCharFormat &f) { return f.fontUnderline(); }},
    };
    for (const Style &s : styles) {
        SCOPED_TRACE(s.keys);
        ASSERT_FALSE(s.button->isChecked());
        ASSERT_TRUE(x11::key(s.keys));
        EXPECT_TRUE(x11::waitFor([&] { return s.button->isChecked(); }, 3000));
        const int length = int(text->toPlainText().size());
        ASSERT_TRUE(x11::type(QStringLiteral("x")));
        ASSERT_TRUE(x11::waitFor([&] { return text->toPlainText().size() == length + 1; }));
        QTextCursor typed(text->document());
        typed.setPosition(length + 1);
        EXPECT_TRUE(s.on(typed.charFormat()));
        // Off again: what follows is typed plain.
        ASSERT_TRUE(x11::key(s.keys));
        EXPECT_TRUE(x11::waitFor([&] { return !s.button->isChecked(); }, 3000));
        ASSERT_TRUE(x11::type(QStringLiteral("y")));
        ASSERT_TRUE(x11::waitFor([&] { return text->toPlainText().size() == length + 2; }));
        typed.setPosition(length + 2);
        EXPECT_FALSE(s.on(typed.charFormat()));
    }
}

// The road of the issue: an import window closes (its Close button lies over the docked
// notes), the user moves the mouse on over the notes, which takes the keyboard there, and
// presses Tab: the keyboard goes on to the project window, and no tab lands in the notes.
TEST(X11KeyboardNotes, TabAfterAnImportWindowClosedOverTheNotesTypesNothingIntoThem)
{
    QTemporaryDir dir;
    ASSERT_FALSE(x11::writeFH(dir.filePath(QStringLiteral("one.fh"))).isEmpty());
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("FHImport_LastPath"), dir.path());
        store.Flush();
    }
    Program program;
    ASSERT_TRUE(program.startWithNotes());
    TF_EditNotes *notes = program.notes;
    QTextEdit *text = notes->RTFEditor->Editor;

    program.main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->trigger();
    QPointer<TF_ImportFH> import = program.main.findChild<TF_ImportFH *>();
    ASSERT_TRUE(import);
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(import); })) << x11::where();
    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(x11::waitFor([&] { return !import || !import->isVisible(); }));
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(&program.main); })) << x11::where();
    // The mouse moves over the notes: they take the keyboard, as moving over them does.
    const QPoint over = text->viewport()->mapToGlobal(text->viewport()->rect().center());
    for (const QPoint at : {over - QPoint(20, 10), over}) {
        ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                  QString::number(at.y())}));
    }
    ASSERT_TRUE(x11::waitFor([&] { return text->hasFocus(); })) << x11::where();

    ASSERT_TRUE(x11::key("Tab"));
    EXPECT_TRUE(x11::waitFor([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && program.project->isAncestorOf(focus);
    })) << x11::where();
    EXPECT_FALSE(text->toPlainText().contains(QLatin1Char('\t')));
}

// Space ticks and unticks the record the keyboard stands on, wherever in its row, and the
// tick does what a click on the box does: membership of the mean value, and a changed
// project.
TEST(X11KeyboardTicks, SpaceTicksTheCurrentRecordAsAClickOnItsBoxDoes)
{
    Globals().reset();
    TF_Project w(1);
    TRecordTree &tree = w.Project()->Tree();
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("Oak");
    TGroup *oak = GetNodeObjectAs<TGroup>(tree.AddItem(tree.root(), std::move(group)));
    QList<TRecord *> records;
    for (int i = 0; i < 3; ++i)
        records.append(GetNodeObjectAs<TRecord>(
            tree.AddItem(oak->Node, x11::series(QStringLiteral("o%1").arg(i), 1900 + 5 * i))));
    oak->HasMeanValue = true;
    for (TRecord *r : records)
        tree.GetNode(r)->hasCheckBox = true;
    for (TRecord *r : records.mid(0, 2))
        tree.GetNode(r)->checked = true;
    RefreshMeanvalue(w.Project()->Tree(), oak);
    w.RecMan->refreshTree();
    w.RecMan->refreshTree();
    ASSERT_TRUE(oak->MeanValue);
    ASSERT_EQ(oak->MeanValue->MemberList.size(), 2);
    w.Changed = false;
    w.resize(1000, 650);
    ASSERT_TRUE(x11::showActive(&w));

    QTreeView *view = w.RecMan->VST_Records;
    TRecord *third = records[2];
    TTreeNode *node = tree.GetNode(third);
    // The keyboard stands on the record's row in its Date column, as after a click there or
    // the arrow keys from a row picked there.
    const QModelIndex date = w.RecMan->model()->indexOf(node, RecordColumn::Date);
    ASSERT_TRUE(date.isValid());
    view->setFocus(Qt::OtherFocusReason);
    view->selectionModel()->setCurrentIndex(
        date, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(x11::waitFor([&] { return view->hasFocus() && view->currentIndex() == date; }))
        << x11::where();
    ASSERT_FALSE(node->checked);

    ASSERT_TRUE(x11::key("space"));
    ASSERT_TRUE(x11::waitFor([&] { return node->checked; })) << "Space did not tick the record";
    EXPECT_TRUE(w.Changed);
    EXPECT_EQ(oak->MeanValue->MemberList.size(), 3);
    EXPECT_TRUE(oak->MeanValue->MemberList.contains(third));

    ASSERT_TRUE(x11::key("space"));
    ASSERT_TRUE(x11::waitFor([&] { return !node->checked; }));
    EXPECT_EQ(oak->MeanValue->MemberList.size(), 2);
    EXPECT_FALSE(oak->MeanValue->MemberList.contains(third));
}

// The same key in the other lists with boxes: the import preview's box sits in its first
// column, while the keyboard may stand on the key code.
TEST(X11KeyboardTicks, SpaceTicksTheCurrentRowOfAnImportPreview)
{
    QTemporaryDir dir;
    const QString file = x11::writeFH(dir.filePath(QStringLiteral("one.fh")));
    ASSERT_FALSE(file.isEmpty());
    Program program;
    ASSERT_TRUE(x11::showActive(&program.main));
    program.main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->trigger();
    QPointer<TF_ImportFH> import = program.main.findChild<TF_ImportFH *>();
    ASSERT_TRUE(import);
    const auto importActive = [&] { return x11::isActive(import); };
    ASSERT_TRUE(x11::waitFor(importActive)) << x11::where();
    import->selectPaths({file});
    QTreeWidget *preview = import->VSTP;
    ASSERT_TRUE(x11::waitFor([&] { return preview->topLevelItemCount() == 1; }));
    QTreeWidgetItem *row = preview->topLevelItem(0);
    ASSERT_EQ(row->checkState(0), Qt::Checked);
    ASSERT_TRUE(x11::waitFor(importActive)) << x11::where();
    const int last = preview->columnCount() - 1;
    ASSERT_GT(last, 0);
    preview->setFocus(Qt::OtherFocusReason);
    preview->setCurrentItem(row, last);
    ASSERT_TRUE(x11::waitFor([&] { return preview->hasFocus(); }));

    ASSERT_TRUE(x11::key("space"));
    EXPECT_TRUE(x11::waitFor([&] { return row->checkState(0) == Qt::Unchecked; }));
    ASSERT_TRUE(x11::key("space"));
    EXPECT_TRUE(x11::waitFor([&] { return row->checkState(0) == Qt::Checked; }));
    import->close();
}
