#pragma once

#include "stats/monitorpairs.h"

#include <QWidget>

class QMenu;
struct TWindowBoundsFields;
class QToolButton;
class QTreeWidget;
class TRecord;

// "Monitoring": a watch list of sample/reference pairs with their cross-dating statistics,
// recomputed whenever one of their records changes. Pairs name their records by GUID and
// their project by its window: a record deleted or a project closed shows "Invalid".
class TF_Monitoring : public QWidget
{
    Q_OBJECT
public:
    explicit TF_Monitoring(QWidget *parent = nullptr);

    // Adds the pair of a project window (an error when it is watched already).
    bool AddMonitoringPair(QObject *project, TRecord *sample, TRecord *reference);
    bool CheckPresence(const TRecord *r1, const TRecord *r2) const;
    // Recomputes every pair, or those of one record or of one project window.
    void UpdateMonitoring();
    void RecordChanged(const TRecord *record);
    void ProjectChanged(const QObject *project);

    const TMonitorList &list() const { return m_list; }
    // The text of a cell as the list shows it.
    QString cellText(int row, int column) const;

    QTreeWidget *VST_Monitor = nullptr;
    QToolButton *SB_Refresh = nullptr;
    QMenu *PM_Monitor = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillList();
    void removeSelectedPairs();
    static TWindowBoundsFields boundsFields();

    TMonitorList m_list;
    bool m_boundsRead = false;
};

// The monitoring window of this run: the shared one, or (runs that build none, as tests) one
// made on first use.
TF_Monitoring *MonitoringWindow();
// The same without making one: null when there is none yet.
TF_Monitoring *ExistingMonitoringWindow();
