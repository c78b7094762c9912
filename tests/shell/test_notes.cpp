// The notes editor in the running program: bound to the projects the main window opens,
// docked by "&Notes", and notes nobody edited come back byte for byte through saving.
#include "base/progress.h"
#include "base/questions.h"
#include "base/windows1252.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "shellenv.h"
#include "storage/datafolder.h"
#include "storage/projectfilewriter.h"
#include "storage/rtftext.h"
#include "testsupport.h"
#include "widgets/filedialogs.h"
#include "widgets/richtexteditor.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The main window with the shared windows of a run, the notes editor among them.
struct Env : shelltest::Env
{
    Env()
    {
        CreateSharedWindows(shared, &main, {});
        SetSharedWindows(&shared);
        notes = shared.find<TF_EditNotes>(QStringLiteral("F_EditNotes"));
    }
    ~Env() { SetSharedWindows(nullptr); }
    TSharedWindows shared;
    TF_EditNotes *notes = nullptr;
};

// The Notes attributes of a project file, in file order.
QStringList notesAttributes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList out;
    auto it = QRegularExpression(QStringLiteral("\\bNotes=\"([^\"]*)\"")).globalMatch(text);
    while (it.hasNext())
        out.append(it.next().captured(1));
    return out;
}

} // namespace

TEST(NotesInTheProgram, UneditedNotesComeBackByteForByteThroughSaving)
{
    Env env;
    ASSERT_NE(env.notes, nullptr);
    QFile fixture(testsupport::testDataDir() + QStringLiteral("/notes/libreoffice.rtf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString path = env.tmp.filePath(QStringLiteral("notes.d4p"));
    {
        TProject p;
        p.Name = QStringLiteral("Notes site");
        p.Notes = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
            "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 Site \\'e9t\\'e9\\par\r\n}\r\n");
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("Oak");
        group->Notes = windows1252::decode("plain \x81 text\r\nwith caf\xE9");
        TTreeNode *groupNode = p.Tree().AddItem(nullptr, std::move(group));
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("R1");
        r->Notes = windows1252::decode(fixture.readAll());
        for (int i = 0; i < 10; ++i)
            r->AddYear(100 + i, 1, 0, 0, QString(), false);
        p.Tree().AddItem(groupNode, std::move(r));
        TSilentProgress quiet;
        ASSERT_EQ(SaveProjectFile(p, path, false, quiet), 0);
    }
    const QStringList stored = notesAttributes(path);
    ASSERT_GE(stored.size(), 3);

    TF_Project *w = env.main.LoadProject(path, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(env.notes->windowTitle(),
              QStringLiteral("Edit Notes [") + w->Project()->Name + QLatin1Char(']'));
    EXPECT_EQ(env.notes->RTFEditor->Editor->toPlainText(), QStringLiteral("Site été\n"));
    TRecordTree &tree = w->Project()->Tree();
    TRecord *record = tree.allRecords().constLast();
    TGroup *group = tree.allGroups().constFirst();
    // Looked at, never edited.
    w->RecMan->selectNodes({record->Node}, false);
    EXPECT_TRUE(
        env.notes->RTFEditor->Editor->toPlainText().contains(QStringLiteral("Grünholz – 5 € – Ω")));
    w->RecMan->selectNodes({group->Node}, false);
    w->RecMan->selectNodes({tree.root()}, false);
    w->RecMan->selectNodes({record->Node}, false);

    const QString copy = env.tmp.filePath(QStringLiteral("copy.d4p"));
    env.files.answers.push_back(copy);
    ASSERT_TRUE(env.main.SaveProjectAs(w));
    EXPECT_EQ(notesAttributes(copy), stored);

    // An edited note is written anew, the others stay as they were.
    QTextEdit *editor = env.notes->RTFEditor->Editor;
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("checked again"));
    ASSERT_TRUE(env.main.SaveProject(w));
    const QStringList saved = notesAttributes(copy);
    ASSERT_EQ(saved.size(), stored.size());
    int changed = 0;
    for (int i = 0; i < saved.size(); ++i)
        changed += saved[i] != stored[i];
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(RtfToPlainText(record->Notes).contains(QStringLiteral("checked again")));
    // The editor stays on the record after saving.
    EXPECT_EQ(env.notes->windowTitle(), QStringLiteral("Edit Notes [R1]"));
    EXPECT_FALSE(w->Changed);

    // A new project window binds the editor to its project.
    TF_Project *fresh = env.main.NewProjectWindow();
    EXPECT_EQ(env.notes->boundObject(), static_cast<TObject *>(fresh->Project()));
}

TEST(NotesInTheProgram, NotesActionDocksAndFloats)
{
    Env env;
    ASSERT_NE(env.main.A_Notes, nullptr);
    EXPECT_EQ(env.main.A_Notes->shortcut(), QKeySequence(Qt::Key_F9));
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    EXPECT_FALSE(env.notes->isVisible());

    env.main.A_Notes->trigger();
    EXPECT_TRUE(env.notes->isVisible());
    EXPECT_FALSE(env.notes->isFloating());
    EXPECT_TRUE(env.notes->Docked);
    EXPECT_EQ(env.main.dockWidgetArea(env.notes), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(env.main.A_Notes->isChecked());

    env.main.A_Notes->trigger();
    EXPECT_FALSE(env.notes->isVisible());
    EXPECT_TRUE(env.notes->isFloating());
    EXPECT_FALSE(env.notes->Docked);
    EXPECT_FALSE(env.main.A_Notes->isChecked());

    // The settings bring it back floating where it was, with its typing font.
    TGlobalSettings &s = Globals().Settings;
    s.EditNotesVisible = true;
    s.EditNotesDocked = false;
    s.EditNotesX1 = 40;
    s.EditNotesY1 = 50;
    s.EditNotesX2 = 420;
    s.EditNotesY2 = 260;
    s.EditNotesFontSize = 13;
    s.EditNotesFontColor = 0x0000FF; // red, as 0x00BBGGRR
    env.notes->applySettings();
    EXPECT_TRUE(env.notes->isVisible());
    EXPECT_TRUE(env.notes->isFloating());
    EXPECT_EQ(env.notes->RTFEditor->FontSize, 13);
    EXPECT_EQ(env.notes->RTFEditor->FontColor, QColor(255, 0, 0));
    s = TGlobalSettings{};
    env.notes->storeSettings();
    EXPECT_TRUE(s.EditNotesVisible);
    EXPECT_FALSE(s.EditNotesDocked);
    EXPECT_EQ(s.EditNotesX2, 420);
    EXPECT_EQ(s.EditNotesFontSize, 13);
    EXPECT_EQ(s.EditNotesFontColor, 0x0000FF);
    // Shown by the settings, the action hides it.
    env.main.A_Notes->trigger();
    EXPECT_FALSE(env.notes->isVisible());
    EXPECT_FALSE(env.main.A_Notes->isChecked());
}

TEST(NotesInTheProgram, TurningToAnotherProjectWindowRebindsTheNotesEditor)
{
    Env env;
    env.main.show();
    env.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&env.main));
    // Two projects, each with its record selected in its tree.
    const auto openWith = [&](const QString &name, const QString &keycode) {
        TF_Project *w = env.main.NewProjectWindow();
        w->Project()->Name = name;
        auto r = std::make_unique<TRecord>();
        r->Keycode = keycode;
        r->AddYear(100, 1, 0, 0, QString(), false);
        TRecord *record = r.get();
        w->AddItem(nullptr, std::move(r));
        w->RecMan->selectNodes({w->Project()->Tree().GetNode(record)}, false);
        return std::pair{w, record};
    };
    const auto [first, firstRecord] = openWith(QStringLiteral("First"), QStringLiteral("F1"));
    const auto [second, secondRecord] = openWith(QStringLiteral("Second"), QStringLiteral("S1"));
    ASSERT_EQ(env.notes->boundObject(), static_cast<TObject *>(secondRecord));
    env.main.UpdateProjectList();

    // Back to the first project by the Projects menu; its record is selected already, so
    // clicking it changes no selection.
    const auto projectsEntry = [&](const QString &name) {
        QAction *found = nullptr;
        for (QAction *a : env.main.MI_Projects->actions()) {
            if (a->text().startsWith(name + QLatin1Char(' ')))
                found = a;
        }
        return found;
    };
    ASSERT_NE(projectsEntry(QStringLiteral("First")), nullptr);
    projectsEntry(QStringLiteral("First"))->trigger();
    ASSERT_EQ(env.main.ActiveProjectForm(), first);
    EXPECT_EQ(env.notes->windowTitle(), QStringLiteral("Edit Notes [F1]"));
    QTextEdit *editor = env.notes->RTFEditor->Editor;
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("about F1"));
    env.notes->commitNotes();
    EXPECT_EQ(RtfToPlainText(firstRecord->Notes), QStringLiteral("about F1"));
    EXPECT_TRUE(secondRecord->Notes.isEmpty());
    EXPECT_TRUE(first->Changed);

    // Coming back to the same window (the main window active again) keeps the binding; the
    // other window without a selection binds its project.
    second->RecMan->selectNodes({}, false);
    projectsEntry(QStringLiteral("Second"))->trigger();
    EXPECT_EQ(env.notes->windowTitle(), QStringLiteral("Edit Notes [Second]"));
    EXPECT_EQ(env.notes->boundObject(), static_cast<TObject *>(second->Project()));
    for (TF_Project *w : {first, second})
        w->Changed = false;
}

