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
};
