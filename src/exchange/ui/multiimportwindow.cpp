/*
 * Finds QRV files under a folder and imports them into the target project window, in two pages:
 * the first picks a folder, a file type and whether to scan subfolders, and the second lists the
 * files found as new or already held, with options for each kind. StartSearch fills the list
 * folder by folder through addRows, which keeps m_rows in step with the list items by storing each
 * row's m_rows index on its item, so sorting the list never breaks the link. The list selection
 * decides what Import reads; selectRowsByState preselects rows by the New and Existing check
 * boxes, and updateImportButton enables Import only when a selected row is of a ticked kind.
 * Settings are read on the first show and written in done.
 */
#include "exchange/ui/multiimportwindow.h"

#include "base/progress.h"
#include "base/questions.h"
#include "base/texttools.h"
#include "exchange/qrvrecords.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/qrvfilewindow.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowbounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The row role holds the item's index into m_rows; the state role holds 0 for a new file and 1 for
// one the project already holds, and is what the state column sorts by.
constexpr int MultiImportRowRole = Qt::UserRole + 1;
constexpr int MultiImportStateRole = Qt::UserRole + 2;
// The list's columns (state, file name, type, existing record) at their least.
constexpr std::pair<int, int> DesignedColumnWidths[] = {{0, 60}, {1, 200}, {2, 40}, {3, 150}};

// A row that sorts its state column by the state, not by its text.
class TImportFileItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Sorting the state column compares the state numbers, so new rows (0) come before existing
    // ones (1) ascending, and the descending sort after a search puts existing rows first. Other
    // columns compare their text. An item outside a list counts as sorted by column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return data(0, MultiImportStateRole).toInt() <
                   other.data(0, MultiImportStateRole).toInt();
        return QTreeWidgetItem::operator<(other);
    }
};

