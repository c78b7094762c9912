#pragma once

#include <QTreeView>

class TFolderTreeModel;

// The folder browser of the import windows: a tree of folders and files that watches
// exactly the folders the user has open (expanded, with every folder above them open),
// so that it follows what changes there and nothing else.
class TFolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TFolderTreeView(QWidget *parent = nullptr);

    TFolderTreeModel *folders() const { return m_folders; }

private:
    void opened(const QModelIndex &folder);
    void closed(const QModelIndex &folder);

    TFolderTreeModel *m_folders = nullptr;
};
