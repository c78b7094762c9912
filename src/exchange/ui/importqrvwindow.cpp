/*
 * Imports QRV measuring files and QRV4 project files into the active project window, adding a
 * read-only notes pane, a checkable list of a project's paths and an import-notes option to the
 * folder tree and info list of TQRVFileWindow. The Import button is enabled only when the
 * selection holds a file, or a single folder that can be handed to OpenMultiImport. showPaths and
 * showNotes fill the path list and the notes pane, and clearExamination empties both. Import
 * either passes one folder to OpenMultiImport after a confirmation, or reads each selected file
 * into records and hands them to ImportIntoWindow, adding up the imported counts.
 */
#include "exchange/ui/importqrvwindow.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "exchange/qrvrecords.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importintowindow.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/richtexteditor.h"
#include "widgets/sharedwindows.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TF_ImportQRV::TF_ImportQRV(QWidget *parent)
    : TQRVFileWindow(QStringLiteral("Import QRV measuring files"), parent)
{
    setObjectName(QStringLiteral("F_ImportQRV"));
    // The notes as the companion program wrote them, formatting and all; only shown here.
    RTFEditor = new TRichTextEditor(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    RTFEditor->setShowControls(false);
    RTFEditor->setReadOnly(true);
    RTFEditor->setMaximumHeight(90);
    // Indexes 1 and 2 put the notes pane and then the path list just after the first widget of the
    // right-hand column, while the checkbox goes at its end.
    rightLayout()->insertWidget(1, RTFEditor);
    CLB_Paths = new QListWidget(this);
    CLB_Paths->setObjectName(QStringLiteral("CLB_Paths"));
    CLB_Paths->setMaximumHeight(110);
    rightLayout()->insertWidget(2, CLB_Paths);
    CB_ImportNotes = new QCheckBox(QStringLiteral("Import &notes"), this);
    CB_ImportNotes->setObjectName(QStringLiteral("CB_ImportNotes"));
    CB_ImportNotes->setChecked(true);
    rightLayout()->addWidget(CB_ImportNotes);

    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Cancel = new QPushButton(QStringLiteral("&Close"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    buttonLayout()->addWidget(BB_Import);
    buttonLayout()->addWidget(B_Cancel);
    // addStretch exists only on QBoxLayout, so the layout is cast; the stretch after the two
    // buttons keeps them together at the start.
    static_cast<QBoxLayout *>(buttonLayout())->addStretch();
    // With auto-default off, pressing Enter in the window presses neither Import nor Close.
    BB_Import->setAutoDefault(false);
    B_Cancel->setAutoDefault(false);
    connect(BB_Import, &QPushButton::clicked, this, &TF_ImportQRV::Import);
    connect(VET->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_ImportQRV::updateImportButton);
    // Sets the button once for the starting selection, since the connection only reacts to later
    // changes.
    updateImportButton();
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a file examines and imports it.
    connect(VET, &QAbstractItemView::doubleClicked, this, [this] {
        const QStringList paths = selectedPaths();
        // Only a single file is imported this way; a double-clicked folder does nothing here.
        if (paths.size() == 1 && QFileInfo(paths.first()).isFile())
            Import();
    });
}

void TF_ImportQRV::updateImportButton()
{
    // Files are imported, one folder opens the import of its tree; nothing else would do
    // anything.
    const QStringList paths = selectedPaths();
    // Examples: one folder with OpenMultiImport set enables the button, a folder plus a file
    // enables it through the file, and two folders leave it disabled.
    bool any = paths.size() == 1 && QFileInfo(paths.first()).isDir() && OpenMultiImport;
    for (const QString &path : paths)
        any = any || QFileInfo(path).isFile();
    BB_Import->setEnabled(any);
}

void TF_ImportQRV::clearExamination()
{
    CLB_Paths->clear();
    RTFEditor->SetContent(QString());
}

void TF_ImportQRV::showPaths(const TQRV4Project &project)
{
    for (const TQRVXPath &path : project.paths) {
        auto *item = new QListWidgetItem(path.Name + QLatin1Char('\t'), CLB_Paths);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every path starts checked, and item k stands for project.paths[k], which is how Import's
        // filter reads it back.
        item->setCheckState(Qt::Checked);
    }
}

void TF_ImportQRV::showNotes(const QString &notes)
{
    RTFEditor->SetContent(notes);
}

void TF_ImportQRV::readOptions(TExtRegistry &store)
{
    // With nothing stored, notes are imported.
    CB_ImportNotes->setChecked(store.ReadBool(QStringLiteral("QRVImport_ImportNotes"), true));
}

void TF_ImportQRV::writeOptions(TExtRegistry &store)
{
    store.WriteBool(QStringLiteral("QRVImport_ImportNotes"), CB_ImportNotes->isChecked());
}

int TF_ImportQRV::Import()
{
    // The file of letters typed a moment ago is examined before it is imported.
    VET->settleTyping();
    IProjectWindow *pw = target();
    // m_working is set while an import runs, so a second call made while events are processed does
    // nothing and returns 0.
    if (!pw || m_working)
        return 0;
    const QStringList paths = selectedPaths();
    // An empty info list means no file was examined, so only the single-folder case can proceed.
    if (LV_Info->topLevelItemCount() == 0) {
        // A folder: its whole tree, in the window made for that.
        const QString folder = paths.value(0);
        if (paths.size() != 1 || !QFileInfo(folder).isDir() || !OpenMultiImport)
            return 0;
        if (!Questions().confirm(QStringLiteral("Load folder ") +
                                 QDir::toNativeSeparators(folder) +
                                 QStringLiteral(" recursively?")))
            return 0;
        // The callback is copied into a local first, so it can still be called after reject() has
        // closed this window.
        const auto open = OpenMultiImport;
        reject();
        open(folder);
        return 0;
    }
    int imported = 0;
    {
        // The progress window lets events run: the folder tree holds still and its
        // selection is examined once the import has ended.
        const TFolderWork work(m_working, VET->folders());
        // The options are read once and apply to every selected file.
        const TQRVRecordOptions options = CurrentQRVRecordOptions();
        for (const QString &path : paths) {
            if (!QFileInfo(path).isFile())
                continue;
            TRecordList records;
            TRecordImport import;
            import.path = path;
            import.progressTitle = QStringLiteral("Importing QRV files...");
            if (IsQRVMeasuringFile(path)) {
                const TQRVMeasuringFile file = ReadQRVMeasuringFile(path);
                // A measuring file that fails to read is logged and skipped, and the remaining
                // files still go on.
                if (!file.error.isEmpty()) {
                    AddLogEntry(TLogType::Error, file.error);
                    continue;
                }
                records.push_back(QRVFileRecord(path, file, resolutionFor(file.dpi), options));
            } else if (IsQRV4ProjectFile(path)) {
                const TQRV4Project project = ReadQRV4Project(path);
                // Unlike a measuring file, a project with an error is only logged, and whatever
                // records it produced are still imported.
                if (!project.error.isEmpty())
                    AddLogEntry(TLogType::Error, project.error);
                // The path list belongs to the one examined file; of several files every path
                // comes in.
                std::function<bool(int)> wanted;
                // When the list's count differs from the project's path count, the list is not
                // this project's, so wanted stays empty and every path comes in.
                if (paths.size() == 1 && CLB_Paths->count() == int(project.paths.size())) {
                    wanted = [this](int k) {
                        return CLB_Paths->item(k)->checkState() == Qt::Checked;
                    };
                }
                const int dpi = resolutionFor(project.dpi);
                KeepQRVProjectResolution(project, dpi);
                records = QRV4FileRecords(path, project, dpi, options, CB_ImportNotes->isChecked(),
                                          wanted);
                import.askDuplicates = options.usePathName != 0;
            } else {
                continue;
            }
            // The pointers stay valid only while records lives, which covers the whole
            // ImportIntoWindow call.
            std::vector<const TRecord *> sources;
            for (const auto &r : records)
                sources.push_back(r.get());
            const TRecordImportResult result =
                ImportIntoWindow(*pw, sources, import, ProgressOrShared(m_progress));
            imported += result.imported;
            // Once the target window is gone, the remaining files are skipped and the count so far
            // is returned.
            if (result.targetGone)
                break;
        }
    }
    // Runs after TFolderWork has left scope, so the folder tree is already released when the work
    // is ended.
    workEnded();
    return imported;
}
