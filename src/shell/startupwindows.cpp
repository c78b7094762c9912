/*
 * Creates the shared tool windows in the order given by TSharedWindows::creationOrder(), choosing
 * the concrete class by object name. Names without a class become hidden placeholder dialogs.
 * Every window is appended to shared.all in that order. The progress, second progress and yes/no
 * windows are also stored in their own fields of shared, because the start-up code reads yesNoDa
 * right afterwards. While building, the function registers hooks that other modules call later:
 * the record editor's notes updater, the record search opener, and the record editor opener used
 * by the import windows.
 */
#include "shell/startupwindows.h"

#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/checkforupdateswindow.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/importtellervowindow.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "shell/createrecorddialog.h"
#include "shell/errorlog.h"
#include "shell/setupdialog.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "widgets/busywindow.h"
#include "widgets/progresswindow.h"
#include "widgets/recordlistactions.h"
#include "widgets/sharedwindows.h"
#include "widgets/yesnodadialog.h"
#include "workspace/clipboardwindow.h"
#include "workspace/editnotes.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/passworddialogs.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/searchrecordswindow.h"

#include <QDialog>

namespace {
// Parented to the owner, so it is deleted along with it. The object name keeps it findable in the
// by-name lookups, and it stays hidden.
QWidget *emptyShell(QWidget *owner, const QString &name)
{
    auto *dialog = new QDialog(owner);
    dialog->setObjectName(name);
    dialog->hide();
    return dialog;
}
} // namespace

void CreateSharedWindows(TSharedWindows &shared, QWidget *owner, const std::function<void()> &step)
{
    const QStringList &names = TSharedWindows::creationOrder();
    // indexOf gives -1 for a missing name. Without F_ProcComm, stepping starts at index 0; without
    // F_Setup, the step never fires. For example, with the two names at indexes 2 and 20, the step
    // fires 19 times.
    const int firstStepped = int(names.indexOf(QStringLiteral("F_ProcComm")));
    const int lastStepped = int(names.indexOf(QStringLiteral("F_Setup")));
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QWidget *w = nullptr;
        if (name == QLatin1String("F_ErrorLog")) {
            w = new TF_ErrorLog(owner);
        } else if (name == QLatin1String("F_Progress2")) {
            // Kept in its own field as well as in shared.all, for direct access without a name
            // lookup.
            shared.progress2 = new TF_Progress2(owner);
            w = shared.progress2;
        } else if (name == QLatin1String("F_YesNoDa")) {
            shared.yesNoDa = new TF_YesNoDa(owner);
            w = shared.yesNoDa;
        } else if (name == QLatin1String("F_Progress")) {
            shared.progress = new TF_Progress(owner);
            w = shared.progress;
        } else if (name == QLatin1String("F_Clipboard")) {
            // The same class serves the clipboard and the undo window, told apart only by the mode
            // and by their place in the name list.
            w = new TF_Clipboard(TRecordClipboard::Mode::Clipboard, owner);
        } else if (name == QLatin1String("F_Undo")) {
            w = new TF_Clipboard(TRecordClipboard::Mode::Undo, owner);
        } else if (name == QLatin1String("F_CGMV")) {
            w = new TF_CGMV(owner);
        } else if (name == QLatin1String("F_MissingRings")) {
            w = new TF_MissingRings(owner);
        } else if (name == QLatin1String("F_EditNotes")) {
            w = new TF_EditNotes(owner);
            // The record editor tells it when it stored a record's notes.
            TF_EditRecord::NotesUpdater() = [](TRecord *record) {
                if (auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
                    notes->notesStored(record);
            };
        } else if (name == QLatin1String("F_CheckForUpdates")) {
            w = new TF_CheckForUpdates(owner);
            // Unlike most branches, this one sets the name and hides the window itself.
            w->setObjectName(name);
            w->hide();
        } else if (name == QLatin1String("F_ImportTellervo")) {
            w = new TF_ImportTellervo(owner);
            w->setObjectName(name);
            w->hide();
        } else if (name == QLatin1String("F_CreateRecord")) {
            w = new TF_CreateRecord(owner);
        } else if (name == QLatin1String("F_Setup")) {
            w = new TF_Setup(owner);
        } else if (name == QLatin1String("F_AssignToQRV")) {
            w = new TF_AssignToQRV(owner);
        } else if (name == QLatin1String("F_EditHeaderTemplates")) {
            w = new TF_EditHeaderTemplates(owner);
        } else if (name == QLatin1String("F_SetPassword")) {
            w = new TF_SetPassword(owner);
        } else if (name == QLatin1String("F_EnterPassword")) {
            w = new TF_EnterPassword(owner);
        } else if (name == QLatin1String("F_SearchRecords")) {
            w = new TF_SearchRecords(owner);
            // qobject_cast yields null when the object passed is not a TF_Project, and that null
            // is forwarded to OpenSearchRecords.
            SetRecordSearchOpener(
                [](QObject *project) { OpenSearchRecords(qobject_cast<TF_Project *>(project)); });
        } else if (name == QLatin1String("F_Monitoring")) {
            w = new TF_Monitoring(owner);
        } else {
            w = emptyShell(owner, name);
        }
        // Every name is appended, placeholders included, so shared.all matches creationOrder index
        // for index.
        shared.all.append(w);
        // An empty std::function is skipped, so callers may pass no step.
        if (step && i >= firstStepped && i <= lastStepped)
            step();
    }
    // The import windows open the record editor through the project window they import
    // into: on a whole record, or on the header pages of a header template.
    SetRecordEditorOpener([](TRecord &record, IProjectWindow *project, TRecordEditorMode mode) {
        // Header-only mode opens just the header pages; every other mode opens all pages.
        const int tag = mode == TRecordEditorMode::HeaderOnly ? int(TF_EditRecord::HeaderPages)
                                                              : int(TF_EditRecord::AllPages);
        // A null project gives false without calling editRecord; otherwise success means
        // editRecord returned exactly 1.
        return project && project->editRecord(&record, tag, true) == 1;
    });
}
