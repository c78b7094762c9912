// The notes editor: it follows the record manager's selection, writes edited notes back,
// leaves unedited ones alone and survives its objects going away.
#include "storage/rtftext.h"
#include "test_recordmanager_window_fixture.h"
#include "testsupport.h"
#include "widgets/richtexteditor.h"
#include "workspace/editnotes.h"
#include "workspace/groupeditor.h"
#include "workspace/projecteditor.h"
#include "workspace/recordeditor.h"
#include "workspace/recordnotespage.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace recwin;

// The notes editor among the shared windows of one test.
struct NotesEnvironment : Environment
{
    NotesEnvironment() { shared.all.append(&notes); }
    TF_EditNotes notes;

    void type(const QString &text)
    {
        QTextEdit *editor = notes.RTFEditor->Editor;
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }
    QString shown() const { return notes.RTFEditor->Editor->toPlainText(); }
    bool emptyAndIdle() const
    {
        return notes.windowTitle() == QStringLiteral("Edit Notes [nothing selected]") &&
               shown().isEmpty() && !notes.RTFEditor->isEnabled() && !notes.boundObject();
    }
};

QString wordProcessorNote()
{
    QFile f(testsupport::testDataDir() + QStringLiteral("/notes/libreoffice.rtf"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromLatin1(f.readAll());
}

} // namespace

TEST(EditNotes, FollowsTheSelectionAndWritesEditedNotesBack)
{
    NotesEnvironment env;
    Window win;
    win.o1->Notes = QStringLiteral("{\\rtf1 first notes}");
    win.select({win.node(win.o1)});
    EXPECT_EQ(env.notes.windowTitle(), QStringLiteral("Edit Notes [o1]"));
    EXPECT_EQ(env.shown(), QStringLiteral("first notes"));
    EXPECT_TRUE(env.notes.RTFEditor->isEnabled());
    env.type(QStringLiteral(" and more"));
    win.w.Changed = false;

    win.select({win.pine->Node});
    EXPECT_EQ(env.notes.windowTitle(), QStringLiteral("Edit Notes [Pine]"));
    EXPECT_TRUE(win.o1->Notes.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_EQ(RtfToPlainText(win.o1->Notes), QStringLiteral("first notes and more"));
    EXPECT_TRUE(win.w.Changed); // the project has something to save now

    // The project node stands for the project.
    win.select({win.tree.root()});
    EXPECT_EQ(env.notes.windowTitle(),
              QStringLiteral("Edit Notes [") + win.w.Project()->Name + QLatin1Char(']'));
    env.type(QStringLiteral("about the site"));
    // Several nodes bind nothing; the project keeps what was typed.
    win.select({win.node(win.o1), win.node(win.o2)});
    EXPECT_TRUE(env.emptyAndIdle());
    EXPECT_EQ(RtfToPlainText(win.w.Project()->Notes), QStringLiteral("about the site"));
}

TEST(EditNotes, UneditedNotesStayByteForByte)
{
    NotesEnvironment env;
    Window win;
    const QString note = wordProcessorNote();
    win.o1->Notes = note;
    win.p1->Notes = QStringLiteral("plain text notes\r\nsecond line");
    win.w.Changed = false;
    for (int round = 0; round < 2; ++round) {
        win.select({win.node(win.o1)});
        EXPECT_TRUE(env.shown().contains(QStringLiteral("Grünholz – 5 € – Ω")));
        win.select({win.node(win.p1)});
        EXPECT_EQ(env.shown(), QStringLiteral("plain text notes\nsecond line"));
        win.select({});
    }
    EXPECT_EQ(win.o1->Notes, note);
    EXPECT_EQ(win.p1->Notes, QStringLiteral("plain text notes\r\nsecond line"));
    EXPECT_FALSE(win.w.Changed);
    // Selecting the bound object again (as a refresh of the tree does) keeps what is typed.
    win.select({win.node(win.o2)});
    env.type(QStringLiteral("typed"));
    win.rm->refreshTree();
    win.select({win.node(win.o2)});
    EXPECT_EQ(env.shown(), QStringLiteral("typed"));
}

TEST(EditNotes, DeletingTheRecordWhoseNoteIsOpenEmptiesTheEditor)
{
    NotesEnvironment env;
    Window win;
    win.select({win.node(win.o1)});
    env.type(QStringLiteral("going soon"));
    env.questions.push(TModalResult::Yes); // "Delete selected records/groups?"
    ASSERT_TRUE(win.run("A_Delete"));
    EXPECT_TRUE(env.emptyAndIdle());
    // The next selection binds as usual.
    win.select({win.node(win.o2)});
    EXPECT_EQ(env.notes.windowTitle(), QStringLiteral("Edit Notes [o2]"));

    // A record that leaves the tree by any other way lets the editor go too.
    win.select({win.node(win.p1)});
    env.type(QStringLiteral("x"));
    auto taken = win.tree.takeNode(win.node(win.p1));
    taken.reset();
    win.rm->refreshTree();
    EXPECT_TRUE(env.emptyAndIdle());
    env.notes.commitNotes();
    env.notes.UpdateNotes();
    EXPECT_TRUE(env.emptyAndIdle());
}

TEST(EditNotes, ClosingOrFreeingTheProjectLosesNothingAndCrashesNothing)
{
    NotesEnvironment env;
    {
        Window win;
        win.select({win.node(win.loose)});
        env.type(QStringLiteral("notes before closing"));
        win.w.Changed = false;
        // The typed notes count as a change: the close asks to save.
        env.questions.push(TModalResult::No);
        EXPECT_TRUE(win.w.close());
        ASSERT_EQ(env.questions.asked.size(), 1);
        EXPECT_TRUE(env.questions.asked[0].startsWith(QStringLiteral("Save project")));
        EXPECT_TRUE(env.emptyAndIdle());
    }
    {
        auto win = std::make_unique<Window>();
        win->select({win->oak->Node});
        env.type(QStringLiteral("unsaved"));
        win.reset(); // the window goes without being closed
        EXPECT_TRUE(env.emptyAndIdle());
        env.notes.commitNotes();
        env.notes.EditObject(nullptr);
        EXPECT_TRUE(env.emptyAndIdle());
    }
}

TEST(EditNotes, AGroupNodeThatGetsAMeanValueStandsForIt)
{
    NotesEnvironment env;
    Window win;
    win.select({win.oak->Node});
    EXPECT_EQ(env.notes.boundObject(), static_cast<TObject *>(win.oak));
    env.type(QStringLiteral("oak site"));
    // The node now shows the group's mean value: the group keeps what was typed, and the
    // still selected node binds the mean value.
    win.buildMean(win.oak, {win.o1, win.o2});
    TRecord *mean = win.oak->MeanValue.get();
    ASSERT_EQ(GetNodeObject(win.oak->Node), static_cast<TObject *>(mean));
    EXPECT_EQ(RtfToPlainText(win.oak->Notes), QStringLiteral("oak site"));
    EXPECT_EQ(env.notes.boundObject(), static_cast<TObject *>(mean));
    EXPECT_TRUE(env.shown().isEmpty());
    // Saving writes what is typed and keeps the editor where it is.
    env.type(QStringLiteral("mean of three"));
    win.w.syncProjectFromWindow();
    EXPECT_EQ(RtfToPlainText(mean->Notes), QStringLiteral("mean of three"));
    EXPECT_EQ(env.notes.boundObject(), static_cast<TObject *>(mean));
    EXPECT_EQ(env.shown(), QStringLiteral("mean of three"));
}

namespace {

// The record editor tells the notes editor of the test what it stored, as in the program.
struct RecordEditorNotes : NotesEnvironment
{
    RecordEditorNotes()
    {
        TF_EditRecord::NotesUpdater() = [this](TRecord *r) { notes.notesStored(r); };
    }
    ~RecordEditorNotes() { TF_EditRecord::NotesUpdater() = nullptr; }

    static TF_EditRecord *open(Window &win, TRecord *r)
    {
        TF_EditRecord *editor =
            TF_EditRecord::Create(&win.w, {r}, TF_EditRecord::AllPages, nullptr);
        editor->show();
        return editor;
    }
    static TRichTextEditor *page(TF_EditRecord *editor) { return editor->RTFEditor->RTFEditor; }
    static void save(TF_EditRecord *editor)
    {
        QPointer<TF_EditRecord> guard(editor);
        editor->B_Close->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
};

} // namespace

TEST(EditNotes, TheRecordEditorEditsNotesAsRichText)
{
    RecordEditorNotes env;
    Window win;
    const QString note = wordProcessorNote();
    win.o1->Notes = note;
    win.select({win.node(win.o1)});

    // Looked at in the record editor and saved: the note stays byte for byte.
    TF_EditRecord *editor = env.open(win, win.o1);
    EXPECT_TRUE(
        env.page(editor)->Editor->toPlainText().contains(QStringLiteral("Grünholz – 5 € – Ω")));
    EXPECT_TRUE(env.page(editor)->ShowControls());
    env.save(editor);
    EXPECT_EQ(win.o1->Notes, note);

    // Typed in bold there: the record holds rich text, and the notes editor shows it.
    editor = env.open(win, win.o1);
    editor->PCE_Edit->setCurrentWidget(editor->TS_Notes);
    QTextEdit *text = env.page(editor)->Editor;
    text->moveCursor(QTextCursor::End);
    env.page(editor)->B_Bold->click();
    QTest::keyClicks(text, QStringLiteral("checked in the lab"));
    env.save(editor);
    ASSERT_NE(win.o1->Notes, note);
    EXPECT_TRUE(win.o1->Notes.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_TRUE(win.o1->Notes.contains(QLatin1String("\\b")));
    const QString plain = RtfToPlainText(win.o1->Notes);
    EXPECT_TRUE(plain.contains(QStringLiteral("Grünholz – 5 € – Ω")));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("checked in the lab")));
    EXPECT_TRUE(env.shown().endsWith(QStringLiteral("checked in the lab")));
    EXPECT_TRUE(win.w.Changed);

    // Cancel stores nothing.
    editor = env.open(win, win.o1);
    QTest::keyClicks(env.page(editor)->Editor, QStringLiteral("never kept"));
    const QString saved = win.o1->Notes;
    editor->B_Cancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(win.o1->Notes, saved);
}

TEST(EditNotes, TypingInTheNotesEditorOutlivesARecordEditorThatLeftTheNotesAlone)
{
    RecordEditorNotes env;
    Window win;
    win.o2->Notes = QStringLiteral("{\\rtf1 kept}");
    win.select({win.node(win.o2)});
    env.type(QStringLiteral(" and typed"));
    TF_EditRecord *editor = env.open(win, win.o2);
    // The record editor starts from what was typed.
    EXPECT_EQ(env.page(editor)->Editor->toPlainText(), QStringLiteral("kept and typed"));
    // Typed on while the record editor is open, which leaves the notes alone.
    env.type(QStringLiteral(" again"));
    editor->CB_Keycode->setEditText(QStringLiteral("o2b"));
    env.save(editor);
    EXPECT_EQ(win.o2->Keycode, QStringLiteral("o2b"));
    EXPECT_EQ(env.shown(), QStringLiteral("kept and typed again"));
    win.select({win.node(win.o1)});
    EXPECT_EQ(RtfToPlainText(win.o2->Notes), QStringLiteral("kept and typed again"));
}

TEST(EditNotes, DeletingARecordWhileBothEditorsShowItsNote)
{
    RecordEditorNotes env;
    Window win;
    win.o3->Notes = QStringLiteral("{\\rtf1 soon gone}");
    win.select({win.node(win.o3)});
    QPointer<TF_EditRecord> editor = env.open(win, win.o3);
    QTest::keyClicks(env.page(editor)->Editor, QStringLiteral("x"));
    env.type(QStringLiteral("y"));
    // Refused while the record editor is open; the notes editor has let go, keeping what
    // was typed in it.
    env.questions.push(TModalResult::Yes); // "Delete selected records/groups?"
    ASSERT_TRUE(win.run("A_Delete"));
    EXPECT_TRUE(
        env.questions.asked.last().startsWith(QStringLiteral("One or more of the selected")));
    EXPECT_TRUE(env.emptyAndIdle());
    ASSERT_EQ(win.tree.allRecords().count(win.o3), 1);
    EXPECT_EQ(RtfToPlainText(win.o3->Notes), QStringLiteral("soon goney"));

    editor->B_Cancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(editor.isNull());
    EXPECT_EQ(RtfToPlainText(win.o3->Notes), QStringLiteral("soon goney"));
    win.select({win.node(win.o3)});
    env.type(QStringLiteral("z"));
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(win.run("A_Delete"));
    EXPECT_EQ(win.tree.allRecords().count(win.o3), 0);
    EXPECT_TRUE(env.emptyAndIdle());
}

TEST(EditNotes, NotesSavedInTheProjectOrGroupEditorShowHereAndWhatIsTypedAfterStays)
{
    NotesEnvironment env;
    Window win;
    win.w.Project()->Notes = QStringLiteral("{\\rtf1 old site}");
    win.oak->Notes = QStringLiteral("{\\rtf1 old oak}");
    const auto appendIn = [](TRecordNotesPage *page, const QString &text) {
        QTextEdit *editor = page->RTFEditor->Editor;
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    };
    struct Case
    {
        const char *name;
        TTreeNode *node;
        std::function<void()> editAndSave; // appends " edited" in the editor, then OK
        std::function<QString()> notes;
        QString before;
    };
    const Case cases[] = {
        {"project editor", win.tree.root(),
         [&] {
             TF_EditProject *editor = win.w.ProjectEditor;
             editor->FormShow();
             appendIn(editor->RTFEditor, QStringLiteral(" edited"));
             QTest::mouseClick(editor->BB_Ok, Qt::LeftButton);
         },
         [&] { return win.w.Project()->Notes; }, QStringLiteral("old site")},
        {"group editor", win.oak->Node,
         [&] {
             win.rm->ShowGroupEditor = [&](TF_EditGroup *editor) {
                 editor->FormShow();
                 appendIn(editor->RTF_Editor, QStringLiteral(" edited"));
                 QTest::mouseClick(editor->B_Apply, Qt::LeftButton);
             };
             ASSERT_TRUE(win.run("A_Properties"));
         },
         [&] { return win.oak->Notes; }, QStringLiteral("old oak")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        win.select({c.node});
        // Typed here first: the editor starts from it.
        env.type(QStringLiteral(" typed"));
        c.editAndSave();
        EXPECT_EQ(env.shown(), c.before + QStringLiteral(" typed edited"));
        // Typed here after OK, then the selection moves on: both changes are kept.
        env.type(QStringLiteral(" and after"));
        win.select({win.node(win.o1)});
        EXPECT_EQ(RtfToPlainText(c.notes()), c.before + QStringLiteral(" typed edited and after"));
    }
}
