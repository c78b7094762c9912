// The main window's record commands and the key-field dialogs of the settings.
#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/createrecorddialog.h"
#include "shell/dorvamain.h"
#include "shell/editkeyfielddialog.h"
#include "shell/selectkeyfieldsdialog.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

// Returns every record in the project's tree; the tests take the last one as the newest.
QList<TRecord *> recordsOf(TF_Project *project)
{
    return project->Project()->Tree().allRecords();
}

// Closes each record editor of the project, then runs the deletions that closing queued, so no
// editor is left for the next check.
void closeEditors(TF_Project *project)
{
    for (TF_EditRecord *e : project->findChildren<TF_EditRecord *>())
        e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(RecordCommands, NewRecordsComeUnderTheInsertionPointAndOpenTheEditor)
{
    // Resets the globals so that settings changed by other tests do not leak in.
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    // LoadSettingsOnShow is cleared so that stored settings do not change the window under test.
    window.LoadSettingsOnShow = false;
    QAction *random = window.MI_Edit->findChild<QAction *>(QStringLiteral("A_CreateRecord"));
    ASSERT_NE(random, nullptr);
    // AM_MainUpdate recomputes which actions are enabled; it is called again after the project is
    // made.
    window.AM_MainUpdate();
    EXPECT_FALSE(random->isEnabled());   // no project
    window.A_CreateEmptyRecordExecute(); // does nothing without one
    TF_Project *project = window.NewProjectWindow();
    window.AM_MainUpdate();
    EXPECT_TRUE(random->isEnabled());

    // An empty record gets the key code "New record" and an end year of 1.
    window.MI_Edit->findChild<QAction *>(QStringLiteral("A_CreateEmptyRecord"))->trigger();
    ASSERT_EQ(recordsOf(project).size(), 1);
    TRecord *empty = recordsOf(project).first();
    EXPECT_EQ(empty->Keycode, QStringLiteral("New record"));
    EXPECT_EQ(empty->EndYear(), 1);
    EXPECT_TRUE(project->Changed);
    TF_EditRecord *editor = TF_EditRecord::EditorOf(empty);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Tag, TF_EditRecord::AllPages);
    // With no rings yet, the data editing button starts checked.
    EXPECT_TRUE(editor->SB_EditData->isChecked()); // no rings yet
    closeEditors(project);

    // Random data, without the editor afterwards.
    window.ExecDialog = [](QDialog *dialog) {
        auto *d = qobject_cast<TF_CreateRecord *>(dialog);
        EXPECT_NE(d, nullptr);
        d->E_Keycode->setText(QStringLiteral("RND"));
        d->SE_Length->setValue(50);
        d->SE_Date->setValue(1999);
        d->RB_RandomNumber->setChecked(true);
        d->SE_MinValue->setValue(20);
        d->SE_MaxValue->setValue(25);
        d->CB_EditAfter->setChecked(false);
        return int(QDialog::Accepted);
    };
    random->trigger();
    ASSERT_EQ(recordsOf(project).size(), 2);
    const TRecord *made = recordsOf(project).last();
    EXPECT_EQ(made->Keycode, QStringLiteral("RND"));
    EXPECT_EQ(made->DData()->length(), 50);
    EXPECT_EQ(made->EndYear(), 1999);
    // All values must lie in 20 to 24, so the maximum of 25 is never produced.
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(made->DData()->Data.GetItem(i), 20);
        EXPECT_LE(made->DData()->Data.GetItem(i), 24);
    }
    EXPECT_EQ(TF_EditRecord::EditorOf(made), nullptr);

    // Cancelled: nothing new.
    window.ExecDialog = [](QDialog *) { return int(QDialog::Rejected); };
    random->trigger();
    EXPECT_EQ(recordsOf(project).size(), 2);

    // The template editor opens on the first template.
    window.ExecDialog = [](QDialog *dialog) {
        auto *t = qobject_cast<TF_EditHeaderTemplates *>(dialog);
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(t->Tag, 0);
        return int(QDialog::Accepted);
    };
    window.MI_Edit->findChild<QAction *>(QStringLiteral("A_EditHeaderTemplates"))->trigger();
    // Changed is cleared so that closing the window finds no unsaved project to ask about.
    project->Changed = false;
    window.close();
}

TEST(RecordCommands, KeyfieldNeedsANameWithoutEquals)
{
    testsupport::ScriptedQuestions answers;
    TF_EditKeyfield dialog;
    dialog.show();
    EXPECT_FALSE(dialog.B_Ok->isEnabled()); // until a type is chosen
    // Index 2 chooses a type, and propertyType later reports 3, one more than the index.
    dialog.CB_PropertyType->setCurrentIndex(2);
    EXPECT_TRUE(dialog.B_Ok->isEnabled());
    struct Case
    {
        const char *name;
        bool accepted;
    };
    // The cases are an empty name, blanks only, a name containing "=", and a valid name padded
    // with spaces.
    const Case cases[] = {{"", false}, {"   ", false}, {"a=b", false}, {" Bark ", true}};
    for (const Case &c : cases) {
        // The result is reset and the dialog shown again on each pass, since an accepted click
        // hides the dialog and leaves Accepted set.
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        dialog.E_PropertyName->setText(QLatin1String(c.name));
        // The question count is taken before the click; each rejected name must add a question.
        const qsizetype asked = answers.questions.asked.size();
        dialog.B_Ok->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(answers.questions.asked.size() > asked, !c.accepted) << c.name;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name;
    }
    // The accepted name is kept without its surrounding spaces.
    EXPECT_EQ(dialog.propertyName(), QStringLiteral("Bark"));
    EXPECT_EQ(dialog.propertyType(), 3);
}

TEST(RecordCommands, AtMostFiveAdditionalColumns)
{
    Globals().reset();
    // Six catalog entries, A to F, are one more than the five column slots.
    for (const char *name : {"A", "B", "C", "D", "E", "F"}) {
        auto p = std::make_unique<THeaderProperty>();
        p->Name = QLatin1String(name);
        Globals().KeyfieldCatalog.push_back(std::move(p));
    }
    // Slot 1 names C, so C is the only entry selected when the dialog opens.
    Globals().AdditionalColumnNames[1] = QStringLiteral("C");
    TF_SelectKeyfields dialog;
    dialog.show();
    EXPECT_EQ(dialog.LB_KeyFieldsAvailable->count(), 6);
    ASSERT_EQ(dialog.LB_KeyFieldsSelected->count(), 1);
    const auto add = [&dialog](int row) {
        dialog.LB_KeyFieldsAvailable->setCurrentRow(row);
        dialog.BB_Add->click();
    };
    add(2); // C again: not twice
    EXPECT_EQ(dialog.LB_KeyFieldsSelected->count(), 1);
    for (int row : {0, 1, 3, 4, 5}) // the sixth does nothing
        add(row);
    // After adding A, B, D and E the list holds five: C, A, B, D, E.
    EXPECT_EQ(dialog.LB_KeyFieldsSelected->count(), 5);
    dialog.LB_KeyFieldsSelected->setCurrentRow(0);
    // Removing row 0 drops C, which leaves A, B, D and E.
    dialog.BB_Remove->click();
    dialog.B_OkClick();
    // B_OkClick writes the selection back from slot 0, and the unused fifth slot is empty.
    EXPECT_EQ(Globals().AdditionalColumnNames.mid(0, 5),
              (QStringList{"A", "B", "D", "E", QString()}));
    // The reset removes the added catalog entries before other tests run.
    Globals().reset();
}
