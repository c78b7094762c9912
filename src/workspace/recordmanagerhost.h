#pragma once

#include <QList>

class TF_Multisync;
class TF_QualAss;
class TF_Sync;
class TGroup;
class TRecord;

// What the record manager needs of the project window that owns it.
class IRecordManagerHost
{
public:
    virtual ~IRecordManagerHost() = default;
    virtual void UpdateAll() = 0; // full refresh of the project window
    virtual void Draw() = 0;      // redraw the panes
    virtual TGroup *currentGroup() const = 0;
    // Graph type of the current pane (1 is the stacked graph).
    virtual int currentGraphType() const { return 0; }
    // The project has changes to save.
    virtual void markChanged() {}
    // The group new records and graph filters refer to.
    virtual void setCurrentGroup(TGroup * /*group*/) {}
    // The project's Sync window; null when it has none.
    virtual TF_Sync *syncWindow() const { return nullptr; }
    // The project's open MultiSync window, null when none; opening one makes it the
    // project's (the window frees itself when closed).
    virtual TF_Multisync *multiSyncWindow() const { return nullptr; }
    virtual TF_Multisync *openMultiSync(int /*mode*/) { return nullptr; }
    // The project's open segmented-correlation window, null when none; opening one for a
    // mean value and its members makes it the project's (it frees itself when closed).
    virtual TF_QualAss *segmentedCorrelationWindow() const { return nullptr; }
    virtual TF_QualAss *openSegmentedCorrelation(TRecord * /*meanValue*/,
                                                 const QList<TRecord *> & /*series*/)
    {
        return nullptr;
    }
    // True while this project's window is the main window's current one.
    virtual bool isActiveProjectWindow() const { return true; }
    // A record's vertical shift was set: the reset button becomes usable.
    virtual void verticalShiftChanged() {}
    // Shows the project's editor ("Edit project"), modeless.
    virtual void showProjectEditor() {}
    // The record manager would be this wide to show its columns (while docked beside the
    // graph); the window decides how wide it is.
    virtual void recordManagerWidthWanted(int /*width*/) {}
};
