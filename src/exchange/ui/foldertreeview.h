#pragma once

#include <QTreeView>

class QSplitter;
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
    // Opens the tree at the path and makes it the current item, at the top of the view,
    // without selecting it: nothing is read until the user selects a file.
    void browseTo(const QString &path);

private:
    void opened(const QModelIndex &folder);
    void closed(const QModelIndex &folder);

    TFolderTreeModel *m_folders = nullptr;
};

// Lays out an import window's splitter once the window has its size: the folder panel (the
// first pane) takes its stored width, or a third of the splitter when none is stored
// (storedWidth < 0), and both panes grow with the window.
void PlaceFolderPanel(QSplitter *splitter, int storedWidth);
