#pragma once

#include "model/ringediting.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The ring dialog of the record editor: the values of one ring. The opener sets the caption
// ("Insert Ring" unless told otherwise), the values and `Meanvalue`, the version's mean
// ring width that "Mean value" puts into the ring width.
class TF_EditRing : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditRing(QWidget *parent = nullptr);

    double Meanvalue = 0;

    QDoubleSpinBox *FE_RingWidth = nullptr;
    QToolButton *SB_Meanvalue = nullptr;
    QToolButton *SB_MissingRingValue = nullptr;
    QLineEdit *E_RingInfo = nullptr;
    QDoubleSpinBox *FE_Latewood = nullptr;
    QSpinBox *FE_Replication = nullptr;
    QSpinBox *FE_Ascending = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

    void setValues(const TRingValues &ring);
    TRingValues values() const;

protected:
    void showEvent(QShowEvent *event) override;
};