// A check box with an object name, so it can be found by name.
QCheckBox *newCheck(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// Builds both pages and the shared buttons; the dialog starts on the folder page.
TF_MultiImport::TF_MultiImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MultiImport"));
    setWindowTitle(QStringLiteral("Import multiple files"));
    auto *layout = new QVBoxLayout(this);
    L_Header = new QLabel(this);
    L_Header->setObjectName(QStringLiteral("L_Header"));
    QFont bold = L_Header->font();
    bold.setBold(true);
    L_Header->setFont(bold);
    L_SubHeader = new QLabel(this);
    L_SubHeader->setObjectName(QStringLiteral("L_SubHeader"));
    layout->addWidget(L_Header);
    layout->addWidget(L_SubHeader);
    PC_Pages = new QStackedWidget(this);
    layout->addWidget(PC_Pages, 1);

    auto *page1 = new QWidget(PC_Pages);
    auto *p1 = new QVBoxLayout(page1);
    VET = new TFolderTreeView(page1);
    VET->setObjectName(QStringLiteral("VET"));
    p1->addWidget(VET, 1);
    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("File &type"), page1);
    typeRow->addWidget(typeLabel);
    CB_FileType = new QComboBox(page1);
    typeLabel->setBuddy(CB_FileType);
    CB_FileType->setObjectName(QStringLiteral("CB_FileType"));
    CB_FileType->addItems({QStringLiteral("QRV measurement files (.qrv; .qrv4)"),
                           QStringLiteral("QRV3 files only (*.qrv)"),
                           QStringLiteral("QRV4 files only (*.qrv4)")});
    typeRow->addWidget(CB_FileType, 1);
    p1->addLayout(typeRow);
    CB_Recurse =
        newCheck(QStringLiteral("CB_Recurse"), QStringLiteral("&Recursive folder scan"), page1);
    p1->addWidget(CB_Recurse);
    B_Continue = new QPushButton(QStringLiteral("&Start search"), page1);
    B_Continue->setObjectName(QStringLiteral("B_Continue"));
    p1->addWidget(B_Continue, 0, Qt::AlignRight);
    PC_Pages->addWidget(page1);

    auto *page2 = new QWidget(PC_Pages);
    auto *p2 = new QVBoxLayout(page2);
    VST = new QTreeWidget(page2);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setRootIsDecorated(false);
    VST->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST->setHeaderLabels({QStringLiteral("State"), QStringLiteral("Filename"), QString(),
                          QStringLiteral("Existing record")});
    // The type column is shown leftmost, but code still uses logical column numbers, so the widths
    // and the sort keep referring to state as 0 and file name as 1.
    VST->header()->moveSection(2, 0);
    for (const auto &[column, width] : DesignedColumnWidths)
        VST->header()->resizeSection(column, width);
    // The list does not sort itself; the header click handler below sorts only the state and file
    // name columns.
    VST->setSortingEnabled(false);
    p2->addWidget(VST, 1);
    auto *foundRow = new QHBoxLayout;
    L_Found = new QLabel(page2);
    L_Found->setObjectName(QStringLiteral("L_Found"));
    B_Back = new QPushButton(QStringLiteral("Search &again"), page2);
    B_Back->setObjectName(QStringLiteral("B_Back"));
    foundRow->addWidget(L_Found, 1);
    foundRow->addWidget(B_Back);
    p2->addLayout(foundRow);
    auto *groups = new QHBoxLayout;
    GB_New = new QGroupBox(QStringLiteral("New files"), page2);
    auto *gn = new QVBoxLayout(GB_New);
    CB_New = newCheck(QStringLiteral("CB_New"), QStringLiteral("Import &new files"), GB_New);
    CB_New->setChecked(true);
    CB_PreserveFolderNames = newCheck(QStringLiteral("CB_PreserveFolderNames"),
                                      QStringLiteral("&Group by folders"), GB_New);
    gn->addWidget(CB_New);
    gn->addWidget(CB_PreserveFolderNames);
    GB_Existing = new QGroupBox(QStringLiteral("Existing files"), page2);
    auto *ge = new QVBoxLayout(GB_Existing);
    CB_Existing = newCheck(QStringLiteral("CB_Existing"), QStringLiteral("Re-read &existing files"),
                           GB_Existing);
    CB_KeepIndex = newCheck(QStringLiteral("CB_KeepIndex"), QStringLiteral("&Keep index settings"),
                            GB_Existing);
    CB_KeepIndex->setChecked(true);
    CB_KeepVersions = newCheck(QStringLiteral("CB_KeepVersions"),
                               QStringLiteral("Keep old data &versions"), GB_Existing);
    CB_KeepVersions->setChecked(true);
    for (QCheckBox *box : {CB_Existing, CB_KeepIndex, CB_KeepVersions})
        ge->addWidget(box);
    groups->addWidget(GB_New);
    groups->addWidget(GB_Existing);
    p2->addLayout(groups);
    PC_Pages->addWidget(page2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Cancel = new QPushButton(QStringLiteral("&Close"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    // No button becomes default through focus; showPage alone decides which one Return presses.
    for (QPushButton *b : {B_Continue, B_Back, BB_Import, B_Cancel})
        b->setAutoDefault(false);
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Cancel);
    layout->addLayout(buttons);

    // The lambda calls StartSearch without a folder, so it takes the folder tree's current item.
    connect(B_Continue, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(B_Back, &QPushButton::clicked, this, &TF_MultiImport::SearchAgain);
    connect(BB_Import, &QPushButton::clicked, this, &TF_MultiImport::Import);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only user clicks reselect the rows; settings applied with setChecked in showEvent leave the
    // selection alone, while toggled still refreshes the button below.
    connect(CB_New, &QCheckBox::clicked, this, &TF_MultiImport::selectRowsByState);
    connect(CB_Existing, &QCheckBox::clicked, this, &TF_MultiImport::selectRowsByState);
    connect(CB_FileType, &QComboBox::currentIndexChanged, this, &TF_MultiImport::updateFileType);
    connect(VST, &QTreeWidget::itemSelectionChanged, this, &TF_MultiImport::updateImportButton);
    for (QCheckBox *box : {CB_New, CB_Existing})
        connect(box, &QCheckBox::toggled, this, &TF_MultiImport::updateImportButton);
    // A click on the column already sorted ascending sorts it descending; a click on any other
    // sortable column, or on a descending one, sorts ascending. Clicks on the type or existing
    // record columns do nothing.
    connect(VST->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != 0 && column != 1)
            return;
        const Qt::SortOrder order = VST->header()->sortIndicatorOrder() == Qt::AscendingOrder &&
                                            VST->header()->sortIndicatorSection() == column
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        VST->sortItems(column, order);
        VST->header()->setSortIndicator(column, order);
    });
    showPage(0);
    resize(620, 480);
}

