#pragma once

#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// Editor of the weights of the weighted moving average: one row per weight, the centre
// row in bold; the depth sets the number of rows, templates fill them at once.
class TF_WeightEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TF_WeightEditor(QWidget *parent = nullptr);

    // The weights as text: set before the editor is shown, read after "Ok".
    QString Weight;
    bool SelfUpdating = false;

    QTreeWidget *VST_Weights = nullptr;
    QDoubleSpinBox *FE_Weight = nullptr;
    QSpinBox *SE_Depth = nullptr;
    QLabel *L_Sum = nullptr;
    QListWidget *LB_Templates = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

    // Rebuilds the rows from a weights text; false (rows unchanged, the user told) when
    // the text holds something that is no number.
    bool SetWeights(const QString &text);
    // The weights of the rows, in order, as text.
    QString WeightsText() const;
    // Stores the value of FE_Weight into the selected row and moves to the next one.
    void StoreWeight();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setRows(const std::vector<double> &weights);
    void updateSum();
    void depthChanged(int depth);
};