// The caption names the project by its name as it is now (renamed in the project editor),
// never by the file name that its window and its tree show.
TEST(NotesInTheProgram, TheCaptionFollowsARenamedProject)
{
    Env env;
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    TF_Project *w = env.main.NewProjectWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(env.notes->windowTitle(),
              QStringLiteral("Edit Notes [") + w->Project()->Name + QLatin1Char(']'));

    w->showProjectEditor();
    ASSERT_TRUE(w->ProjectEditor);
    w->ProjectEditor->E_ProjectName->setText(QStringLiteral("Oak site"));
    w->ProjectEditor->BB_OkClick();
    EXPECT_EQ(env.notes->windowTitle(), QStringLiteral("Edit Notes [Oak site]"));

    env.files.answers.push_back(env.tmp.filePath(QStringLiteral("renamed.d4p")));
    ASSERT_TRUE(env.main.SaveProjectAs(w));
    ASSERT_TRUE(Globals().Settings.DisplayProjectFilename);
    EXPECT_EQ(w->windowTitle().section(QLatin1Char(' '), 0, 0), QStringLiteral("renamed.d4p"));
    EXPECT_EQ(env.notes->windowTitle(), QStringLiteral("Edit Notes [Oak site]"));
}

// Docked or floating, the notes editor is never higher than the main window's height less 100
// pixels; below that it keeps the height it is given. The main window's bars are hidden, so
// that its layout leaves the docked editor room beyond that height.
TEST(NotesInTheProgram, NeverHigherThanTheMainWindowLessAHundred)
{
    Env env;
    env.main.resize(900, 700);
    for (QToolBar *bar : env.main.findChildren<QToolBar *>())
        bar->hide();
    env.main.statusBar()->hide();
    env.main.menuBar()->hide();
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    env.main.A_Notes->trigger();
    ASSERT_TRUE(env.notes->Docked);
    // Shown docked for the first time, it takes a quarter of the height; then it is ours.
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.notes->height() == env.main.height() / 4; }));
    // Every resize and the cut it may bring are laid out; no timer is involved.
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    const int limit = env.main.height() - 100;
    const struct
    {
        bool floating;
        int requested;
        int expected;
    } cases[] = {
        {false, limit - 20, limit - 20},
        {false, limit + 20, limit},
        {true, limit - 20, limit - 20},
        {true, limit + 20, limit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.floating ? "floating " : "docked ") << c.requested);
        env.notes->setDocked(!c.floating);
        ASSERT_EQ(env.notes->isFloating(), c.floating);
        if (c.floating)
            env.notes->resize(env.notes->width(), c.requested);
        else
            env.main.resizeDocks({env.notes}, {c.requested}, Qt::Vertical);
        settle();
        EXPECT_EQ(env.notes->height(), c.expected);
    }
}

// Notes dragged high in a high main window, then the window made low: the notes give way, ten
// pixels at a time, until the window keeps 200 pixels above them, so the projects keep room.
TEST(NotesInTheProgram, GiveWayWhenTheMainWindowIsMadeLow)
{
    Env env;
    env.main.resize(1000, 1000);
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    env.main.A_Notes->trigger();
    ASSERT_TRUE(env.notes->Docked);
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return env.notes->isVisible(); }));
    settle();
    env.main.resizeDocks({env.notes}, {850}, Qt::Vertical);
    settle();
    ASSERT_EQ(env.notes->height(), 850);

    // Lower and lower: each time the window had too little room left above the notes.
    for (const int low : {800, 650, 600}) {
        SCOPED_TRACE(low);
        env.main.resize(1000, low);
        settle();
        ASSERT_EQ(env.main.height(), low);
        const int left = env.main.height() - env.notes->height();
        EXPECT_GE(left, 200);
        EXPECT_LT(left, 200 + 10); // no more than the last step
    }
    // The notes never go below their own least height, however little room.
    EXPECT_GE(env.notes->height(), env.notes->minimumHeight());
}