void TF_MultiImport::showPage(int page)
{
    PC_Pages->setCurrentIndex(page);
    // The button that moves on is the one Return presses: the search, then the import.
    (page == 0 ? B_Continue : BB_Import)->setDefault(true);
    if (page == 0) {
        L_Header->setText(QStringLiteral("Select folder"));
        L_SubHeader->setText(QStringLiteral("Choose a folder to scan for dendro files"));
    } else {
        L_Header->setText(QStringLiteral("Import options"));
        L_SubHeader->setText(QStringLiteral("Set options, click Import to start import process."));
    }
    // On the folder page the Import button is always disabled, since the check below needs page 1.
    updateImportButton();
}

void TF_MultiImport::updateImportButton()
{
    // Selected rows of a kind that is ticked for import, or the button would do nothing.
    const bool news = CB_New->isChecked();
    // Existing files count only while their options are shown, that is not with the QRV3-only file
    // type.
    const bool existing = CB_Existing->isChecked() && !GB_Existing->isHidden();
    bool any = false;
    for (int i = 0; i < VST->topLevelItemCount() && !any; ++i) {
        const QTreeWidgetItem *item = VST->topLevelItem(i);
        // Rows whose index lies past m_rows, as after done cleared it while the list kept its
        // items, are skipped. The loop stops at the first selected row of a ticked kind.
        const size_t row = size_t(item->data(0, MultiImportRowRole).toInt());
        if (row >= m_rows.size())
            continue;
        const int state = m_rows[row].State;
        any = item->isSelected() && ((state == 0 && news) || (state == 1 && existing));
    }
    BB_Import->setEnabled(PC_Pages->currentIndex() == 1 && any);
}

void TF_MultiImport::updateFileType()
{
    // Project files alone can feed records held already.
    GB_Existing->setVisible(CB_FileType->currentIndex() != 1);
    updateImportButton();
}

void TF_MultiImport::presetFolder(const QString &folder)
{
    // The preset folder is browsed to on show instead of the stored last path, and the stored file
    // type is not applied, so the QRV3-only type set here stays and hides the existing-file
    // options.
    m_preset = folder;
    CB_FileType->setCurrentIndex(1);
}

void TF_MultiImport::SearchAgain()
{
    showPage(0);
}

void TF_MultiImport::StartSearch(const QString &given)
{
    QString folder = given;
    // Without a given folder the tree's current item is used; with no valid folder, or no target
    // window, nothing changes and the dialog stays on its page.
    if (folder.isEmpty()) {
        const QModelIndex current = VET->currentIndex();
        folder = current.isValid() ? VET->folders()->filePath(current) : QString();
    }
    if (!QFileInfo(folder).isDir() || !m_target)
        return;
    showPage(1);
    {
        // Clearing with signals blocked keeps updateImportButton from reading the old m_rows while
        // items go.
        const QSignalBlocker block(VST);
        VST->clear();
    }
    m_rows.clear();
    L_Found->clear();
    // The progress window lets events run during the scan, so going back, importing and closing
    // are blocked until it ends.
    for (QPushButton *b : {B_Back, BB_Import, B_Cancel})
        b->setEnabled(false);
    // The folder tree holds still while the progress window lets events run.
    const TFolderTreeHold hold(VET->folders());
    IProgress &progress = ProgressOrShared(m_progress);
    progress.Reset(QStringLiteral("Scanning directory"), 0, 0);
    const TRecordTree &tree = m_target->Project()->Tree();
    // Called once per folder scanned with the files found there; each batch is sorted against the
    // project's tree and appended, so the found count grows while the scan runs. Returning false
    // ends the scan, which happens only when a nonzero progress tag leads to a confirmed cancel
    // question.
    ScanQRVFolders(folder, CB_Recurse->isChecked(), CB_FileType->currentIndex(),
                   [&](const QString &current, const QStringList &files) {
                       addRows(SortQRVFiles(files, tree));
                       progress.Info(QStringLiteral("Scanning directory %1")
                                         .arg(ShortenText(QDir::toNativeSeparators(current), 30)));
                       if (progress.Tag() != 0 &&
                           CancelRequested(progress, Questions(),
                                           QStringLiteral("Cancel directory scan?")))
                           return false;
                       return true;
                   });
    progress.Finish();
    // Rows found are preselected by kind before the buttons come back; Import is enabled through
    // updateImportButton, not with the others.
    selectRowsByState();
    for (QPushButton *b : {B_Back, B_Cancel})
        b->setEnabled(true);
    updateImportButton();
    VST->sortItems(0, Qt::DescendingOrder);
    VST->header()->setSortIndicator(0, Qt::DescendingOrder);
    // Whole file names and key codes; the list scrolls sideways for long paths.
    for (const auto &[column, width] : DesignedColumnWidths) {
        VST->resizeColumnToContents(column);
        VST->header()->resizeSection(column, std::max(width, VST->header()->sectionSize(column)));
    }
    // The folder scanned is kept as the last path; done replaces it with the tree's current item
    // when there is one.
    m_lastPath = folder;
}

