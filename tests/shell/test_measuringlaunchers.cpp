// The main window's measuring launchers: their menu entries and enabling rules, and the
// new record's way through the header editor and the device's window into the tree (or
// out of it again).
#include "devices/iowarriorchip.h"
#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/vantrelwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <vector>

#include "scriptedanswers.h"

namespace {

QAction *launcher(TF_DORVAMain &window, const char *name)
{
    auto *import = window.menuBar()->findChild<QMenu *>(QStringLiteral("MI_Import"));
    if (!import)
        return nullptr;
    for (QAction *a : import->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// Answers the header editor and then the device's window, and notes what was shown.
struct ScriptedLaunch
{
    int editorAnswer = QDialog::Accepted;
    int windowAnswer = 1;
    std::vector<QString> shown;
    bool editorHeaderOnly = false;

    int operator()(QDialog *dialog)
    {
        shown.push_back(dialog->metaObject()->className());
        if (auto *editor = qobject_cast<TF_EditRecord *>(dialog)) {
            editorHeaderOnly = editor->Tag == TF_EditRecord::HeaderPages;
            return editorAnswer;
        }
        dialog->setResult(windowAnswer);
        return windowAnswer;
    }
};

} // namespace

TEST(MeasuringLaunchers, OnTheImportMenuEachWithItsRule)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    QAction *vantrel = launcher(window, "A_Vantrel");
    QAction *mitutoyo = launcher(window, "A_Mitutoyo");
    QAction *quadra = launcher(window, "A_QuadraCheck");
    ASSERT_NE(vantrel, nullptr);
    ASSERT_NE(mitutoyo, nullptr);
    ASSERT_NE(quadra, nullptr);
    EXPECT_EQ(mitutoyo->text(), QStringLiteral("Mituto&yo DMX Serial interface"));
    EXPECT_EQ(quadra->text(), QStringLiteral("Qu&adraCheck QC Series"));

    window.AM_MainUpdate();
    EXPECT_FALSE(vantrel->isEnabled()); // no project
    // Without a project the serial launchers do nothing.
    ScriptedLaunch script;
    window.ExecDialog = std::ref(script);
    mitutoyo->trigger();
    quadra->trigger();
    EXPECT_TRUE(script.shown.empty());

    TF_Project *project = window.NewProjectWindow();
    window.AM_MainUpdate();
    EXPECT_EQ(vantrel->isEnabled(), CounterInterfaceSupported());
    EXPECT_TRUE(mitutoyo->isEnabled());
    EXPECT_TRUE(quadra->isEnabled());
    project->Changed = false;
    window.close();
}

TEST(MeasuringLaunchers, TheRecordStaysOnlyWhenTheWindowKeepsIt)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    TF_Project *project = window.NewProjectWindow();
    const auto records = [project] { return project->Project()->Tree().allRecords(); };

    struct Case
    {
        TF_DORVAMain::TMeasuringDevice device;
        const char *windowClass;
    };
    const Case cases[] = {
        {TF_DORVAMain::TMeasuringDevice::Vantrel, "TF_Vantrel"},
        {TF_DORVAMain::TMeasuringDevice::Mitutoyo, "TF_Mitutoyo"},
        {TF_DORVAMain::TMeasuringDevice::QuadraCheck, "TF_QuadraCheck"},
    };
    int kept = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowClass);
        // The header editor cancelled: no trace in the tree, no device window.
        ScriptedLaunch cancelled;
        cancelled.editorAnswer = QDialog::Rejected;
        window.ExecDialog = std::ref(cancelled);
        window.MeasureNewRecord(c.device);
        EXPECT_EQ(cancelled.shown.size(), 1u);
        EXPECT_TRUE(cancelled.editorHeaderOnly);
        EXPECT_EQ(records().size(), kept);

        // The device's window discards: the record is taken out again.
        ScriptedLaunch discarded;
        discarded.windowAnswer = 2;
        window.ExecDialog = std::ref(discarded);
        window.MeasureNewRecord(c.device);
        ASSERT_EQ(discarded.shown.size(), 2u);
        EXPECT_EQ(discarded.shown[1], QLatin1String(c.windowClass));
        EXPECT_EQ(records().size(), kept);

        // Kept: the record "New record" stays in the tree.
        ScriptedLaunch keptLaunch;
        window.ExecDialog = std::ref(keptLaunch);
        window.MeasureNewRecord(c.device);
        ++kept;
        ASSERT_EQ(records().size(), kept);
        EXPECT_EQ(records().last()->Keycode, QStringLiteral("New record"));
        EXPECT_EQ(TF_EditRecord::EditorOf(records().last()), nullptr);
    }
    project->Changed = false;
    window.close();
}
