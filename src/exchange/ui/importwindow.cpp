#include "exchange/ui/importwindow.h"

#include "exchange/recordimport.h"
#include "exchange/ui/importintowindow.h"
#include "exchange/ui/problemslabel.h"
#include "model/windowinterfaces.h"

#include "base/progress.h"
#include "base/questions.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/progresswindow.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int RecordRole = Qt::UserRole + 1;

} // namespace

// A tool window of the main window: the window manager keeps it above its owner, also
// while the progress window comes and goes over the owner as files are read.
TImportWindow::TImportWindow(const TImportTraits &traits, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_traits(traits)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(traits.caption);
    auto *layout = new QVBoxLayout(this);
    if (!traits.title.isEmpty()) {
        auto *title = new QLabel(traits.title, this);
        title->setObjectName(QStringLiteral("L_Title"));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        layout->addWidget(title);
    }
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);

    auto *left = new QWidget(m_splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    VET = new TFolderTreeView(left);
    VET->setObjectName(QStringLiteral("VET"));
    VET->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_folders = VET->folders();
    m_folders->setFileFilter([this](const QString &name) {
        if (FCB_Mask && FCB_Mask->currentData().toString() == QLatin1String("*.*"))
            return true;
        return fileShown(name.toUpper(), FCB_Mask ? FCB_Mask->currentIndex() : 0);
    });
    leftLayout->addWidget(VET, 1);
    FCB_Mask = new QComboBox(left);
    FCB_Mask->setObjectName(QStringLiteral("FCB_Mask"));
    const QStringList parts = traits.filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        FCB_Mask->addItem(parts[i], parts[i + 1]);
    leftLayout->addWidget(FCB_Mask);

    auto *right = new QWidget(m_splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    L_Content = new QLabel(right);
    L_Content->setObjectName(QStringLiteral("L_Content"));
    rightLayout->addWidget(L_Content);
    L_Problems = NewProblemsLabel(right);
    rightLayout->addWidget(L_Problems);
    VSTP = new QTreeWidget(right);
    VSTP->setObjectName(QStringLiteral("VSTP"));
    VSTP->setRootIsDecorated(false);
    VSTP->setUniformRowHeights(true);
    VSTP->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(VSTP, 1);
    m_options = new QWidget(right);
    auto *optionsLayout = new QHBoxLayout(m_options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_options);
    m_splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addStretch();
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Close);
    buttons->addStretch();
    layout->addLayout(buttons);

    PM_Content = new QMenu(this);
    PM_Content->setObjectName(QStringLiteral("PM_Content"));
    QAction *all = PM_Content->addAction(QStringLiteral("Select all records"));
    all->setObjectName(QStringLiteral("PM_SelectAll"));
    QAction *none = PM_Content->addAction(QStringLiteral("Unselect all records"));
    none->setObjectName(QStringLiteral("PM_SelectNone"));
    QAction *invert = PM_Content->addAction(QStringLiteral("Invert selection"));
    invert->setObjectName(QStringLiteral("PM_InvertSelection"));
    connect(all, &QAction::triggered, this, &TImportWindow::PM_SelectAllClick);
    connect(none, &QAction::triggered, this, &TImportWindow::PM_SelectNoneClick);
    connect(invert, &QAction::triggered, this, &TImportWindow::PM_InvertSelectionClick);
    connect(VSTP, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PM_Content->popup(VSTP->viewport()->mapToGlobal(pos)); });

    connect(FCB_Mask, &QComboBox::currentIndexChanged, m_folders, &TFolderTreeModel::refilter);
    connect(VET, &TFolderTreeView::selectionSettled, this,
            &TImportWindow::folderSelectionChanged);
    connect(VET->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TImportWindow::updateContent);
    // A file read may have changed on the disk (or gone) when its folder is listed again.
    connect(m_folders, &TFolderTreeModel::folderListed, this, [this](const QString &folder) {
        for (const QString &stamp : std::as_const(m_readStamps)) {
            if (QFileInfo(stamp.section(QLatin1Char('|'), 0, 0)).absolutePath() == folder) {
                scheduleSelectionCheck();
                return;
            }
        }
    });
    connect(VET, &QTreeView::doubleClicked, this,
            [this] { Import(m_target ? m_target() : nullptr); });
    connect(VSTP, &QTreeWidget::itemDoubleClicked, this,
            [this] { Import(m_target ? m_target() : nullptr); });
    connect(VSTP, &QTreeWidget::itemChanged, this, &TImportWindow::updateContent);
    connect(BB_Import, &QPushButton::clicked, this,
            [this] { Import(m_target ? m_target() : nullptr); });
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(traits.defaultSize);
    updateContent();
}

