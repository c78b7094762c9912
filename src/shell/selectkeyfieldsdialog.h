#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;

// "Select additional columns": which key fields the record tree shows as extra columns, at
// most five, kept in the program's AdditionalColumnNames.
class TF_SelectKeyfields : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaximumColumns = 5;

    explicit TF_SelectKeyfields(QWidget *parent = nullptr);

    QListWidget *LB_KeyFieldsAvailable = nullptr;
    QListWidget *LB_KeyFieldsSelected = nullptr;
    QToolButton *BB_Add = nullptr;
    QToolButton *BB_Remove = nullptr;
    QPushButton *B_Ok = nullptr;

    // Appends the chosen available field (not twice, not beyond five); removes the chosen
    // selected field.
    void BB_AddClick();
    void BB_RemoveClick();
    // The selected names into AdditionalColumnNames, in list order.
    void B_OkClick();

protected:
    void showEvent(QShowEvent *event) override;
};
