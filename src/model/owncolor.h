#pragma once

#include "model/globals.h"

// A colour the user picked, as records and groups keep it: -1 (no colour of their own) for
// the default series colour, so that they follow later changes of it.
inline int StoredOwnColor(int picked)
{
    return picked == Globals().ProgramColors[ColorRole::DefaultSeries] ? -1 : picked;
}

// The colour a colour picker starts from for an own colour (-1: the default series colour).
inline int PickerStartColor(int own)
{
    return own == -1 ? Globals().ProgramColors[ColorRole::DefaultSeries] : own;
}
