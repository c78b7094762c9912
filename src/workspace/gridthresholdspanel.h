#pragma once

#include "stats/gridreport.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class TExtRegistry;

// The "Thresholds" group of the grid report and the neighbour check: which statistics
// count (and which the grid shows), their thresholds and how they combine. Both windows
// keep it under the same "GridReport_" settings.
class TGridThresholdsPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TGridThresholdsPanel(QWidget *parent = nullptr);

    TGridThresholds thresholds() const;
    void setThresholds(const TGridThresholds &t);

    // The values from the settings store (defaults: the Sync threshold set, AND, BP, HO
    // and GL shown), and back.
    void load(TExtRegistry &store);
    void save(TExtRegistry &store) const;

    // "Reset to system thresholds": after the question, the Sync threshold set's values.
    void ResetThresholds();

    QCheckBox *CB_TBP = nullptr;
    QCheckBox *CB_THO = nullptr;
    QCheckBox *CB_GL = nullptr;
    QCheckBox *CB_CC = nullptr;
    QCheckBox *CB_Olap = nullptr;
    QDoubleSpinBox *FE_TBP = nullptr;
    QDoubleSpinBox *FE_THO = nullptr;
    QDoubleSpinBox *FE_GL = nullptr;
    QDoubleSpinBox *FE_CC = nullptr;
    QDoubleSpinBox *FE_Olap = nullptr;
    QComboBox *CB_Combine = nullptr;
    QPushButton *B_ResetThresholds = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A statistic was switched on or off.
    void statisticsChanged();
    // A threshold or the combination changed.
    void thresholdsChanged();
};
