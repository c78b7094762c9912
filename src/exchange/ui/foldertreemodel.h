#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QTimer;

// The folders and files of the file system as a tree for the import windows' folder
// browser. A folder is listed when it is first opened and listed again only when the
// view says it changed: only the folders passed to setWatched are watched, and a burst
// of changes in one folder is listed once, updated row by row (no reset), so that a
// folder other programs write into all the time costs nearly nothing. Icons are two
// fixed pictures, never looked up per file.
class TFolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TFolderTreeModel(QObject *parent = nullptr);
    ~TFolderTreeModel() override;

    // Which files are listed (folders always are); the listed folders are read again.
    void setFileFilter(std::function<bool(const QString &fileName)> accepts);
    void refilter();

    // The item of a path, listing the folders above it as needed; invalid when the path
    // does not exist or its file is filtered out.
    QModelIndex index(const QString &path);
    using QAbstractItemModel::index;
    QString filePath(const QModelIndex &index) const;
    bool isDir(const QModelIndex &index) const;

    // Watches a listed folder for changes (or stops); a folder that becomes watched is
    // listed again, since it may have changed while nobody looked.
    void setWatched(const QModelIndex &folder, bool watched);
    QStringList watchedFolders() const;
    // Listed folders at or below the given one.
    QModelIndexList listedFolders(const QModelIndex &below) const;

    // While a window reads or imports, the tree holds still: changes on the disk are noted
    // and listed once the last hold ends (see TFolderTreeHold).
    void holdUpdates();
    void releaseUpdates();
    bool updatesHeld() const { return m_holds > 0; }
    // A listing is changing the rows right now: whoever hears of it through a signal of the
    // model or the selection must not start work that lets events run.
    bool listing() const { return m_listing; }
    // How long a burst of changes settles before it is listed (milliseconds).
    void setSettleInterval(int ms);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // A folder was read from the disk (its first listing or an update).
    void folderListed(const QString &path);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void list(Node *folder);
    void directoryChanged(const QString &path);
    void listPending();
    void forgetWatches(const Node *node);
    Node *findListed(const QString &path) const;
    bool isWatched(const Node *node) const;

    std::unique_ptr<Node> m_root; // invisible; its one child is the file system's root
    std::function<bool(const QString &)> m_accepts;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    QSet<QString> m_pending;
    // Folders whose listing was asked for while another ran; listed with the pending ones
    // whether watched or not.
    QSet<QString> m_deferred;
    int m_holds = 0;
    bool m_listing = false;
    quint64 m_pass = 0;
    bool m_passEnds = false;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};

// Holds a folder tree's updates for its own lifetime.
class TFolderTreeHold
{
public:
    explicit TFolderTreeHold(TFolderTreeModel *model);
    ~TFolderTreeHold();
    TFolderTreeHold(const TFolderTreeHold &) = delete;
    TFolderTreeHold &operator=(const TFolderTreeHold &) = delete;

private:
    QPointer<TFolderTreeModel> m_model;
};

// A window's read or import: its busy flag is set and its folder tree holds still until the
// work ends, so that nothing the progress window lets run can start the work again or
// change the tree under it.
class TFolderWork
{
public:
    TFolderWork(bool &busy, TFolderTreeModel *folders) : m_busy(busy), m_was(busy), m_hold(folders)
    {
        m_busy = true;
    }
    ~TFolderWork() { m_busy = m_was; }
    TFolderWork(const TFolderWork &) = delete;
    TFolderWork &operator=(const TFolderWork &) = delete;

private:
    bool &m_busy;
    bool m_was;
    TFolderTreeHold m_hold;
};
