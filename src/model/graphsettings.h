#pragma once

#include "model/coordinatesystem.h"
#include "model/displaysettings.h"

#include <algorithm>
#include <array>

// What one graph pane of a project keeps: its graph type, one coordinate system per
// graph type (entry i has type i; switching types keeps each type's zoom and position)
// and its display switches. The project file stores it; the window's pane draws by it.
struct TGraphSettings
{
    TGraphSettings()
    {
        for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i)
            CS[size_t(i)].CoordinateSystemType = uint8_t(i);
    }

    int GraphType = 0;
    // Height of the pane in pixels.
    int GraphHeight = 150;
    std::array<TCoordinateSystem, TCoordinateSystem::GraphTypeCount> CS;
    TDisplaySettings DS;

    // The coordinate system in use (the one of the current graph type).
    TCoordinateSystem &current() { return CS[size_t(std::clamp(GraphType, 0, 4))]; }
    const TCoordinateSystem &current() const { return CS[size_t(std::clamp(GraphType, 0, 4))]; }
};
