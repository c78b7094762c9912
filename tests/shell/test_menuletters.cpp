// The menus from the keyboard: within one menu every Alt letter belongs to one entry, so that
// typing it picks the entry instead of moving between the entries that share it.
#include "shellenv.h"

#include "altletterscheck.h"

#include "shell/setupdialog.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"

#include <QPointer>

#include <QTest>

TEST(MenuLetters, NoTwoEntriesOfAMenuOfTheMainWindowOrItsDialogsShareALetter)
{
    shelltest::Env env;
    // With a project window open: its record manager's and panes' menus too.
    TF_Project *project = env.showWithProject(1);
    ASSERT_TRUE(project);
    TRecord *record = project->Project()->Tree().allRecords().value(0);
    ASSERT_TRUE(record);
    env.main.AM_MainUpdate();
    altletters::checkEveryMenu(&env.main);

    // The dialogs with pop-up menus of their own: the settings' lists, the record editor's.
    TF_Setup setup(&env.main);
    altletters::checkEveryMenu(&setup);
    QPointer<TF_EditRecord> editor =
        TF_EditRecord::Create(project, {record}, TF_EditRecord::AllPages, nullptr);
    ASSERT_TRUE(editor);
    altletters::checkEveryMenu(editor);
    editor->close();
}
