#pragma once

#include "stats/multisync.h"

#include <QModelIndex>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
struct TWindowBoundsFields;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QTreeView;
class IProgress;
class IProjectWindow;
class TGroup;
class TMultiSyncEngine;
struct TMultiSyncJob;
class TMultiSyncResultModel;
class TRecordTreeCopyModel;
class TTreeNode;

// MultiSync: cross-dates many samples against many references at once (every pair on a
// worker, over snapshots of the series), lists the best position of each pair grouped by
// reference and applies the dates the user accepts; or compares chosen records where they
// stand. Three pages: choosing the records, the thresholds, the results.
class TF_Multisync : public QWidget
{
    Q_OBJECT
public:
    enum Mode { ManyToMany = 1, ManyToOne = 2, CheckPositions = 3 };

    TF_Multisync(IProjectWindow *projectWindow, int mode, QWidget *parent = nullptr);
    ~TF_Multisync() override;

    int mode() const { return m_mode; }
    IProjectWindow *projectWindow() const { return m_pf; }
    // The progress sink of the runs (the shared progress window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }
    // Runs on a worker as each pair of the runs started from now on begins (tests hold a
    // run there).
    void setPairStarting(std::function<void(int index)> hook) { m_pairStarting = std::move(hook); }

    // Selection in the two choosing trees (tests and "Symmetric").
    void selectRecords(QTreeView *tree, const QList<TRecord *> &records);
    QList<TRecord *> selectedRecords(QTreeView *tree) const;

    void Continue();
    void Back();
    bool Calculating() const { return m_running; }
    // Blocks (processing events) until a run has ended.
    void waitForRun();
    // The most pairs that were scanned at once during the last run.
    int maxConcurrentWorkers() const { return m_maxConcurrent; }

    const TMultiSyncPairs &pairs() const { return m_pairs; }
    // The result row of a pair or reference entry the window holds, at its first column
    // (invalid when the row was removed).
    QModelIndex rowOf(const TXDatePair *pair) const;
    // Result rows in tree order: roots and children.
    QList<TXDatePair *> resultRows() const;
    void selectResultRows(const QList<TXDatePair *> &rows);

    // A record's date changed elsewhere: pairs compare it at its new date from now on.
    void RecordChangeAlert(TRecord *record);
    // A record is being deleted: its pairs and rows go.
    void DeleteNodeByRecord(TRecord *record);
    // Ticks changed in the record tree: every row's box shows its record's tick again (a
    // record shown in several rows shows it in all of them).
    void RecordTicksChanged();
    // The pairs of the selected result rows in list order (roots included).
    QList<TXDatePair *> selectedPairs() const;
    // Takes one row out of the list (its record was dropped into the record tree); a
    // root row takes its children along.
    void removeResultRow(const TXDatePair *pair);

    void SetMultisyncDates();
    // The colour (0x00BBGGRR) goes to the record of every selected row; the default series
    // colour (and -1) as no colour of its own.
    void SetColors(int color);
    // "Set colors": a colour dialog at the mouse, starting from the first selected row's
    // colour; the picked colour goes to SetColors.
    void pickColor();
    // The samples of the selected rows move into the group (after the question).
    void MoveToGroup(TGroup *group);
    void CheckUncheckRecords();
    void ShowPair(TXDatePair *pair);
    QString reportText() const;
    void CreateReport();

