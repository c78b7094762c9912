#pragma once

#include <QString>

class TProject;

// The lines of the record manager's statistics panel: the project's sample against its
// reference, each line marked when its value reaches the Sync threshold.
struct TStatPanelLine
{
    QString text;
    bool highlighted = false;
};

struct TStatPanel
{
    TStatPanelLine TBP;
    TStatPanelLine THO;
    TStatPanelLine CC;
    TStatPanelLine Olap;
    TStatPanelLine GL;
    TStatPanelLine GlSig;
    TStatPanelLine Slot;
};

// Computes the panel for the project's current pair (a mean value compared with one of its
// own members is taken without that member).
TStatPanel ComputeStatPanel(const TProject &project);
