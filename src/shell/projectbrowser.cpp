#include "shell/projectbrowser.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/projectnotespreview.h"
#include "storage/rtfdocument.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

std::unique_ptr<TExtRegistry> openBrowserStore(const QString &file)
{
    return file.isEmpty() ? std::make_unique<TExtRegistry>() : std::make_unique<TExtRegistry>(file);
}

constexpr int BrowserDesignWidth = 640;
constexpr int BrowserDesignHeight = 480;

// The top is kept under "ImportD4Pt_Y1", with the "t".
TWindowBoundsNames browserBoundsNames()
{
    return {QStringLiteral("ImportD4P_X1"), QStringLiteral("ImportD4Pt_Y1"),
            QStringLiteral("ImportD4P_X2"), QStringLiteral("ImportD4P_Y2")};
}

} // namespace

std::function<void(QTextEdit *, const QString &)> &TF_LoadProject::NotesRenderer()
{
    // The notes codec reads only what its limits allow.
    static std::function<void(QTextEdit *, const QString &)> renderer =
        [](QTextEdit *viewer, const QString &notes) { NoteToDocument(notes, *viewer->document()); };
    return renderer;
}

bool TF_LoadProject::isProjectFileName(const QString &name)
{
    return name.contains(QLatin1String(".d4p"), Qt::CaseInsensitive);
}

TF_LoadProject::TF_LoadProject(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_LoadProject"));
    setWindowTitle(QStringLiteral("Load project"));

    L_Title = new QLabel(QStringLiteral("Load DORVA Project file"), this);
    L_Title->setObjectName(QStringLiteral("L_Title"));
    QFont titleFont = L_Title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 3);
    L_Title->setFont(titleFont);

    Files = new QFileSystemModel(this);
    Files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    Files->setNameFilters({QStringLiteral("*.d4p*")});
    Files->setNameFilterDisables(false);
    Files->setRootPath(QStringLiteral("/"));
    VET = new QTreeView(this);
    VET->setObjectName(QStringLiteral("VET"));
    VET->setModel(Files);
    for (int c = 1; c < Files->columnCount(); ++c)
        VET->setColumnHidden(c, c != 3);
    VET->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    E_Path = new QLineEdit(this);
    E_Path->setObjectName(QStringLiteral("E_Path"));
    E_Path->setPlaceholderText(QStringLiteral("Folder or project file"));
    E_Path->installEventFilter(this);

    auto *notesPanel = new QWidget(this);
    auto *notesLayout = new QVBoxLayout(notesPanel);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    auto *notesTitle = new QLabel(QStringLiteral(" Notes"), notesPanel);
    notesTitle->setObjectName(QStringLiteral("Panel1"));
    RTFEditor = new QTextEdit(notesPanel);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    notesLayout->addWidget(notesTitle);
    notesLayout->addWidget(RTFEditor);
    auto *treePanel = new QWidget(this);
    auto *treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(E_Path);
    treeLayout->addWidget(VET, 1);
    auto *left = new QSplitter(Qt::Vertical, this);
    left->setObjectName(QStringLiteral("P_Left"));
    left->addWidget(treePanel);
    left->addWidget(notesPanel);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);

    B_Load = new QPushButton(QStringLiteral("&Load"), this);
    B_Load->setObjectName(QStringLiteral("B_Load"));
    B_Load->setAutoDefault(false);
    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("GB_Settings"));
    RB_Project = new QRadioButton(QStringLiteral("Load entire &Project"), options);
    RB_Project->setObjectName(QStringLiteral("RB_Project"));
    RB_Project->setChecked(true);
    RB_RecordsOnly = new QRadioButton(QStringLiteral("Load &records only"), options);
    RB_RecordsOnly->setObjectName(QStringLiteral("RB_RecordsOnly"));
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(RB_Project);
    optionsLayout->addWidget(RB_RecordsOnly);
    auto *right = new QVBoxLayout;
    right->addWidget(B_Load);
    right->addWidget(options);
    right->addStretch();

    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    B_Close->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(B_Close);
    bottom->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addWidget(left, 1);
    middle->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Title);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(VET, &QTreeView::clicked, this, &TF_LoadProject::VETClick);
    connect(VET->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TF_LoadProject::currentChanged);
    // The rows of the folders arrive, in batches and sorted, after the dialog asked for
    // the path: it is brought into view again each time, until the user takes over.
    const auto again = [this] {
        if (m_pendingPath.isEmpty() || m_showQueued)
            return;
        m_showQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_showQueued = false;
            if (!m_pendingPath.isEmpty())
                showPendingPath();
        });
    };
    connect(Files, &QFileSystemModel::directoryLoaded, this, again);
    connect(Files, &QAbstractItemModel::rowsInserted, this, again);
    connect(Files, &QAbstractItemModel::layoutChanged, this, again);
    connect(VET->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_pendingPath.clear(); });
    for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(VET, signal, this, [this] {
            if (!m_selecting)
                m_pendingPath.clear();
        });
    VET->viewport()->installEventFilter(this);
    connect(VET, &QTreeView::doubleClicked, this, &TF_LoadProject::B_LoadClick);
    connect(B_Load, &QPushButton::clicked, this, &TF_LoadProject::B_LoadClick);
    connect(B_Close, &QPushButton::clicked, this, &QDialog::reject);
    resize(BrowserDesignWidth, BrowserDesignHeight);
}

