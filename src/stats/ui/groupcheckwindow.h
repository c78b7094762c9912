#pragma once

#include "stats/groupcheck.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class IProjectWindow;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeView;
class TGroup;
class TRecordNodeRowsModel;
class TRecord;
class TRecordTree;
class TTreeNode;

// The group mean-value check ("Check group mean value"): lists the members of a group's
// dynamic mean value and rates each against the mean of the others. The ratings run on
// workers over copies of the members; the results go into the members' cross-dating
// results (shown in every record tree) when the run has ended, and the group's averages
// into its mean value. One window for the whole run, bound to one project window and
// group at a time.
class TF_CGMV : public QWidget
{
    Q_OBJECT
public:
    explicit TF_CGMV(QWidget *parent = nullptr);
    ~TF_CGMV() override;

    void SetGroup(IProjectWindow *project, TGroup *group);
    // The bound group and project window; null once they are gone.
    TGroup *GetGroup() const;
    IProjectWindow *GetProject() const;
    // Bound to that project window (also while it closes).
    bool isBoundTo(const IProjectWindow *project) const { return m_pfObject && m_pf == project; }
    void SelectRecord(const TRecord *record);
    // Refreshes the list (RefreshGroup) and rates the members again (Recalculate). A rating
    // asked for while one runs is made once that one has ended.
    void Update(bool refreshGroup, bool recalculate);
    // Gives every row the check state of its record's node in the record tree.
    void RefreshChecks();
    // Mirrors the list's selection into the record tree.
    void PrepareUpdate();
    // The project window's full refresh: the rows are painted again.
    void repaintList();

    // A rating run is in progress (or queued behind one).
    bool RatingActive() const { return m_running; }
    // Processes events until no rating runs and none is queued (tests, closing).
    void waitForRating();
    int maxConcurrentWorkers() const { return m_maxConcurrent; }
    // The records of the rows, in list order.
    QList<TRecord *> listedRecords() const;
    // "Set colors" with a colour picked (0x00BBGGRR).
    void SetColors(int color);
    // "&Copy results": Object, TBP, THO, GL and the marks of every row, tab-separated.
    QString resultsText() const;

    // Set while a click in the list is mirrored into the record tree.
    bool Clicked = false;

    QTreeView *VST_CGMV = nullptr;
    QPlainTextEdit *M_OldResults = nullptr;
    QWidget *P_Warning1 = nullptr;
    QLabel *L_Warning = nullptr;
    QToolButton *SB_Refresh = nullptr;
    QToolButton *SB_DisplayAllRecords = nullptr;
    QToolButton *SB_ActiveGroup = nullptr;
    QWidget *P_Gauge = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QAction *A_SetColors = nullptr;
    QAction *A_CopyResults = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Member
    {
        TRecord *record = nullptr;
        std::uint64_t serial = 0; // the member's node when the run started
    };

    TRecordTree *tree() const;
    // Starts a rating of the members; false when one runs (it is queued instead).
    bool RefreshMemberRatings(const QList<TRecord *> &members);
    void pollRun();
    void finishRun();
    // Stops a run at once and forgets its results (and any queued one).
    void stopRun();
    void rebuildRows();
    void clearRows();
    void updateMemo();
    void showWarning(const QString &text);
    void connectTree();
    bool rowCheckChanged(int row, bool checked);
    void headerClicked(int column);
    void pickColor();
    void storeBounds();

    IProjectWindow *m_pf = nullptr;
    QPointer<QObject> m_pfObject;
    std::uint64_t m_groupSerial = 0;
    TRecordNodeRowsModel *m_model = nullptr;
    // The run.
    TGroupCheckPool m_pool;
    std::vector<Member> m_members;
    std::vector<TMemberCheck> m_checks;
    std::uint64_t m_runGroupSerial = 0;
    QTimer *m_poll = nullptr;
    bool m_placed = false;
    bool m_running = false;
    bool m_queued = false;
    int m_maxConcurrent = 0;
    // The list's selection is being set from the record tree (not mirrored back).
    bool m_selecting = false;
};
