/*
 * Lists the program's tool windows as name and opener pairs, and opens one of them shown and
 * active, for the tests that walk every tool window in turn. toolWindows builds the openers over a
 * given environment and project window. Each opener either asks the project window for a window it
 * already manages or creates a new one parented to the main window. openActive calls an opener,
 * shows and activates what it returns, and waits until the window is active.
 */
#pragma once

// The program's tool windows, each opened as its command opens it, for the tests that walk
// them all.
#include "shellenv.h"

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

#include <QPointer>
#include <QTest>

#include <functional>

namespace shelltest {

// One entry per tool window: a readable name for failure messages and a callable that creates or
// fetches the window each time it is called.
struct ToolWindow
{
    const char *name;
    std::function<QWidget *()> open;
};

// The tool windows over the main window of `env` and its project window `project`.
inline QList<ToolWindow> toolWindows(Env &env, TF_Project *project)
{
    // The main window's address and the project pointer are captured by value, so the returned
    // list can outlive this call, but env and project must still exist whenever an opener runs.
    QMainWindow *main = &env.main;
    return {
        {"Sync", [=] { return static_cast<QWidget *>(project->syncWindow()); }},
        {"MultiSync", [=] { return static_cast<QWidget *>(project->openMultiSync(0)); }},
        {"segmented correlation",
         [=] { return static_cast<QWidget *>(project->openSegmentedCorrelation(nullptr, {})); }},
        {"group mean-value check", [=] { return new TF_CGMV(main); }},
        {"missing rings", [=] { return new TF_MissingRings(main); }},
        {"monitoring", [=] { return new TF_Monitoring(main); }},
        {"earlywood and latewood", [=] { return new TF_EWLW(main); }},
        {"neighbour check", [=] { return new TF_CheckNeighbour(main); }},
        {"grid report", [=] { return new TF_GridReport(main); }},
        {"reference and sample", [=] { return new TF_SetRefSam(main); }},
        {"statistics report", [=] { return new TF_StatReport(main); }},
        {"print", [=] { return new TF_PrintEx(main); }},
        {"record search", [=] { return new TF_SearchRecords(main); }},
        {"clipboard", [=] { return new TF_Clipboard(TRecordClipboard::Mode::Clipboard, main); }},
        {"undo", [=] { return new TF_Clipboard(TRecordClipboard::Mode::Undo, main); }},
        {"system messages", [=] { return new TF_ErrorLog(main); }},
        {"project editor", [=] { return static_cast<QWidget *>(project->ProjectEditor); }},
        {"graph controls", [=] { return static_cast<QWidget *>(project->FW_GraphControls); }},
        {"text viewer", [=] { return new TF_Report(main); }},
        {"measuring notes", [=] { return new TF_RecordNotes(main); }},
        {"notes editor, floating",
         [=] {
             // The notes editor is made floating before it is returned, so the caller shows it as
             // a separate window like the others.
             auto *notes = new TF_EditNotes(main);
             notes->setFloating(true);
             return notes;
         }},
    };
}

// Opens the window, shown and active; null when it did not come up so.
inline QWidget *openActive(const ToolWindow &w)
{
    // QPointer becomes null if the window is deleted while it is shown or activated, so the checks
    // below never touch a destroyed widget.
    QPointer<QWidget> window = w.open();
    // A null from the opener ends here without anything being shown.
    if (!window)
        return nullptr;
    window->show();
    window->activateWindow();
    // data() is read after the wait, so a window deleted in the meantime also yields null, as does
    // one that never became active within the default timeout.
    return QTest::qWaitForWindowActive(window) ? window.data() : nullptr;
}

} // namespace shelltest