TImportWindow::~TImportWindow() = default;

void TImportWindow::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_target = std::move(source);
}

IProjectWindow *TImportWindow::previewProject() const
{
    return m_target ? m_target() : nullptr;
}

IProgress &TImportWindow::progressSink()
{
    return ProgressOrShared(m_progress);
}

void TImportWindow::selectPaths(const QStringList &paths)
{
    QItemSelection selection;
    QModelIndex current;
    for (const QString &path : paths) {
        const QModelIndex index = m_folders->index(path);
        if (!index.isValid())
            continue;
        selection.select(index, index);
        current = index;
    }
    VET->selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current.isValid())
        VET->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

QModelIndexList TImportWindow::selectedFolderItems() const
{
    QModelIndexList out;
    for (const QModelIndex &index : VET->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            out.append(index);
    }
    return out;
}

QString TImportWindow::selectedPath() const
{
    QModelIndex index = VET->currentIndex();
    const QModelIndexList rows = selectedFolderItems();
    if ((!index.isValid() || !VET->selectionModel()->isSelected(index)) && !rows.isEmpty())
        index = rows.last();
    if (!index.isValid())
        return QString();
    return m_folders->filePath(index);
}

QStringList TImportWindow::selectedFiles() const
{
    QStringList paths;
    const QModelIndexList rows = selectedFolderItems();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const QString path = m_folders->filePath(*it);
        if (QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

QStringList TImportWindow::fileStamps(const QStringList &paths) const
{
    // The item the tree points at decides which file the one-file windows read.
    QStringList out{selectedPath()};
    for (const QString &path : paths) {
        const QFileInfo info(path);
        out.append(path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
                   QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

void TImportWindow::folderSelectionChanged()
{
    if (m_busy) {
        m_checkAgain = true;
        return;
    }
    // Heard of inside a listing of the folder tree (rows going): the rows are not settled,
    // and a read lets events run.
    if (m_folders->listing()) {
        scheduleSelectionCheck();
        return;
    }
    // Other files coming and going beside the ones read change nothing.
    if (fileStamps(selectedFiles()) == m_readStamps)
        return;
    VETChange();
}

void TImportWindow::scheduleSelectionCheck()
{
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        folderSelectionChanged();
    });
}

void TImportWindow::afterWork()
{
    if (m_busy || !m_checkAgain)
        return;
    m_checkAgain = false;
    scheduleSelectionCheck();
}

void TImportWindow::VETChange()
{
    if (m_busy) {
        // Never a read inside the window's own read or import: once it has ended.
        m_readStamps.clear();
        m_checkAgain = true;
        return;
    }
    {
        const TFolderWork work(m_busy, m_folders);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        VSTP->clear();
        m_preview.clear();
        const QStringList paths = selectedFiles();
        m_readStamps = fileStamps(paths);
        QStringList problems;
        readFiles(paths, m_preview, progressSink(), problems);
        L_Problems->setText(problems.join(QLatin1Char('\n')));
        L_Problems->setVisible(!problems.isEmpty());
        fillPreview();
        QApplication::restoreOverrideCursor();
    }
    afterWork();
}

void TImportWindow::fillPreview()
{
    QSignalBlocker block(VSTP);
    VSTP->clear();
    QStringList headers{QString()};
    headers += previewColumns();
    VSTP->setHeaderLabels(headers);
    // Each row is made whole before the list takes them all at once: a row changed inside
    // the list tells the view of each change.
    const QSet<QString> taken = targetKeycodes();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(m_preview.size()));
    for (int i = 0; i < int(m_preview.size()); ++i) {
        auto *item = new QTreeWidgetItem;
        if (m_traits.checkBoxes) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
        }
        item->setData(0, RecordRole, i);
        showRecord(item, taken);
        rows.append(item);
    }
    VSTP->addTopLevelItems(rows);
    block.unblock();
    sizePreviewColumns();
    // Laid out now, the list shows its scroll bar before it is first drawn, not in a second
    // drawing of every row.
    VSTP->doItemsLayout();
    updateContent();
}

QSet<QString> TImportWindow::targetKeycodes() const
{
    // The target's key codes once, not a walk of its tree per previewed record.
    QSet<QString> taken;
    if (IProjectWindow *target = previewProject()) {
        for (const TRecord *r : target->Project()->Tree().allRecords())
            taken.insert(r->Keycode);
    }
    return taken;
}

bool TImportWindow::showRecord(QTreeWidgetItem *item, const QSet<QString> &taken)
{
    const TRecord &record = *m_preview[size_t(item->data(0, RecordRole).toInt())];
    const QStringList texts = previewTexts(record);
    bool textsChanged = false;
    for (int c = 0; c < texts.size(); ++c) {
        if (item->text(c + 1) != texts[c]) {
            item->setText(c + 1, texts[c]);
            textsChanged = true;
        }
    }
    const QIcon &icon = m_icons.icon(taken.contains(record.Keycode) ? QStyle::SP_MessageBoxWarning
                                     : record.IsChrono ? QStyle::SP_FileDialogDetailedView
                                                       : QStyle::SP_FileIcon);
    if (item->icon(0).cacheKey() != icon.cacheKey())
        item->setIcon(0, icon);
    return textsChanged;
}

void TImportWindow::repaintPreview()
{
    const QSignalBlocker block(VSTP);
    const QSet<QString> taken = targetKeycodes();
    bool textsChanged = false;
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row)
        textsChanged |= showRecord(VSTP->topLevelItem(row), taken);
    // After an import only the pictures change; the widths stay.
    if (textsChanged)
        sizePreviewColumns();
    updateContent();
}