bool TF_LoadProject::recordsOnly() const
{
    return RB_RecordsOnly->isChecked();
}

void TF_LoadProject::setRecordsOnly(bool on)
{
    (on ? RB_RecordsOnly : RB_Project)->setChecked(true);
}

QString TF_LoadProject::selectedPath() const
{
    const QModelIndex index = VET->currentIndex();
    return index.isValid() ? Files->filePath(index) : QString();
}

void TF_LoadProject::selectPath(const QString &path)
{
    m_pendingPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    showPendingPath();
}

void TF_LoadProject::showPendingPath()
{
    const QModelIndex index = Files->index(m_pendingPath);
    if (!index.isValid()) {
        m_pendingPath.clear();
        return;
    }
    m_selecting = true;
    VET->setCurrentIndex(index);
    if (Files->isDir(index))
        VET->expand(index);
    VET->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_selecting = false;
}

void TF_LoadProject::currentChanged()
{
    // The user picked something: the path asked for last is no longer brought into view.
    if (!m_selecting)
        m_pendingPath.clear();
    E_Path->setText(QDir::toNativeSeparators(selectedPath()));
    VETClick();
}

QString TF_LoadProject::typedPath() const
{
    QString typed = QDir::fromNativeSeparators(E_Path->text().trimmed());
    if (typed.startsWith(QLatin1String("~/")) || typed == QLatin1String("~"))
        typed = QDir::homePath() + typed.mid(1);
    return typed.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
}

void TF_LoadProject::E_PathEnter()
{
    const QString typed = typedPath();
    if (typed.isEmpty())
        return;
    const QFileInfo info(typed);
    if (!info.exists()) {
        E_Path->selectAll();
        Questions().error(QStringLiteral("File ") + QDir::toNativeSeparators(typed) +
                          QStringLiteral(" cannot be located!"));
        return;
    }
    selectPath(info.absoluteFilePath());
    if (info.isFile())
        loadFile(info.absoluteFilePath());
}

bool TF_LoadProject::eventFilter(QObject *watched, QEvent *event)
{
    // A press or the wheel in the tree: the user looks elsewhere now.
    if (watched == VET->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        m_pendingPath.clear();
    // Enter in the path field is the field's, not the dialog's Close button.
    if (watched == E_Path && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            E_PathEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_LoadProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_LoadProject::FormShow()
{
    RTFEditor->setReadOnly(true);
    FileName.clear();
    const auto store = openBrowserStore(SettingsFile);
    store->OpenKey(QString(), true);
    ReadWindowBounds(this, *store, browserBoundsNames(),
                     QSize(BrowserDesignWidth, BrowserDesignHeight));
    LastDirectory = store->ReadString(QStringLiteral("ImportD4P_LastPath"), GetDataFolder());
    store->CloseKey();
    RTFEditor->clear();
    selectPath(LastDirectory);
}

void TF_LoadProject::VETClick()
{
    const QString path = selectedPath();
    const QFileInfo info(path);
    if (!info.isFile() || !isProjectFileName(info.fileName()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TProjectNotesPreview preview = ReadProjectNotesPreview(path);
    QApplication::restoreOverrideCursor();
    RTFEditor->clear();
    if (!preview.ok) {
        AddLogEntry(TLogType::Error, preview.error);
        return;
    }
    if (!preview.notes.isEmpty())
        NotesRenderer()(RTFEditor, preview.notes);
}

void TF_LoadProject::B_LoadClick()
{
    // A path typed but not yet followed is what the user means to load, as with Enter.
    const QString typed = typedPath();
    if (!typed.isEmpty() && typed != QDir::cleanPath(selectedPath())) {
        E_PathEnter();
        return;
    }
    const QString path = selectedPath();
    if (QFileInfo(path).isFile())
        loadFile(path);
}

void TF_LoadProject::loadFile(const QString &path)
{
    FileName = path;
    accept();
}

void TF_LoadProject::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TF_LoadProject::FormClose()
{
    m_pendingPath.clear();
    const QString selected = selectedPath();
    if (!selected.isEmpty())
        LastDirectory = QFileInfo(selected).isDir() ? selected : QFileInfo(selected).absolutePath();
    const auto store = openBrowserStore(SettingsFile);
    store->OpenKey(QString(), true);
    WriteWindowBounds(this, *store, browserBoundsNames());
    store->WriteString(QStringLiteral("ImportD4P_LastPath"), LastDirectory);
    store->CloseKey();
    store->Flush();
}
