/*
 * Builds the dialog both windows use on the companion program's files. The left side holds a
 * folder tree filtered by the mask combo, the right side an information list and a DPI row, and a
 * button row sits below. A selection in the tree, a click on the DPI box or a finished DPI entry
 * calls Examine. Examine reads the single selected file as a QRV 4 project or a QRV 3 measuring
 * file, keeps it in m_project or m_measured, lists it and lets subclasses fill their lists through
 * the virtual hooks. While m_working is set, Examine only records the request, and workEnded
 * replays it. Bounds, folder, panel width, file type and subclass options are read on the first
 * show and written in done().
 */
#include "exchange/ui/qrvfilewindow.h"

#include "exchange/qrvrecords.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The prompt starts at the settings' clamped DPI and accepts 1 to 100000. An accepted answer is
// therefore never 0, and 0 can stand for a cancelled dialog.
int askResolutionInDialog(const QString &file)
{
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(QStringLiteral("DPI"));
    dialog.setLabelText(QStringLiteral("The file %1 does not name its resolution.\r\nDPI:")
                            .arg(QFileInfo(file).fileName()));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, 100000);
    dialog.setIntValue(Globals().Settings.clampedQRVDPI());
    PrepareDialog(&dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.intValue() : 0;
}

} // namespace

TQRVResolutionAsker &QRVResolutionAsker()
{
    // The function-local static is created on the first call. It is returned by reference, so a
    // replacement asker is seen by every later caller.
    static TQRVResolutionAsker asker = askResolutionInDialog;
    return asker;
}

TQRVFileWindow::TQRVFileWindow(const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);

    auto *left = new QWidget(m_splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    VET = new TFolderTreeView(left);
    VET->setObjectName(QStringLiteral("VET"));
    // Several items can be selected; Examine then only reports that more than one file is
    // selected.
    VET->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(VET, 1);
    FCB_Mask = new QComboBox(left);
    FCB_Mask->setObjectName(QStringLiteral("FCB_Mask"));
    // The item data holds the mask text, but the filter below tests the combo's index and the
    // suffixes directly.
    FCB_Mask->addItem(QStringLiteral("QRV measuring files"), QStringLiteral("*.qrv;*.qrvx;*.qrv4"));
    FCB_Mask->addItem(QStringLiteral("All files"), QStringLiteral("*.*"));
    leftLayout->addWidget(FCB_Mask);
    // The filter reads the combo's index on each call, so a mask change only needs the refilter
    // connected below. Index 1 lets everything through, and the upper-casing lets "a.Qrv4" pass.
    VET->folders()->setFileFilter([this](const QString &name) {
        if (FCB_Mask->currentIndex() == 1)
            return true;
        const QString suffix = QFileInfo(name).suffix().toUpper();
        return suffix == QLatin1String("QRV") || suffix == QLatin1String("QRVX") ||
               suffix == QLatin1String("QRV4");
    });

    auto *right = new QWidget(m_splitter);
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    LV_Info = new QTreeWidget(right);
    LV_Info->setObjectName(QStringLiteral("LV_Info"));
    LV_Info->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    LV_Info->setRootIsDecorated(false);
    LV_Info->header()->resizeSection(0, 130);
    m_right->addWidget(LV_Info, 1);
    auto *dpiRow = new QHBoxLayout;
    CB_DPI = new QCheckBox(QStringLiteral("Set &DPI value"), right);
    CB_DPI->setObjectName(QStringLiteral("CB_DPI"));
    FE_DPI = new QSpinBox(right);
    FE_DPI->setObjectName(QStringLiteral("FE_DPI"));
    FE_DPI->setRange(1, 100000);
    // The spin box starts at the settings' DPI and has the same range as the prompt.
    FE_DPI->setValue(Globals().Settings.clampedQRVDPI());
    dpiRow->addWidget(CB_DPI);
    dpiRow->addWidget(FE_DPI);
    dpiRow->addStretch();
    m_right->addLayout(dpiRow);
    // Only the right pane grows when the dialog widens; the folder panel keeps its width.
    m_splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    layout->addLayout(buttons);
    // The row starts with a stretch, so buttons that subclasses add sit at the right.
    m_buttons = buttons;

    connect(FCB_Mask, &QComboBox::currentIndexChanged, VET->folders(),
            &TFolderTreeModel::refilter);
    connect(VET, &TFolderTreeView::selectionSettled, this, &TQRVFileWindow::Examine);
    connect(CB_DPI, &QCheckBox::clicked, this, &TQRVFileWindow::Examine);
    // editingFinished also fires when the box loses focus. The focus test limits re-examining to
    // Enter pressed in the box, and selecting all makes the next entry type over the old one.
    connect(FE_DPI, &QSpinBox::editingFinished, this, [this] {
        if (FE_DPI->hasFocus()) {
            Examine();
            FE_DPI->selectAll();
        }
    });
    resize(640, 440);
}

