// The project's own dialogs with the keys a user has, on a real X server with a window
// manager: "Edit project" opened from the main window's menu.
#include "x11menus.h"
#include "x11program.h"
#include "x11support.h"

#include "base/questions.h"
#include "model/project.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"

#include <QLineEdit>
#include <QScopeGuard>

// Escape in "Edit project" closes it as "Ok" does: what was typed is kept, the project is
// marked changed, and the keyboard goes back to the main window.
TEST(ProjectDialogsX11, EscapeInEditProjectKeepsWhatWasTyped)
{
    x11::Program program;
    TScriptedQuestions questions;
    SetQuestions(&questions);
    const auto cleanup = qScopeGuard([] {
        x11::closeMenus();
        SetQuestions(nullptr);
    });
    TF_DORVAMain &main = program.main;
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = program.projectWithRecords(1);
    ASSERT_TRUE(project);
    ASSERT_TRUE(x11::waitFor([&] { return main.ActiveProjectForm() == project; }));
    const QString before = project->Project()->Name;
    ASSERT_NE(before, QStringLiteral("Renamed"));
    project->Changed = false;

    ASSERT_TRUE(x11::typeMenuRoad(main, "A_EditProject"));
    TF_EditProject *editor = project->ProjectEditor;
    ASSERT_TRUE(x11::hasKeyboard(editor)) << x11::where();
    ASSERT_TRUE(x11::key("alt+p"));
    ASSERT_TRUE(x11::waitFor([&] { return editor->E_ProjectName->hasFocus(); })) << x11::where();
    ASSERT_TRUE(x11::key("ctrl+a"));
    ASSERT_TRUE(x11::type(QStringLiteral("Renamed")));
    ASSERT_TRUE(x11::waitFor([&] { return editor->E_ProjectName->text() == "Renamed"; }));
    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(x11::waitFor([&] { return !editor->isVisible(); })) << x11::where();
    EXPECT_EQ(project->Project()->Name, QStringLiteral("Renamed"));
    EXPECT_TRUE(project->Changed);
    EXPECT_TRUE(x11::waitFor([&] { return x11::isActive(&main); })) << x11::where();
    EXPECT_TRUE(questions.asked.isEmpty()) << questions.asked.join(QLatin1Char('|')).toStdString();
}
