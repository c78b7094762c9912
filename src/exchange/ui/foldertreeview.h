#pragma once

#include <QTreeView>

class QSplitter;
class QTimer;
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
    // The width the view needs to show the current folder's name and the names in it whole,
    // from where it is scrolled to now.
    int widthForCurrentFolder() const;
    // Scrolls sideways as far as the current folder's names need and no further.
    void fitSideways();

    // Scrolls sideways only as far as the item's name needs. The tree's one column is as
    // wide as its deepest name, and scrolling to the column's start, as a tree view does,
    // would push the names of deep folders off the right edge at every click.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Typing the first letters of a name moves to it; each letter restarts the pause that
    // ends the typing (the platform's keyboard input interval).
    void keyboardSearch(const QString &search) override;
    // A selection that typing made waits for the pause before it is reported.
    bool typing() const { return m_typedSelection; }
    // Ends the pause now: a selection that typing made is reported at once (before an
    // import reads what the selection shows, and for tests).
    void settleTyping();

signals:
    // The selection changed and has settled: at once for a click, an arrow key or a
    // selection the program makes; once typing pauses for one that typing made, so that
    // reading each early match does not hold up the letters that follow.
    void selectionSettled();

private:
    void selectionChangedHere();
    // The right end of the item's picture and name in the viewport.
    int nameEnd(const QModelIndex &index) const;
    // The right end of the current folder's name and of the names in it, in the viewport.
    int currentFolderNamesEnd() const;
    void opened(const QModelIndex &folder);
    void closed(const QModelIndex &folder);

    TFolderTreeModel *m_folders = nullptr;
    QTimer *m_typingPause = nullptr;
    // Inside a search of typed letters.
    bool m_searching = false;
    // A selection that typing made is not reported yet.
    bool m_typedSelection = false;
};

// Lays out an import window's splitter once the window has its size: the folder panel (the
// first pane) takes its stored width, or a third of the splitter when none is stored
// (storedWidth < 0), and both panes grow with the window.
void PlaceFolderPanel(QSplitter *splitter, int storedWidth);
// For a folder panel whose width the user has not kept: once the tree has opened its folder,
// the panel widens, up to half of the splitter, until the names there show whole.
void FitFolderPanel(QSplitter *splitter, TFolderTreeView *tree);