TQRVFileWindow::~TQRVFileWindow() = default;

void TQRVFileWindow::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_target = std::move(source);
}

IProjectWindow *TQRVFileWindow::target() const
{
    // Gives null when no source is set, so callers must handle having no target.
    return m_target ? m_target() : nullptr;
}

void TQRVFileWindow::selectPaths(const QStringList &paths)
{
    // Paths that are not in the model are skipped, and the last valid one becomes current. For
    // example, {a, missing, b} selects a and b, with b current.
    QItemSelection selection;
    QModelIndex current;
    for (const QString &path : paths) {
        const QModelIndex index = VET->folders()->index(path);
        if (!index.isValid())
            continue;
        selection.select(index, index);
        current = index;
    }
    if (current.isValid())
        VET->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    VET->selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QStringList TQRVFileWindow::selectedPaths() const
{
    QStringList out;
    for (const QModelIndex &index : VET->selectionModel()->selectedIndexes()) {
        // Selected indexes include every column of a row, so only column 0 is taken to list each
        // item once.
        if (index.column() == 0)
            out.append(VET->folders()->filePath(index));
    }
    return out;
}

void TQRVFileWindow::addInfo(const QString &name, const QString &value)
{
    auto *row = new QTreeWidgetItem(LV_Info);
    row->setText(0, name);
    row->setText(1, value);
}

int TQRVFileWindow::resolutionFor(int fileDpi) const
{
    // For example, with the box unchecked a file at 600 gives 600, and a file at 0 gives the spin
    // box's value. With the box checked, the spin box's value is always used.
    if (CB_DPI->isChecked() || fileDpi <= 0)
        return FE_DPI->value();
    return fileDpi;
}

void TQRVFileWindow::showResolution(int fileDpi)
{
    if (CB_DPI->isChecked() || fileDpi <= 0) {
        addInfo(QStringLiteral("Assigned DPI"), QString::number(FE_DPI->value()));
    } else {
        addInfo(QStringLiteral("DPI"), QString::number(fileDpi));
        // When the file's own DPI is used, the spin box shows it. The blocker keeps setValue from
        // emitting the box's signals.
        const QSignalBlocker block(FE_DPI);
        FE_DPI->setValue(fileDpi);
    }
}

void TQRVFileWindow::workEnded()
{
    // Nothing happens while work runs or when no examination was asked for meanwhile. The flag is
    // cleared before Examine, so a request made during it is kept.
    if (m_working || !m_examineAgain)
        return;
    m_examineAgain = false;
    Examine();
}

void TQRVFileWindow::Examine()
{
    // The selection can change during an import. The request is only recorded, and the current
    // list stays.
    if (m_working) {
        m_examineAgain = true;
        return;
    }
    // Cleared before any path check, so a multiple, folder or unknown selection leaves an empty
    // list and empty examined data.
    LV_Info->clear();
    clearExamination();
    m_project = TQRV4Project();
    m_measured = TQRVMeasuringFile();
    const QStringList paths = selectedPaths();
    if (paths.size() > 1) {
        addInfo(QStringLiteral("Multiple files selected"), QString());
        return;
    }
    const QString path = paths.value(0);
    // Folders and missing paths stop here with an empty list.
    if (!QFileInfo(path).isFile())
        return;
    // No return lies between here and the restore at the end, so the wait cursor is always
    // removed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The project test runs before the measuring-file test, so a file that passes both is read as
    // a project.
    if (IsQRV4ProjectFile(path)) {
        m_project = ReadQRV4Project(path);
        addInfo(QStringLiteral("QRV 4.x project file"), QFileInfo(path).fileName());
        // A project file names no image of its own; another file's name would mislead.
        addInfo(QStringLiteral("Image Filename"), QString());
        if (!m_project.error.isEmpty())
            addInfo(QStringLiteral("Error"), m_project.error);
        showResolution(m_project.dpi);
        // Uses the resolution resolutionFor picks: the box's value when checked or when the
        // project names none, else the project's own.
        KeepQRVProjectResolution(m_project, resolutionFor(m_project.dpi));
        addInfo(QStringLiteral("Number of paths"), QString::number(m_project.paths.size()));
        showPaths(m_project);
        showNotes(m_project.notes);
    } else if (IsQRVMeasuringFile(path)) {
        m_measured = ReadQRVMeasuringFile(path);
        // A measuring file that fails to read lists only its error, with no name or counts.
        if (!m_measured.error.isEmpty()) {
            addInfo(QStringLiteral("Error"), m_measured.error);
        } else {
            addInfo(QStringLiteral("QRV 3.x measuring file"), QFileInfo(path).fileName());
            addInfo(QStringLiteral("Image Filename"), m_measured.imageName);
            if (m_measured.truncated)
                addInfo(QStringLiteral("Error"),
                        QStringLiteral("The file breaks off; its last record is incomplete"));
            showResolution(m_measured.dpi);
            addInfo(QStringLiteral("Index points"), QString::number(m_measured.countPoints(0)));
            addInfo(QStringLiteral("Measurements"), QString::number(m_measured.countPoints(1)));
        }
        showNotes(QString());
    }
    QApplication::restoreOverrideCursor();
}

void TQRVFileWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Settings are read once in the window's lifetime; later shows keep the current state.
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, QStringLiteral("QRVImport"));
    // Without a stored path, the tree starts at the data folder.
    m_lastPath = store.ReadString(QStringLiteral("QRVImport_LastPath"), GetDataFolder());
    const int folderWidth = store.ReadInteger(QStringLiteral("QRVImport_DirWidth"), -1);
    PlaceFolderPanel(m_splitter, folderWidth);
    const int type = store.ReadInteger(QStringLiteral("QRVImport_LastFileType"), 0);
    // The stored index is clamped to the combo. For example, 5 with two items gives 1, and a
    // negative value gives 0.
    FCB_Mask->setCurrentIndex(std::clamp(type, 0, FCB_Mask->count() - 1));
    // Subclass options are read while the key is still open.
    readOptions(store);
    store.CloseKey();
    VET->browseTo(m_lastPath);
    // -1 means that no width was ever stored, so the panel is fitted to the tree instead.
    if (folderWidth < 0)
        FitFolderPanel(m_splitter, VET);
}

void TQRVFileWindow::done(int result)
{
    // The current item, a folder or a file, becomes the remembered path.
    const QModelIndex current = VET->currentIndex();
    if (current.isValid())
        m_lastPath = VET->folders()->filePath(current);
    // Written only when the settings were read at the first show, so a window that was never shown
    // does not overwrite stored values with defaults.
    if (m_settingsRead) {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        WriteWindowBounds(this, store, QStringLiteral("QRVImport"));
        store.WriteString(QStringLiteral("QRVImport_LastPath"), m_lastPath);
        store.WriteInteger(QStringLiteral("QRVImport_DirWidth"), m_splitter->sizes().value(0));
        store.WriteInteger(QStringLiteral("QRVImport_LastFileType"), FCB_Mask->currentIndex());
        writeOptions(store);
        store.CloseKey();
        store.Flush();
    }
    // What was read goes with the window.
    m_project = TQRV4Project();
    m_measured = TQRVMeasuringFile();
    QDialog::done(result);
}
