#pragma once

#include "model/projectchange.h"

#include <QtCore/qnamespace.h>

#include <memory>

class QAbstractItemModel;
class QTreeView;
class TGroup;
class TProject;
class TRecord;
class TTreeNode;

// What windows of other layers need of a project's record manager (the tree view of its
// groups and records). The core operations work on TProject and TRecordTree; these calls
// keep the view and the dynamic mean values in step with them.
class IRecordManager
{
public:
    virtual ~IRecordManager() = default;
    // The view shows the tree's current shape and texts again.
    virtual void UpdateNodes() = 0;
    virtual void refreshTree() = 0;
    // A record node's check box changed: the mean value of its group follows.
    virtual void VST_RecordsChecked(TTreeNode *node) = 0;
    virtual void SelectNodeByRecord(const TRecord *record, bool resetSelection,
                                    bool makeVisible) = 0;
    // The one path of every change of the project's data (see TProjectChange).
    virtual void projectChanged(const TProjectChange &change) = 0;
    // Repaints the tree's rows (values shown in them changed), without a rebuild.
    virtual void repaintTree() {}
    // True while the tree's selection is being changed by the record manager itself.
    virtual bool changeInProgress() const { return false; }
    // A click on a column header of the tree: the tree is sorted by that column.
    virtual void VST_RecordsHeaderClick(int /*column*/, Qt::KeyboardModifiers /*modifiers*/) {}
    // The item model of the tree: it is reset around every change that takes nodes out of
    // the tree or frees them, so windows that list the tree's records can let go first.
    virtual QAbstractItemModel *treeModel() const { return nullptr; }
    // The view of the tree, whose columns, font and colours record lists copy.
    virtual QTreeView *treeView() const { return nullptr; }
};

// What the core operations and the windows of other layers need of a project's window:
// redrawing, scrolling, the Sync window, the companion program, moving a record in time.
class IProjectWindow
{
public:
    virtual ~IProjectWindow() = default;
    virtual void UpdateAll() = 0;
    virtual void MakeVisible(TRecord *record) = 0;
    // True while the record manager's "follow sample" toggle is on.
    virtual bool followSample() const = 0;
    // The record manager's sample-date field.
    virtual void showSampleDate(int year) = 0;
    // The Sync window forgets its sample / reference.
    virtual void syncClearSample() = 0;
    virtual void syncClearReference() = 0;
    // The reference/sample notice for the companion program.
    virtual void sendRefSamNotice() = 0;
    // Moves a record so that its active version ends on the shown year. Callers move many
    // records in a row (MultiSync pairs) and take the change path once after the last.
    virtual void moveRecordTo(TRecord *record, int date) = 0;
    // Closes the Sync window (after the pair was exchanged).
    virtual void closeSync() {}
    // True when the record's node is checked (a member of a dynamic mean value).
    virtual bool isCheckedMember(const TRecord *record) const = 0;
    // True when the record counts in a group's dynamic mean value: its node is checked
    // and the group above it has a mean value.
    virtual bool isMeanValueMember(const TRecord *record) const { return isCheckedMember(record); }

    // What the other windows of a project (MultiSync, the import and export windows, the
    // editors) need besides.
    virtual TProject *Project() const = 0;
    // The project's record manager; null while the window is being built or torn down.
    virtual IRecordManager *recordManager() const = 0;
    // Redraws the panes only.
    virtual void Draw() = 0;
    // The one path every change of the project's data takes, whoever made it: the project
    // is marked changed, the mean values follow their members, the records' fields derived
    // from the tree are brought in step and the window redraws (see TProjectChange).
    virtual void projectChanged(const TProjectChange &change = {}) = 0;
    // Adds a record to the record tree at the insertion node and hands it to the project;
    // with `announce` the tree view shows it at once.
    virtual TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record,
                               bool announce = true) = 0;
    // Nodes were added to or taken from the record tree: the views follow.
    virtual void announceTreeChange() = 0;
    // The group new records and graph filters refer to (none when null).
    virtual TGroup *currentGroup() const { return nullptr; }
    // True once the window has begun to close (its records are about to go).
    virtual bool isClosing() const { return false; }
    // The year range the panes highlight (shown years; -100000 for none); the panes are
    // not redrawn.
    virtual void setMarkedYears(int /*first*/, int /*last*/) {}
    // Opens the record editor on a record of this project with a page mode (0 all pages,
    // 1 header pages only, 858 everything but the ring data). Modal: waits and returns 1
    // when the record was saved, else 0. Otherwise it shows the editor and returns 0. A
    // record whose editor is open already only brings that editor to the front.
    virtual int editRecord(TRecord * /*record*/, int /*tag*/, bool /*modal*/) { return 0; }
    // Before a change the user may want to take back: the window keeps its record tree as
    // it is now, for "Undo".
    virtual void keepUndo() {}
};
