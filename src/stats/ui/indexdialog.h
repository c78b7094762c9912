#pragma once

#include "model/filtersetting.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

class IProgress;
class IProjectWindow;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QLineSeries;
class QLogValueAxis;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QValueAxis;
class TRecord;

// Fills a combo box with the selectable index functions, each line carrying its function
// number. The headings cannot be chosen: the arrow keys and the drop-down list step over
// them.
void FillIndexFunctionBox(QComboBox *box);

// The index dialog: the user picks an index function and its parameters for a list of
// records, previews it on a copy of any one of them (series plot, statistics, histogram)
// and applies it to all of them, as temporary index values or permanently, optionally as
// a new data version. The preview never touches the records; "Cancel" leaves them as they
// were.
class TF_Index : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Index(QWidget *parent = nullptr);
    ~TF_Index() override;

    // The records to process (not owned), filled by the opener before the dialog is shown.
    QList<TRecord *> EditList;
    // The private copy the preview works on.
    std::unique_ptr<TRecord> IndexRecord;
    // Set by the opener when all records share one function: the dialog opens on it.
    bool FilterEquality = false;
    IProjectWindow *PF = nullptr;
    // Records were changed by "Ok".
    bool DataChanged = false;

    QComboBox *CB_IndexFunction = nullptr;
    QComboBox *CB_TestIndexRecord = nullptr;
    QRadioButton *RB_ApplyPermanently = nullptr;
    QRadioButton *RB_ApplyTemporarily = nullptr;
    QCheckBox *CB_CreateCopy = nullptr;
    QPlainTextEdit *M_Info = nullptr;
    QChartView *C_Histo = nullptr;
    QChartView *Chart = nullptr;
    QStackedWidget *PCE_Parameter = nullptr;
    QPushButton *B_Close = nullptr;
    QPushButton *B_Cancel = nullptr;
    QLineEdit *E_Weight = nullptr;
    QPushButton *B_EditWeights = nullptr;
    QSpinBox *FE_PolReg2 = nullptr;
    QSpinBox *FE_Cubic2 = nullptr;
    QSpinBox *FE_CutOff2 = nullptr;

    // The series of the plot: raw values, fitted curve, index values.
    QLineSeries *rawSeries() const { return m_raw; }
    QLineSeries *curveSeries() const { return m_curve; }
    QLineSeries *processedSeries() const { return m_processed; }

    // Lists the records and the functions and previews the first record; run when the
    // dialog is first shown.
    void FormShow();
    // The preview of the chosen function on a fresh copy of the chosen record.
    void CB_IndexFunctionChange();
    // "Ok": applies the function to every record of the list. False (the dialog stays
    // open) when the user cancelled the run.
    bool B_CloseClick();
    // "Edit" of the weights: the weight editor, then the preview.
    void B_EditWeightsClick();
    // The function number of the chosen line (-1 when none is chosen).
    int chosenFunction() const;
    // The function setting the fields give for a function number.
    TFilterSetting settingFromFields(int number) const;
    // The progress of the run; the shared progress window when none is set.
    void setProgress(IProgress *progress) { m_progress = progress; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    void fillFields(int number);
    void rememberFields();
    void applyChoice();
    // After a run changed records: their groups' means, the panes and the changed flag.
    void showChangedRecords();
    QDoubleSpinBox *meanField(int number) const;
    QDoubleSpinBox *valueField(int number) const;

    // "New mean value" fields and the operands of the arithmetic functions, by function.
    QHash<int, QDoubleSpinBox *> m_meanFields;
    QHash<int, QDoubleSpinBox *> m_valueFields;
    QChart *m_chart = nullptr;
    QLineSeries *m_raw = nullptr;
    QLineSeries *m_curve = nullptr;
    QLineSeries *m_processed = nullptr;
    QValueAxis *m_years = nullptr;
    QLogValueAxis *m_widths = nullptr;
    IProgress *m_progress = nullptr;
    bool m_shown = false;
    bool m_filling = false;
};