void TImportWindow::sizePreviewColumns()
{
    // The check box and picture, then every column as wide as its caption and texts. The
    // view would lay out the text of every row; only the widest texts can decide, so the
    // texts are measured plainly first, and one row of each of the widest measures is then
    // sized as the view does (texts of one measure take the same room).
    VSTP->header()->resizeSection(0, 48);
    const QFontMetricsF metrics(VSTP->font());
    const int rows = VSTP->topLevelItemCount();
    for (int c = 1; c < VSTP->columnCount(); ++c) {
        QHash<QString, qreal> advances;
        std::vector<qreal> advanceOfRow(size_t(rows), 0);
        qreal widest = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = VSTP->topLevelItem(row)->text(c);
            auto it = advances.constFind(text);
            if (it == advances.constEnd())
                it = advances.insert(text, metrics.horizontalAdvance(text));
            advanceOfRow[size_t(row)] = *it;
            widest = std::max(widest, *it);
        }
        int width = VSTP->header()->sectionSizeHint(c);
        QSet<qreal> sized;
        for (int row = 0; row < rows; ++row) {
            const qreal advance = advanceOfRow[size_t(row)];
            if (advance + 4 < widest || sized.contains(advance))
                continue;
            sized.insert(advance);
            const QModelIndex index = VSTP->indexFromItem(VSTP->topLevelItem(row), c);
            width = std::max(width, VSTP->sizeHintForIndex(index).width());
        }
        VSTP->header()->resizeSection(c, width);
    }
}

void TImportWindow::updateContent()
{
    bool anyChecked = !m_traits.checkBoxes && VSTP->topLevelItemCount() > 0;
    for (int row = 0; row < VSTP->topLevelItemCount() && !anyChecked; ++row)
        anyChecked = VSTP->topLevelItem(row)->checkState(0) == Qt::Checked;
    // A window without the list (its files shown another way) sees to its button itself.
    // Without a file selected the import would do nothing.
    if (!VSTP->isHidden())
        BB_Import->setEnabled(anyChecked &&
                              (!importNeedsFile() || QFileInfo(selectedPath()).isFile()));
    const QString &content = m_traits.contentFormat;
    L_Content->setText(
        content.contains(QLatin1String("%1")) ? content.arg(VSTP->topLevelItemCount()) : content);
}

void TImportWindow::PM_SelectAllClick()
{
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row)
        VSTP->topLevelItem(row)->setCheckState(0, Qt::Checked);
}

void TImportWindow::PM_SelectNoneClick()
{
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row)
        VSTP->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
}

