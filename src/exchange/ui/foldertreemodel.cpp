#include "exchange/ui/foldertreemodel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Changes that come in while this runs are listed together afterwards.
constexpr int SettleMs = 500;

struct Entry
{
    QString name;
    bool dir = false;
};

// Folders first, then by name without letter case; the case decides between names that
// differ only in it, so that the order is total and listings can be merged.
bool before(const QString &aName, bool aDir, const QString &bName, bool bDir)
{
    if (aDir != bDir)
        return aDir;
    const int c = aName.compare(bName, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : aName < bName;
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

struct TFolderTreeModel::Node
{
    QString name;
    QString path;
    bool dir = true;
    bool listed = false;
    // Not watched since it was listed: its listing may be out of date.
    bool stale = false;
    // The pass of the event loop in which it was last listed.
    quint64 listedPass = 0;
    int row = 0;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    void renumber(size_t from)
    {
        for (size_t i = from; i < children.size(); ++i)
            children[i]->row = int(i);
    }
    Node *child(const QString &childName) const
    {
        for (const auto &c : children) {
            if (c->name == childName)
                return c.get();
        }
        return nullptr;
    }
};

TFolderTreeModel::TFolderTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    auto top = std::make_unique<Node>();
    top->name = QDir::rootPath();
    top->path = QDir::rootPath();
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
    m_root->listed = true;

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &TFolderTreeModel::directoryChanged);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &TFolderTreeModel::listPending);

    QStyle *style = QApplication::style();
    m_folderIcon = style->standardIcon(QStyle::SP_DirIcon);
    m_fileIcon = style->standardIcon(QStyle::SP_FileIcon);
}

TFolderTreeModel::~TFolderTreeModel() = default;

void TFolderTreeModel::setFileFilter(std::function<bool(const QString &)> accepts)
{
    m_accepts = std::move(accepts);
}

void TFolderTreeModel::refilter()
{
    // Top-down, so that a folder removed with its parent's update is not listed.
    QStringList paths;
    for (const QModelIndex &folder : listedFolders(index(0, 0)))
        paths.append(filePath(folder));
    for (const QString &path : paths) {
        if (Node *node = findListed(path))
            list(node);
    }
}

TFolderTreeModel::Node *TFolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex TFolderTreeModel::indexOf(Node *node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, 0, node);
}

QModelIndex TFolderTreeModel::index(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    Node *node = m_root->children.front().get();
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!node->dir)
            return {};
        if (!node->listed)
            list(node);
        Node *next = node->child(part);
        if (!next && (!isWatched(node) || m_pending.contains(node->path))) {
            // Asked for by name, it may have come since the folder was last listed.
            list(node);
            next = node->child(part);
        }
        node = next;
        if (!node)
            return {};
    }
    return indexOf(node);
}

QString TFolderTreeModel::filePath(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->path : QString();
}

bool TFolderTreeModel::isDir(const QModelIndex &index) const
{
    return index.isValid() && nodeOf(index)->dir;
}

