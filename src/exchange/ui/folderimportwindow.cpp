#include "exchange/ui/folderimportwindow.h"

#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "model/windowinterfaces.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

// A tool window of the main window; the main window shows it modal.
TFolderImportWindow::TFolderImportWindow(const TImportWindowValues &values,
                                         const QString &filter,
                                         std::function<bool(const QString &upperName)> shown,
                                         QWidget *parent)
    : QWidget(parent, Qt::Tool), m_values(values)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);
    auto *panel = new QWidget(m_splitter);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    VET = new TFolderTreeView(panel);
    VET->setObjectName(QStringLiteral("VET"));
    VET->setSelectionMode(QAbstractItemView::SingleSelection);
    panelLayout->addWidget(VET, 1);
    FCB_Mask = new QComboBox(panel);
    FCB_Mask->setObjectName(QStringLiteral("FCB_Mask"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        FCB_Mask->addItem(parts[i], parts[i + 1]);
    panelLayout->addWidget(FCB_Mask);
    VET->folders()->setFileFilter([this, shown = std::move(shown)](const QString &name) {
        return FCB_Mask->currentData().toString() == QLatin1String("*.*") || shown(name.toUpper());
    });
    connect(FCB_Mask, &QComboBox::currentIndexChanged, VET->folders(),
            &TFolderTreeModel::refilter);
    connect(VET, &TFolderTreeView::selectionSettled, this, [this] { folderSelectionChanged(); });
    resize(values.width, values.height);
}

TFolderImportWindow::~TFolderImportWindow() = default;

void TFolderImportWindow::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_targetSource = std::move(source);
}

IProjectWindow *TFolderImportWindow::target() const
{
    return m_target ? m_targetWindow : nullptr;
}

void TFolderImportWindow::selectPath(const QString &path)
{
    const QModelIndex index = VET->folders()->index(path);
    if (index.isValid())
        VET->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
}

QString TFolderImportWindow::selectedPath() const
{
    const QModelIndex index = VET->currentIndex();
    return index.isValid() ? VET->folders()->filePath(index) : QString();
}

void TFolderImportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    if (m_targetSource) {
        m_targetWindow = m_targetSource();
        m_target = dynamic_cast<QObject *>(m_targetWindow);
    }
    TExtRegistry store;
    store.OpenKey(QString(), true);
    const QString &p = m_values.prefix;
    ReadWindowBounds(this, store, p, QSize(m_values.width, m_values.height));
    const bool folderWidthKept = store.ValueExists(m_values.dirWidthName);
    PlaceFolderPanel(m_splitter, store.ReadInteger(m_values.dirWidthName, m_values.dirWidth));
    const int type = store.ReadInteger(p + QStringLiteral("_LastFileType"), 0);
    FCB_Mask->setCurrentIndex(std::clamp(type, 0, FCB_Mask->count() - 1));
    m_lastPath = store.ReadString(p + QStringLiteral("_LastPath"), GetDataFolder());
    readOptions(store);
    store.CloseKey();
    VET->browseTo(m_lastPath);
    if (!folderWidthKept)
        FitFolderPanel(m_splitter, VET);
}

void TFolderImportWindow::closeEvent(QCloseEvent *event)
{
    const QString path = selectedPath();
    if (!path.isEmpty())
        m_lastPath = path;
    if (m_settingsRead) {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        const QString &p = m_values.prefix;
        WriteWindowBounds(this, store, p);
        store.WriteString(p + QStringLiteral("_LastPath"), m_lastPath);
        store.WriteInteger(m_values.dirWidthName, m_splitter->sizes().value(0));
        store.WriteInteger(p + QStringLiteral("_LastFileType"), FCB_Mask->currentIndex());
        writeOptions(store);
        store.CloseKey();
        store.Flush();
    }
    event->accept();
}
