#pragma once

class TGroup;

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
};