TFolderTreeModel::Node *TFolderTreeModel::findListed(const QString &path) const
{
    Node *node = m_root->children.front().get();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

void TFolderTreeModel::list(Node *folder)
{
    if (m_listing) {
        // Asked for from a signal of a listing under way: it would change rows the outer
        // one is still walking. It comes with the next pass instead.
        m_deferred.insert(folder->path);
        m_pending.insert(folder->path);
        if (!m_settle->isActive())
            m_settle->start();
        return;
    }
    m_listing = true;
    const QFileInfoList infos =
        QDir(folder->path)
            .entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<Entry> fresh;
    fresh.reserve(size_t(infos.size()));
    for (const QFileInfo &info : infos) {
        const bool dir = info.isDir();
        if (!dir && m_accepts && !m_accepts(info.fileName()))
            continue;
        fresh.push_back({info.fileName(), dir});
    }
    std::sort(fresh.begin(), fresh.end(),
              [](const Entry &a, const Entry &b) { return before(a.name, a.dir, b.name, b.dir); });

    const QModelIndex parentIndex = indexOf(folder);
    auto &children = folder->children;
    auto make = [folder](const Entry &e) {
        auto node = std::make_unique<Node>();
        node->name = e.name;
        node->path = childPath(folder->path, e.name);
        node->dir = e.dir;
        node->parent = folder;
        return node;
    };
    if (!folder->listed || children.empty()) {
        folder->listed = true;
        if (!fresh.empty()) {
            beginInsertRows(parentIndex, 0, int(fresh.size()) - 1);
            for (const Entry &e : fresh)
                children.push_back(make(e));
            folder->renumber(0);
            endInsertRows();
        }
    } else {
        // An update in place: rows that went are removed and new ones inserted, so the
        // view keeps its selection, expansion and scroll position.
        QSet<QString> keep;
        for (const Entry &e : fresh)
            keep.insert(e.name + (e.dir ? QLatin1Char('/') : QLatin1Char(' ')));
        for (int r = int(children.size()) - 1; r >= 0; --r) {
            const Node &c = *children[size_t(r)];
            if (keep.contains(c.name + (c.dir ? QLatin1Char('/') : QLatin1Char(' '))))
                continue;
            int first = r;
            while (first > 0) {
                const Node &p = *children[size_t(first - 1)];
                if (keep.contains(p.name + (p.dir ? QLatin1Char('/') : QLatin1Char(' '))))
                    break;
                --first;
            }
            beginRemoveRows(parentIndex, first, r);
            for (int i = first; i <= r; ++i)
                forgetWatches(children[size_t(i)].get());
            children.erase(children.begin() + first, children.begin() + r + 1);
            folder->renumber(size_t(first));
            endRemoveRows();
            r = first;
        }
        // What stays is in the fresh order already; the new entries go in between.
        for (size_t k = 0; k < fresh.size(); ++k) {
            if (k < children.size() && children[k]->name == fresh[k].name &&
                children[k]->dir == fresh[k].dir)
                continue;
            beginInsertRows(parentIndex, int(k), int(k));
            children.insert(children.begin() + std::ptrdiff_t(k), make(fresh[k]));
            folder->renumber(k);
            endInsertRows();
        }
    }
    m_listing = false;
    folder->stale = !isWatched(folder);
    // A folder listed and opened in the same pass (the view fetches, then says it opened
    // the folder) is not listed twice.
    folder->listedPass = m_pass;
    if (!m_passEnds) {
        m_passEnds = true;
        QTimer::singleShot(0, this, [this] {
            ++m_pass;
            m_passEnds = false;
        });
    }
    emit folderListed(folder->path);
}

void TFolderTreeModel::forgetWatches(const Node *node)
{
    if (!node->dir)
        return;
    QStringList gone;
    for (const QString &watched : m_watcher->directories()) {
        if (isAtOrBelow(watched, node->path))
            gone.append(watched);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    for (const QString &path : gone)
        m_pending.remove(path);
}

void TFolderTreeModel::setWatched(const QModelIndex &folder, bool watched)
{
    Node *node = nodeOf(folder);
    if (!folder.isValid() || !node->dir)
        return;
    const bool was = isWatched(node);
    if (!watched) {
        if (was)
            m_watcher->removePath(node->path);
        m_pending.remove(node->path);
        node->stale = node->listed;
        return;
    }
    if (!was)
        m_watcher->addPath(node->path);
    if (!node->listed || (node->stale && node->listedPass != m_pass))
        list(node);
    node->stale = false;
}

bool TFolderTreeModel::isWatched(const Node *node) const
{
    return m_watcher->directories().contains(node->path);
}

QStringList TFolderTreeModel::watchedFolders() const
{
    return m_watcher->directories();
}

QModelIndexList TFolderTreeModel::listedFolders(const QModelIndex &below) const
{
    QModelIndexList out;
    std::vector<Node *> todo{nodeOf(below)};
    while (!todo.empty()) {
        Node *n = todo.back();
        todo.pop_back();
        if (!n->dir || !n->listed)
            continue;
        if (n != m_root.get())
            out.append(indexOf(n));
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            todo.push_back(it->get());
    }
    return out;
}

void TFolderTreeModel::directoryChanged(const QString &path)
{
    m_pending.insert(path);
    // Started once per burst, not again per change: a folder that changes all the time
    // is listed at most once per settle interval.
    if (!m_settle->isActive())
        m_settle->start();
}

void TFolderTreeModel::listPending()
{
    // Held or inside a listing: the changes wait (releasing the hold starts the timer again).
    if (m_holds > 0)
        return;
    if (m_listing) {
        m_settle->start();
        return;
    }
    QStringList paths(m_pending.begin(), m_pending.end());
    m_pending.clear();
    const QSet<QString> deferred = std::exchange(m_deferred, {});
    std::sort(paths.begin(), paths.end());
    const QStringList watched = m_watcher->directories();
    for (const QString &path : paths) {
        Node *node = findListed(path);
        if (node && node->listed && (watched.contains(path) || deferred.contains(path)))
            list(node);
    }
}

void TFolderTreeModel::holdUpdates()
{
    ++m_holds;
}

void TFolderTreeModel::releaseUpdates()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    // What changed meanwhile is listed after the work, never inside it.
    if (!m_pending.isEmpty() && !m_settle->isActive())
        m_settle->start();
}

void TFolderTreeModel::setSettleInterval(int ms)
{
    m_settle->setInterval(std::max(0, ms));
}

TFolderTreeHold::TFolderTreeHold(TFolderTreeModel *model) : m_model(model)
{
    if (m_model)
        m_model->holdUpdates();
}

TFolderTreeHold::~TFolderTreeHold()
{
    if (m_model)
        m_model->releaseUpdates();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= p->children.size())
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int TFolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TFolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return n->dir && (!n->listed || !n->children.empty());
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return parent.isValid() && n->dir && !n->listed;
}

void TFolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        list(nodeOf(parent));
}

QVariant TFolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->name;
    case Qt::DecorationRole:
        return n->dir ? m_folderIcon : m_fileIcon;
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(n->path);
    default:
        return {};
    }
}
