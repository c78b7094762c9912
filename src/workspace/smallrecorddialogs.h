#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

// "Move records by": the number of years by which the selected records move.
class TF_MoveRecords : public QDialog
{
    Q_OBJECT
public:
    explicit TF_MoveRecords(QWidget *parent = nullptr);

    QSpinBox *SE_Move = nullptr;
    QPushButton *B_Move = nullptr;
    QPushButton *B_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// "Set Quality flag": the quality marker ("1" to "10") for the selected records and groups.
class TF_SetQualityFlag : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SetQualityFlag(QWidget *parent = nullptr);

    QComboBox *CB_Quality = nullptr;
    QPushButton *B_Ok = nullptr;
};
