// "Find records" with the keys and the window manager a user has: the results are chosen from
// the keyboard as by a click, and the window keeps the keyboard after its own message.
#include "x11program.h"
#include "x11questions.h"
#include "x11support.h"

#include "model/project.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

namespace {

// The main window with a project of three records R0, R1, R2 and "Find records" opened on it
// from the main window's command, with the keyboard.
struct SearchProgram
{
    x11::Program program;
    TF_Project *project = nullptr;
    QPointer<TF_SearchRecords> search;

    bool start()
    {
        if (!x11::showActive(&program.main))
            return false;
        project = program.projectWithRecords(3);
        if (!project)
            return false;
        program.main.findChild<QAction *>(QStringLiteral("A_SearchRecords"))->trigger();
        search = ExistingSearchRecordsWindow();
        return search && x11::waitFor([this] { return x11::isActive(search); });
    }
    // The key code criterion typed in, the keyboard left in its field.
    bool typeKeycode(const QString &text)
    {
        search->E_Keycode->setFocus(Qt::OtherFocusReason);
        return x11::waitFor([this] { return search->E_Keycode->hasFocus(); }) && x11::type(text) &&
               x11::waitFor([&] { return search->E_Keycode->text() == text; });
    }
    ~SearchProgram()
    {
        if (search)
            search->hide();
    }
};

} // namespace

// The road of the issue: a search finds nothing, its message is closed by a click, and the
// keyboard is the search window's again, in the field it was in: Escape closes the window.
TEST(SearchRecordsX11, AfterTheNothingFoundMessageTheKeyboardIsBackAndEscapeCloses)
{
    x11::RealQuestions real;
    SearchProgram s;
    ASSERT_TRUE(s.start()) << x11::where();
    ASSERT_TRUE(s.typeKeycode(QStringLiteral("zz")));
    ASSERT_TRUE(s.search->CB_Keycode->isChecked());

    const x11::BoxOutcome box = x11::answerByClick([] { x11::key("alt+s"); });
    EXPECT_EQ(box.parent, s.search.data());
    EXPECT_TRUE(box.closedByClick);
    EXPECT_TRUE(x11::waitFor([&] {
        return x11::isActive(s.search) && s.search->E_Keycode->hasFocus();
    })) << x11::where();

    ASSERT_TRUE(x11::key("Escape"));
    EXPECT_TRUE(x11::waitFor([&] { return !s.search->isVisible(); })) << x11::where();
}

// The results are chosen from the keyboard: after a search the list has it, Down moves onto
// a result and selects its record in the record tree, as a click does; Return chooses the
// current result again; from "Search" one Tab reaches the list.
TEST(SearchRecordsX11, ResultsAreChosenWithTheArrowsAndReturn)
{
    SearchProgram s;
    ASSERT_TRUE(s.start()) << x11::where();
    TF_RecordManager *rm = s.project->RecMan;
    const QList<TRecord *> records = s.project->Project()->Tree().allRecords();
    ASSERT_EQ(records.size(), 3);
    const auto treeSelects = [&](const TRecord *r) {
        return x11::waitFor([&] { return rm->selectedNodes() == QList<TTreeNode *>{r->Node}; });
    };
    rm->selectNodes({records[2]->Node}, false);
    ASSERT_TRUE(s.typeKeycode(QStringLiteral("R")));

    ASSERT_TRUE(x11::key("alt+s"));
    ASSERT_TRUE(x11::waitFor([&] { return s.search->VST->model()->rowCount() == 3; }));
    EXPECT_TRUE(x11::waitFor([&] { return s.search->VST->hasFocus(); })) << x11::where();
    EXPECT_TRUE(rm->selectedNodes().isEmpty()) << "the search cleared the tree's selection";

    ASSERT_TRUE(x11::key("Down"));
    EXPECT_TRUE(treeSelects(records[0])) << x11::where();
    ASSERT_TRUE(x11::key("Down"));
    EXPECT_TRUE(treeSelects(records[1])) << x11::where();
    // The tree's selection moved elsewhere meanwhile: Return chooses the result again.
    rm->selectNodes({records[2]->Node}, false);
    ASSERT_TRUE(x11::key("Return"));
    EXPECT_TRUE(treeSelects(records[1])) << x11::where();
    EXPECT_TRUE(s.search->isVisible());

    s.search->B_Search->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(x11::waitFor([&] { return s.search->B_Search->hasFocus(); }));
    ASSERT_TRUE(x11::key("Tab"));
    EXPECT_TRUE(x11::waitFor([&] { return s.search->VST->hasFocus(); })) << x11::where();
}