void TF_MultiImport::addRows(const std::vector<TImportFile> &rows)
{
    // Each item's row index is m_rows' size before the push, so it always names that row's
    // position. The type column always reads QRV, and the existing record column shows the key
    // code of the record the file matched, empty for new files.
    for (const TImportFile &row : rows) {
        auto *item = new TImportFileItem(VST);
        item->setData(0, MultiImportStateRole, row.State);
        item->setText(0, row.State == 1 ? QStringLiteral("Exisiting") : QStringLiteral("New"));
        item->setText(1, QDir::toNativeSeparators(row.Filename));
        item->setText(2, QStringLiteral("QRV"));
        item->setText(3, row.OldRecord ? row.OldRecord->Keycode : QString());
        item->setData(0, MultiImportRowRole, int(m_rows.size()));
        m_rows.push_back(row);
    }
    L_Found->setText(QStringLiteral("%1 records found").arg(m_rows.size()));
}

void TF_MultiImport::selectRowsByState()
{
    // The guard runs updateImportButton once, after the blocker has been released, instead of once
    // per item. Existing rows follow CB_Existing even while their options are hidden; Import and
    // the button then ignore them.
    const auto done = qScopeGuard([this] { updateImportButton(); });
    const QSignalBlocker block(VST);
    VST->clearSelection();
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = VST->topLevelItem(i);
        const TImportFile &row = m_rows[size_t(item->data(0, MultiImportRowRole).toInt())];
        item->setSelected((row.State == 0 && CB_New->isChecked()) ||
                          (row.State == 1 && CB_Existing->isChecked()));
    }
}

int TF_MultiImport::Import()
{
    // Returns how many records were added plus how many existing records were read again; without
    // a target window or with neither kind ticked it returns 0 and touches nothing.
    const bool news = CB_New->isChecked();
    const bool existing = CB_Existing->isChecked() && !GB_Existing->isHidden();
    if (!m_target || (!news && !existing))
        return 0;
    TRecordTree &tree = m_target->Project()->Tree();
    const TFolderTreeHold hold(VET->folders());
    IProgress &progress = ProgressOrShared(m_progress);
    // The progress steps once per list row, selected or not, so the cancel question can come at
    // every row; a cancel keeps what was imported so far and still finishes below.
    progress.Reset(QStringLiteral("Importing files..."), 0, VST->topLevelItemCount());
    const auto askDpi = [](const QString &file) { return QRVResolutionAsker()(file); };
    int done = 0;
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = VST->topLevelItem(i);
        const TImportFile &row = m_rows[size_t(item->data(0, MultiImportRowRole).toInt())];
        progress.StepInfo(ShortenPath(QDir::toNativeSeparators(row.Filename), 35), 1);
        if (progress.Tag() != 0 &&
            CancelRequested(progress, Questions(), QStringLiteral("Cancel importing data?")))
            break;
        if (!item->isSelected())
            continue;
        if (row.State == 0 && news) {
            TTreeNode *at = tree.GetInsertionPoint();
            // With grouping by folders, a file from a subfolder goes into the group named by its
            // relative path, which is reused when the tree has it and otherwise added at the
            // insertion point; files from the scanned folder itself stay at the insertion point.
            if (CB_PreserveFolderNames->isChecked() && !row.RelativePathName.isEmpty()) {
                TGroup *group = tree.GroupExists(row.RelativePathName);
                if (!group) {
                    auto made = std::make_unique<TGroup>();
                    made->Name = row.RelativePathName;
                    group = made.get();
                    tree.AddItem(tree.GetInsertionPoint(), std::move(made));
                }
                at = tree.GetNode(group);
            }
            // Every record the file yields gets a GUID from GiveQRVRecordFreeGUID with the tree
            // before it is added, and each counts toward the total.
            for (auto &record : QRVImportFileRecords(row.Filename, askDpi)) {
                GiveQRVRecordFreeGUID(*record, tree);
                m_target->AddItem(at, std::move(record), false);
                ++done;
            }
        } else if (row.State == 1 && existing && row.OldRecord) {
            for (const auto &loaded : QRVImportFileRecords(row.Filename, askDpi)) {
                if (IsQRVMeasuringFile(row.Filename) ||
                    loaded->GUID == QRVPathGUID(*row.OldRecord)) {
                    UpdateRecordFromQRV(*row.OldRecord, *loaded, CB_KeepVersions->isChecked(),
                                        CB_KeepIndex->isChecked());
                    ++done;
                    break;
                }
            }
        }
    }
    progress.Finish();
    // When anything changed, the tree change is announced and the project marked changed;
    // otherwise the window is only refreshed.
    if (done > 0) {
        // Records read again change the mean values that hold them.
        m_target->announceTreeChange();
        m_target->projectChanged();
    } else {
        m_target->UpdateAll();
    }
    return done;
}

