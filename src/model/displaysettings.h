#pragma once

// The display switches of one graph pane. The member defaults are those of a fresh
// program (the template the first pane starts from); every pane copies the template.
struct TDisplaySettings
{
    bool DisplayHorGrid = false;
    bool DisplayVerGrid = true;
    bool DisplayPoints = false;
    bool DisplayYearCursor = true;
    bool DisplayGLBars = true;
    bool HLock = false;
    bool VLock = false;

    bool operator==(const TDisplaySettings &) const = default;
};
