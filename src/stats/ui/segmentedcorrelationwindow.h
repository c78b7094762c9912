#pragma once

#include "stats/segmentedcorrelation.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class IProgress;
class IProjectWindow;
class QAction;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeView;
class TRecord;
class TSegmentedTableModel;

// The segmented correlation ("Segmented correlation") of the members of one mean value:
// each member against the mean of the others, over its whole length and segment by
// segment with shifts. Opened by the record manager for a mean-value node; one per
// project window. The rows are computed on workers over copies of the members, under the
// progress window, which can cancel them.
class TF_QualAss : public QWidget
{
    Q_OBJECT
public:
    TF_QualAss(IProjectWindow *project, TRecord *meanValue, const QList<TRecord *> &series,
               QWidget *parent = nullptr);
    ~TF_QualAss() override;

    // The progress sink of the runs (the shared progress window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }
    // Opens the settings dialog on its statistics page (set by the program shell; the
    // button is disabled without it).
    static std::function<void(QWidget *caller)> &statisticsSettings();

    void FillVST();
    void ClearVST();
    bool Calculating() const { return m_running; }
    // Blocks (processing events) until a run has ended.
    void waitForRun();
    TSegmentedTableModel *table() const { return m_model; }
    int SegmentLength() const { return m_segmentLength; }
    int SegmentLag() const { return m_segmentLag; }
    // A click on a column (header or cell): the project's panes mark that segment's years,
    // or nothing for the fixed columns.
    void markColumn(int column);
    // "Save as...": the table into a file as text (0), RTF (1) or HTML (2).
    bool saveTable(const QString &fileName, int format) const;

    QSpinBox *SE_SegmentLength = nullptr;
    QPushButton *B_Settings = nullptr;
    QPushButton *B_Recalculate = nullptr;
    QPushButton *B_Close = nullptr;
    QTreeView *VST_Segments = nullptr;
    QAction *A_Copy = nullptr;
    QAction *A_SaveAs = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IProjectWindow *project() const;
    void pollRun();
    void finishRun();
    void stopRun();
    void selectRow();
    void saveAs();

    IProjectWindow *m_pf;
    QPointer<QObject> m_pfObject;
    TRecord *m_meanValue;
    std::uint64_t m_meanSerial = 0;
    QList<TRecord *> m_series;
    int m_segmentLength = 50;
    int m_segmentLag = 25;
    TSegmentedTableModel *m_model = nullptr;
    TSegmentedPool m_pool;
    QTimer *m_poll = nullptr;
    IProgress *m_progress = nullptr;
    bool m_running = false;
    int m_done = 0;
};
