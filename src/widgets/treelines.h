#pragma once

class QTreeView;

// Shows or hides the lines that join a tree's nodes to their parents (the setting
// "Display tree lines"); the expand arrows stay either way.
void SetTreeLines(QTreeView *tree, bool on);
// True while the tree draws its lines.
bool TreeLinesShown(const QTreeView *tree);
