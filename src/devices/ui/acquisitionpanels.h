#pragma once

// Parts the acquisition windows build alike: their measurement list, the connection panel
// with its lamps, and buttons that Enter in a note box does not press.

#include <QString>

#include <initializer_list>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

// One row selected at a time, not editable in place, no row numbers, the given column
// widths and the last column stretched.
void SetUpMeasurementList(QTableView *list, std::initializer_list<int> columnWidths);

// The connection panel `P_Connect`: the lamps `I_Off` (shown) and `I_On` (hidden) and the
// text `L_Com` "n/c".
struct TConnectionPanel
{
    QWidget *panel = nullptr;
    QLabel *off = nullptr;
    QLabel *on = nullptr;
    QLabel *text = nullptr;
};
TConnectionPanel MakeConnectionPanel(QWidget *parent);

QPushButton *MakeAcquisitionButton(const QString &name, const QString &caption, QWidget *parent);
