#pragma once

#include "storage/recordclipboard.h"

#include <QWidget>

class QMenu;
class QStandardItemModel;
class QTreeView;
class TProject;
class TTreeNode;

// The program's clipboard of records and groups ("Clipboard"), and, in undo mode, a
// project's undo buffer ("Undo"): a tree of the deep copies it holds until they are
// pasted. Pop-up menu "&Clear" (and "&Ok" for the clipboard).
class TF_Clipboard : public QWidget
{
    Q_OBJECT
public:
    explicit TF_Clipboard(TRecordClipboard::Mode mode = TRecordClipboard::Mode::Clipboard,
                          QWidget *parent = nullptr);

    TRecordClipboard &buffer() { return m_buffer; }

    // Replaces the content by copies of the nodes (each with its subtree) / of the whole
    // project.
    void Copy(const TProject *source, const QList<const TTreeNode *> &nodes);
    void CopyAll(const TProject *source);
    // Moves the copies into the project's tree at the anchor; see TRecordClipboard::Paste.
    TRecordClipboard::PasteResult Paste(TProject *target, TTreeNode *anchor, bool targetIsActive);
    bool ClipboardHasData() const { return m_buffer.HasData(); }
    void Clear(bool deleteObjects);

    QTreeView *VST_Clipboard = nullptr;
    QMenu *PM_Clipboard = nullptr;

    // Shows the buffer's content again.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TRecordClipboard m_buffer;
    QStandardItemModel *m_model = nullptr;
    bool m_stale = false;
};

// The program's clipboard window of this run ("F_Clipboard"), or null where none was created.
TF_Clipboard *ProgramClipboard();
