#pragma once

#include "stats/syncscan.h"
#include "stats/syncscanjob.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
struct TWindowBoundsFields;
class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTimer;
class QTreeView;
class IProgress;
class IProjectWindow;
class TCrossdateSeries;
class TProject;
class TRecord;

// The Sync window: scans the sample year by year along the reference, lists every position
// worth keeping and the three best of each test, and moves the sample to the position the
// user picks. The scan runs on a worker over snapshots of the two series, so the records
// stay untouched (and editable) until a position is picked.
class TF_Sync : public QWidget
{
    Q_OBJECT
public:
    TF_Sync(TProject *project, IProjectWindow *window, QWidget *parent = nullptr);
    ~TF_Sync() override;

    // Ignored while a scan runs.
    void SetSample(TRecord *record);
    void SetReference(TRecord *record);
    void ClearWindow();
    // Checks the pair and starts the scan (it ends in Finished()).
    void StartSync();
    bool Calculating() const { return m_calculating; }
    // Blocks until a running scan has ended (tests, closing).
    void waitForScan();
    // The progress sink of the scans (the shared progress window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }
    // Runs on the scan's worker at each position of the scans started from now on (tests
    // hold a scan there).
    void setScanStep(std::function<void(int done)> step) { m_scanStep = std::move(step); }

    // Picks the listed position of a row of the first list: the sample moves there.
    void pickPosition(int row);
    // "Redo synchronization" needs the project's sample and reference; run when the pair
    // may have changed and while the window is shown.
    void AM_SyncUpdate();
    void SelectFirstResult();
    // The dating index's column of both lists: named after the chosen index, shown only
    // with one.
    void UpdateSlotColumns();
    // Sorts the first list by a column (a new column descending, the same one reversed).
    void sortByColumn(int column);
    // Writes the visible list as HTML, RTF or comma-separated text by the file's suffix.
    bool exportList(const QString &path) const;

    const TSyncRunResult &result() const { return m_result; }
    const std::vector<TStatisticsResult> &listed() const { return m_listed; }
    QString warning() const;
    // The column widths of the two lists, kept in the settings store.
    void ReadRegistry();
    void WriteRegistry() const;

    QTreeView *VST1 = nullptr;
    QTreeView *VST2 = nullptr;
    QStackedWidget *PCE = nullptr;
    QLabel *L_Warning = nullptr;
    QWidget *P_Warning1 = nullptr;
    QList<QLabel *> SB_Sync;
    QAction *A_ReSync = nullptr;
    QAction *A_SyncType = nullptr;
    QAction *A_DisplaySample = nullptr;
    QAction *A_TestHighLighting = nullptr;
    QAction *A_Save = nullptr;
    bool Kill = false;

signals:
    // A scan has ended (finished, cancelled, or dropped because the pair changed).
    void Finished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window's bounds go to the settings on every change.
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void finishScan();
    // The columns of both lists after a run: fitted to the first results, widened after.
    void fitColumns();
    // Moves the sample to a listed position picked in `list`, which then takes the focus.
    void pickFrom(QTreeView *list, int row);
    void pollScan();
    void fillFirstList();
    void fillSecondList();
    void fillStatus();
    QString cellText(const TStatisticsResult &r, int column, bool marks) const;
    bool passes(const TStatisticsResult &r, int column) const;
    void showWarning(const QString &text);
    void storeBounds() const;
    static TWindowBoundsFields boundsFields();
    IProgress &progressSink();

    TProject *m_project;
    IProjectWindow *m_window;
    TRecord *fSample = nullptr;
    TRecord *fReference = nullptr;
    bool m_calculating = false;
    // No column widths were kept: the lists fit them to the first results.
    bool m_fitColumns = false;
    QString m_pendingWarning;

    // The running scan.
    std::unique_ptr<TSyncScanJob> m_job;
    TSyncRunSettings m_settings;
    QTimer *m_poll = nullptr;
    IProgress *m_progress = nullptr;
    std::function<void(int done)> m_scanStep;

    TSyncRunResult m_result;
    std::vector<TStatisticsResult> m_listed; // the first list in its shown order
    int m_sortColumn = 1;
    bool m_sortDescending = true;
    QStandardItemModel *m_model1 = nullptr;
    QStandardItemModel *m_model2 = nullptr;
};