void TF_MultiImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Settings are read only on the first show; the flag also lets done write them only for a
    // dialog that was shown, so stored values are not overwritten by the constructor's defaults.
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, QStringLiteral("MultiImport"));
    if (m_preset.isEmpty())
        CB_FileType->setCurrentIndex(
            std::clamp(store.ReadInteger(QStringLiteral("MultiImport_FileType"), 0), 0, 2));
    m_lastPath = store.ReadString(QStringLiteral("MultiImport_LastPath"), GetDataFolder());
    CB_New->setChecked(store.ReadBool(QStringLiteral("MultiImport_NewFiles"), false));
    CB_Existing->setChecked(store.ReadBool(QStringLiteral("MultiImport_ExisitingFiles"), false));
    CB_KeepIndex->setChecked(store.ReadBool(QStringLiteral("MultiImport_KeepIndexes"), false));
    CB_KeepVersions->setChecked(store.ReadBool(QStringLiteral("MultiImport_KeepVersions"), true));
    CB_Recurse->setChecked(store.ReadBool(QStringLiteral("MultiImport_RecursiveFileScan"), true));
    CB_PreserveFolderNames->setChecked(
        store.ReadBool(QStringLiteral("MultiImport_KeepFolders"), true));
    store.CloseKey();
    // Called directly because setCurrentIndex signals only when the index changes, and the
    // existing-file options must match the type either way.
    updateFileType();
    // The dialog always opens on the folder page, at the preset folder or else the last path,
    // whose default is the data folder.
    VET->browseTo(m_preset.isEmpty() ? m_lastPath : m_preset);
    showPage(0);
}

void TF_MultiImport::done(int result)
{
    // Saves only after showEvent read the settings; the tree's current folder, when there is one,
    // becomes the last path. The key names match the ones read in showEvent letter for letter.
    if (m_settingsRead) {
        const QModelIndex current = VET->currentIndex();
        if (current.isValid())
            m_lastPath = VET->folders()->filePath(current);
        TExtRegistry store;
        store.OpenKey(QString(), true);
        WriteWindowBounds(this, store, QStringLiteral("MultiImport"));
        store.WriteInteger(QStringLiteral("MultiImport_FileType"), CB_FileType->currentIndex());
        store.WriteString(QStringLiteral("MultiImport_LastPath"), m_lastPath);
        store.WriteBool(QStringLiteral("MultiImport_NewFiles"), CB_New->isChecked());
        store.WriteBool(QStringLiteral("MultiImport_ExisitingFiles"), CB_Existing->isChecked());
        store.WriteBool(QStringLiteral("MultiImport_KeepIndexes"), CB_KeepIndex->isChecked());
        store.WriteBool(QStringLiteral("MultiImport_KeepVersions"), CB_KeepVersions->isChecked());
        store.WriteBool(QStringLiteral("MultiImport_RecursiveFileScan"), CB_Recurse->isChecked());
        store.WriteBool(QStringLiteral("MultiImport_KeepFolders"),
                        CB_PreserveFolderNames->isChecked());
        store.CloseKey();
        store.Flush();
    }
    // The rows go, but the list keeps its items until the next search clears them.
    m_rows.clear();
    QDialog::done(result);
}