void TImportWindow::PM_InvertSelectionClick()
{
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = VSTP->topLevelItem(row);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

int TImportWindow::Import(IProjectWindow *target)
{
    // The preview of letters typed a moment ago is read before it is imported.
    VET->settleTyping();
    if (!target || m_busy)
        return 0;
    const QString path = selectedPath();
    if (importNeedsFile() && !QFileInfo(path).isFile()) {
        target->Draw();
        repaintPreview();
        return 0;
    }
    // The project window may go while questions and progress let events run.
    QObject *targetObject = dynamic_cast<QObject *>(target);
    const QPointer<QObject> guard(targetObject);
    const auto targetAlive = [&guard, targetObject] { return !targetObject || !guard.isNull(); };
    TRecordImportResult result;
    {
        const TFolderWork work(m_busy, m_folders);
        result = importRecords(*target, path, targetAlive);
    }
    if (result.readAgain)
        VETChange();
    if (targetAlive() && m_traits.updateAllAfterImport)
        target->UpdateAll();
    repaintPreview();
    afterWork();
    return result.imported;
}

TRecordImportResult TImportWindow::importRecords(IProjectWindow &target, const QString &path,
                                                 const std::function<bool()> &)
{
    std::vector<const TRecord *> sources;
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = VSTP->topLevelItem(row);
        if (!m_traits.checkBoxes || item->checkState(0) == Qt::Checked)
            sources.push_back(m_preview[size_t(item->data(0, RecordRole).toInt())].get());
    }
    TRecordImport import;
    import.path = path;
    import.headerKey = m_traits.headerKey;
    import.progressTitle = m_traits.progressTitle;
    import.progressFormat = m_traits.progressFormat;
    import.keycodesGrow = m_traits.keycodesGrowDuringImport;
    import.prepare = [this](const TRecord &source, TRecord &copy) {
        prepareImport(source, copy);
    };
    import.headerLine = [this, &path](const TRecord &source) {
        return importHeaderLine(source, path);
    };
    return ImportIntoWindow(target, sources, import, progressSink());
}

QString TImportWindow::importHeaderLine(const TRecord &, const QString &path) const
{
    return m_traits.headerKey + QLatin1Char('=') + path;
}

QString TImportWindow::oneFileOf(const QStringList &paths) const
{
    const QString selected = selectedPath();
    return paths.contains(selected) ? selected : paths.value(0);
}

QStringList TImportWindow::recordColumns()
{
    return {QStringLiteral("Keycode"), QStringLiteral("Rings"), QStringLiteral("Pos"),
            QStringLiteral("Species"), QStringLiteral("Location")};
}

QStringList TImportWindow::recordTexts(const TRecord &record)
{
    const TDendroData *d = record.DData();
    return {record.Keycode, QString::number(d->length()), QString::number(d->Date()),
            record.Species, record.Location};
}

void TImportWindow::addUnderPreview(QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(VSTP->parentWidget()->layout());
    layout->insertWidget(layout->indexOf(VSTP) + 1, widget);
}

void TImportWindow::replacePreview(QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(VSTP->parentWidget()->layout());
    const int at = layout->indexOf(VSTP);
    VSTP->hide();
    L_Content->hide();
    L_Problems->hide();
    layout->insertWidget(at, widget, 1);
}

void TImportWindow::browseTo(const QString &path)
{
    VET->browseTo(path);
}

void TImportWindow::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString p = m_traits.prefix;
    ReadWindowBounds(this, store, p, m_traits.defaultSize);
    m_lastPath = store.ReadString(p + QStringLiteral("_LastPath"), GetDataFolder());
    const int folderWidth = store.ReadInteger(m_traits.dirWidthName, -1);
    m_fitFolderPanel = folderWidth < 0;
    PlaceFolderPanel(m_splitter, folderWidth);
    const int fileType = store.ReadInteger(p + QStringLiteral("_LastFileType"), 0);
    readOptions(store);
    store.CloseKey();
    FCB_Mask->setCurrentIndex(
        m_traits.startWithFirstFilter ? 0 : std::clamp(fileType, 0, FCB_Mask->count() - 1));
}

void TImportWindow::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString p = m_traits.prefix;
    WriteWindowBounds(this, store, p);
    store.WriteString(p + QStringLiteral("_LastPath"), m_lastPath);
    store.WriteInteger(m_traits.dirWidthName, m_splitter->sizes().value(0));
    store.WriteInteger(p + QStringLiteral("_LastFileType"), FCB_Mask->currentIndex());
    writeOptions(store);
    store.CloseKey();
    store.Flush();
}

void TImportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    // The list's columns show whole before any file is read.
    VSTP->setHeaderLabels(QStringList{QString()} + previewColumns());
    sizePreviewColumns();
    readSettings();
    browseTo(m_lastPath);
    if (m_fitFolderPanel)
        FitFolderPanel(m_splitter, VET);
    // Once the window is up: the read shows its progress over it, and the keyboard comes back
    // to this window afterwards, though the window manager may not have made it the active
    // one yet.
    if (m_traits.readLastFileOnOpen && QFileInfo(m_lastPath).isFile())
        QTimer::singleShot(0, this, [this] {
            if (!selectedFolderItems().isEmpty())
                return;
            const TDialogCaller caller(this);
            selectPaths({m_lastPath});
        });
}

void TImportWindow::closeEvent(QCloseEvent *event)
{
    const QString path = selectedPath();
    if (!path.isEmpty())
        m_lastPath = path;
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
