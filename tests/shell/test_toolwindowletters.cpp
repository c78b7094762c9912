// The tool windows from the keyboard: every button carries an Alt letter of its own within
// its window, and an Alt letter typed in a tool window never opens a menu of the main window
// behind it.
#include "shellenv.h"

#include "altletterscheck.h"

#include "devices/ui/recordnoteswindow.h"
#include "shell/errorlog.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "widgets/textviewer.h"
#include "workspace/clipboardwindow.h"
#include "workspace/editnotes.h"
#include "workspace/graphcontrols.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/printwindow.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/setrefsamwindow.h"
#include "workspace/statreportwindow.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

struct ToolWindow
{
    const char *name;
    std::function<QWidget *()> open;
};

// The main window's menus and their letters.
QList<QKeySequence> mainMenuLetters(QMainWindow &main)
{
    QList<QKeySequence> out;
    for (QAction *a : main.menuBar()->actions())
        if (a->menu() && !QKeySequence::mnemonic(a->text()).isEmpty())
            out.append(QKeySequence::mnemonic(a->text()));
    return out;
}

} // namespace

TEST(ToolWindowLetters, EveryToolWindowKeepsItsAltLettersToItself)
{
    shelltest::Env env;
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    TF_Project *project = env.main.NewProjectWindow();
    ASSERT_TRUE(project);
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("R%1").arg(i);
        for (int y = 0; y < 20; ++y)
            r->AddYear(100 + y, 1, 0, 0, QString(), true);
        project->AddItem(nullptr, std::move(r));
    }
    QMainWindow *main = &env.main;
    const QList<QKeySequence> menus = mainMenuLetters(env.main);
    ASSERT_GE(menus.size(), 5);

    const ToolWindow windows[] = {
        {"Sync", [&] { return static_cast<QWidget *>(project->syncWindow()); }},
        {"MultiSync", [&] { return static_cast<QWidget *>(project->openMultiSync(0)); }},
        {"segmented correlation",
         [&] { return static_cast<QWidget *>(project->openSegmentedCorrelation(nullptr, {})); }},
        {"group mean-value check", [&] { return new TF_CGMV(main); }},
        {"missing rings", [&] { return new TF_MissingRings(main); }},
        {"monitoring", [&] { return new TF_Monitoring(main); }},
        {"earlywood and latewood", [&] { return new TF_EWLW(main); }},
        {"neighbour check", [&] { return new TF_CheckNeighbour(main); }},
        {"grid report", [&] { return new TF_GridReport(main); }},
        {"reference and sample", [&] { return new TF_SetRefSam(main); }},
        {"statistics report", [&] { return new TF_StatReport(main); }},
        {"print", [&] { return new TF_PrintEx(main); }},
        {"record search", [&] { return new TF_SearchRecords(main); }},
        {"clipboard", [&] { return new TF_Clipboard(TRecordClipboard::Mode::Clipboard, main); }},
        {"undo", [&] { return new TF_Clipboard(TRecordClipboard::Mode::Undo, main); }},
        {"system messages", [&] { return new TF_ErrorLog(main); }},
        {"project editor", [&] { return static_cast<QWidget *>(project->ProjectEditor); }},
        {"graph controls", [&] { return static_cast<QWidget *>(project->FW_GraphControls); }},
        {"text viewer", [&] { return new TF_Report(main); }},
        {"measuring notes", [&] { return new TF_RecordNotes(main); }},
        {"notes editor, floating",
         [&] {
             auto *notes = new TF_EditNotes(main);
             notes->setFloating(true);
             return notes;
         }},
    };
    for (const ToolWindow &w : windows) {
        SCOPED_TRACE(w.name);
        QPointer<QWidget> window = w.open();
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        altletters::checkEveryPage(window);

        // A letter of the main window's menus that the window does not use: nothing opens.
        const QList<QKeySequence> own = altletters::lettersUsed(window);
        QWidget *at = window->focusWidget() ? window->focusWidget() : window.data();
        for (const QKeySequence &letter : menus) {
            if (own.contains(letter))
                continue;
            SCOPED_TRACE(letter.toString().toStdString());
            QTest::keyClick(at, Qt::Key(letter[0].key()), Qt::AltModifier);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        window->hide();
    }
}