    QStackedWidget *PCE = nullptr;
    QWidget *TS_SelectRefSam = nullptr;
    QWidget *TS_Thresholds = nullptr;
    QWidget *TS_MultiSync = nullptr;
    QTreeView *VST_References = nullptr;
    QTreeView *VST_Samples = nullptr;
    QTreeView *VST_MultiSync = nullptr;
    QLabel *L_Title = nullptr;
    QLabel *L_Help = nullptr;
    QLabel *L_References = nullptr;
    QLabel *L_Samples = nullptr;
    QLabel *L_RefCount = nullptr;
    QLabel *L_SamCount = nullptr;
    QWidget *P_Samples = nullptr;
    QPushButton *B_Symmetric = nullptr;
    QCheckBox *CB_UseThresholds = nullptr;
    QCheckBox *CB_OL = nullptr;
    QCheckBox *CB_TBP = nullptr;
    QCheckBox *CB_THO = nullptr;
    QCheckBox *CB_GL = nullptr;
    QCheckBox *CB_CC = nullptr;
    QCheckBox *CB_Slot = nullptr;
    QDoubleSpinBox *FE_Olap = nullptr;
    QDoubleSpinBox *FE_TBP = nullptr;
    QDoubleSpinBox *FE_THO = nullptr;
    QDoubleSpinBox *FE_GL = nullptr;
    QDoubleSpinBox *FE_CC = nullptr;
    QDoubleSpinBox *FE_Slot = nullptr;
    QList<QRadioButton *> RB_BestFit; // TBP, THO, GL, correlation, dating index
    QCheckBox *CB_AvoidDouble = nullptr;
    QPushButton *B_Report = nullptr;
    QPushButton *B_Back = nullptr;
    QPushButton *B_Continue = nullptr;
    QAction *A_Back = nullptr;
    QAction *A_Continue = nullptr;
    QAction *A_SetDate = nullptr;
    QAction *A_CheckRecords = nullptr;
    QAction *A_SetColors = nullptr;
    QAction *A_MoveToGroup = nullptr;

signals:
    // The workers of a run have ended; the rows of what they found are listed next.
    void workersEnded();
    // A run has ended (finished, cancelled or stopped by Back or closing).
    void Finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSelectionPage();
    void buildThresholdsPage();
    void buildResultsPage();
    void fillSelectionTrees();
    // The three trees look like the record tree; the choosing trees take its columns too.
    void applyRecordTreeLook();
    void updateSelectionPage();
    void showPage(int page);
    void symmetric();
    TMultiSyncSettings windowSettings() const;
    void compute();
    // The pairs of the chosen records, stepped and asked about in batches; false when the
    // user stopped it.
    bool compilePairs(const QList<TRecord *> &refs, const QList<TRecord *> &sams);
    // The workers' jobs over snapshots of the records; false when the user stopped it.
    bool prepareJobs(const TMultiSyncSettings &settings, std::vector<TMultiSyncJob> &jobs);
    void computeInPlace();
    void buildResultTree();
    void clearResults();
    void pollRun();
    // Hands finished pairs to their rows for at most `budgetMs` (every one when negative).
    void applyFinished(int budgetMs);
    void finishRun();
    void stopRun();
    void removeRowsWithoutResult();
    // A row's box ticked or cleared: the record's node takes it (false when it has none).
    bool tickRow(TXDatePair *pair, bool on);
    void resultSelectionChanged();
    void updateActions();
    TXDatePair *pairAt(const QModelIndex &index) const;
    void storeSettings();
    static TWindowBoundsFields boundsFields();
    // The result columns fit their first results when no widths were kept.
    void fitResultColumns();
    bool m_fitColumns = false;
    void purgeDeleted();
    IProgress &progressSink();

    IProjectWindow *m_pf;
    int m_mode;
    TMultiSyncPairs m_pairs;
    std::vector<std::unique_ptr<TXDatePair>> m_roots; // the entries of the reference rows
    TRecordTreeCopyModel *m_refModel = nullptr;
    TRecordTreeCopyModel *m_samModel = nullptr;
    TMultiSyncResultModel *m_result = nullptr;
    // The records the pairs were made of: the ones to look for when records leave the
    // project, without a walk over every pair.
    QSet<TRecord *> m_pairRecords;
    std::unique_ptr<TMultiSyncEngine> m_engine;
    std::vector<TXDatePair *> m_jobPairs; // job index -> pair (null once removed)
    QTimer *m_poll = nullptr;
    IProgress *m_progress = nullptr;
    std::function<void(int index)> m_pairStarting;
    bool m_running = false;
    bool m_polling = false;
    int m_maxConcurrent = 0;
    int m_done = 0;
};
