#pragma once

class QLabel;
class QWidget;

// The label of an import window that says why files or series were not read: dark red,
// wrapped, selectable, hidden until there is something to say.
QLabel *NewProblemsLabel(QWidget *parent);
