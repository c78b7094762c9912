#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class TExtRegistry;
class TPrintGraph;

// What the print window keeps between runs besides the print graph's layout: its bounds
// (shared with the grid report and the neighbour check), the print fonts and the printer
// last printed on, by name (an index would name another printer once printers come or go).
struct TPrintWindowSettings
{
    QRect bounds;
    // Whether the store held a place for the window (else it finds one of its own).
    bool boundsStored = false;
    QString fontName;
    int fontSize = 6;
    QString csFontName;
    int csFontSize = 6;
    QString lastPrinter;
};

// Reads the print window's values from the open key of the store: the window's bounds
// (`designSize` when none are stored), fonts (the program's default font when none are
// stored) and printer into `settings`, the graph's
// size, position, type and its five coordinate systems and display switches into `graph`.
void ReadPrintWindowSettings(TExtRegistry &store, QSize designSize, TPrintWindowSettings &settings,
                             TPrintGraph &graph);
void WritePrintWindowSettings(TExtRegistry &store, const TPrintWindowSettings &settings,
                              const TPrintGraph &graph);
