#pragma once

#include <QGroupBox>

#include <functional>

class TRecordListActions;
class TRecordListView;

// The "Selected records" group of a report window: the record list that records are
// dragged into, with its pop-up menu.
class TRecordListBox : public QGroupBox
{
    Q_OBJECT
public:
    TRecordListBox(std::function<bool()> projectActive, QWidget *parent = nullptr);

    TRecordListView *list = nullptr;
    TRecordListActions *actions = nullptr;
};
