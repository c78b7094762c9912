#pragma once

#include <QObject>

#include <functional>

class IProjectWindow;
class QAction;
class TRecordListView;

// Opens the record search on a project window; the program installs the opener at start-up
// (windows of lower layers cannot name the search window). False when there is none.
void SetRecordSearchOpener(std::function<void(QObject *projectWindow)> opener);
bool OpenRecordSearch(QObject *projectWindow);

// The pop-up menu of a report window's record list: "Select All" (Ctrl+A, while the list
// is not empty), "Remove selected records" (Del, with a selection; after "Remove selected
// record?") and "Find records" (the record search, while a project window is active).
// The list also takes the focus when the mouse moves over it while one of the program's
// windows is active.
class TRecordListActions : public QObject
{
    Q_OBJECT
public:
    TRecordListActions(TRecordListView *list, std::function<bool()> projectActive);
    // The actions of a window that knows the main window's active project window through
    // `project`: "Find records" opens the record search on it.
    static TRecordListActions *forProject(TRecordListView *list,
                                          std::function<IProjectWindow *()> project);

    QAction *A_SelectAll = nullptr;
    QAction *A_Delete = nullptr;
    QAction *A_FindRecords = nullptr;

    // The enabling rules, after the list or its selection changed.
    void update();
    // What "Find records" opens (the owner hands over the record search for the active
    // project); without one the shared search window is shown as it is.
    void setFindRecords(std::function<void()> open) { m_findRecords = std::move(open); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TRecordListView *m_list;
    std::function<bool()> m_projectActive;
    std::function<void()> m_findRecords;
};
