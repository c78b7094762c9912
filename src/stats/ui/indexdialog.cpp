/*
 * Dialog that lets the user choose an index function and its parameters, previews it on one
 * record, and applies it to every record in EditList. The constructor builds the widgets, and
 * buildPages makes one parameter page per function number in PCE_Parameter. The first show calls
 * FormShow, which fills the combo boxes. Each later change re-runs the preview in
 * CB_IndexFunctionChange on a record filled from the chosen one. While m_filling is set, fields
 * are being filled by code, so they are neither remembered nor previewed. m_shown holds the
 * preview back until the dialog has been shown. Ok hands the fields to DoIndexFunction through
 * B_CloseClick.
 */
#include "stats/ui/indexdialog.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/windowinterfaces.h"
#include "stats/indexapply.h"
#include "stats/indexfunctions.h"
#include "stats/meanrefresh.h"
#include "stats/statisticstext.h"
#include "stats/ui/chartsupport.h"
#include "stats/ui/histogramchart.h"
#include "stats/ui/weighteditor.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// The polynomial degree and the spline window are remembered for the run only.
int indexDialogPolyDegree = 6;
// Both start at 6, the same value the degree and window spin boxes are created with.
// rememberFields writes them back when function 9 or 11 is chosen.
int indexDialogSplineWindow = 6;

QDoubleSpinBox *realField(QWidget *parent, const char *name, double low, double high,
                          double value)
{
    auto *field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setDecimals(2);
    field->setRange(low, high);
    field->setValue(value);
    // The preview follows a value once it is entered, not every key.
    field->setKeyboardTracking(false);
    return field;
}

QSpinBox *integerField(QWidget *parent, const char *name, int low, int high, int value)
{
    auto *field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(low, high);
    field->setValue(value);
    field->setKeyboardTracking(false);
    return field;
}

// Page 0 (no function chosen) is left blank; the other pages without parameters say so.
QWidget *noParameterPage(QWidget *parent, bool expected)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    if (expected)
        layout->addWidget(new QLabel(QStringLiteral("No parameters expected"), page));
    layout->addStretch();
    return page;
}

// These numbers are exactly those that buildPages gives a meanPage. settingFromFields dereferences
// meanField(number) for them, so the two lists must stay in step.
bool isMeanFunction(int number)
{
    return number == 1 || number == 3 || number == 4 || number == 5 || number == 7 ||
           number == 8 || number == 9 || number == 10 || number == 11 || number == 16;
}

} // namespace

TF_Index::TF_Index(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Index"));
    setWindowTitle(QStringLiteral("Edit record"));
    setMinimumSize(917, 529);
    resize(940, 600);

    CB_IndexFunction = new QComboBox(this);
    CB_IndexFunction->setObjectName(QStringLiteral("CB_IndexFunction"));
    CB_IndexFunction->setMaxVisibleItems(18);
    CB_TestIndexRecord = new QComboBox(this);
    CB_TestIndexRecord->setObjectName(QStringLiteral("CB_TestIndexRecord"));

    PCE_Parameter = new QStackedWidget(this);
    PCE_Parameter->setObjectName(QStringLiteral("PCE_Parameter"));
    // Must run before the connects below, because B_EditWeights and the parameter fields are
    // created here.
    buildPages();

    auto *apply = new QGroupBox(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("RG_Apply"));
    RB_ApplyPermanently = new QRadioButton(QStringLiteral("permanently"), apply);
    RB_ApplyPermanently->setObjectName(QStringLiteral("RB_ApplyPermanently"));
    RB_ApplyTemporarily = new QRadioButton(QStringLiteral("temporarily"), apply);
    RB_ApplyTemporarily->setObjectName(QStringLiteral("RB_ApplyTemporarily"));
    CB_CreateCopy = new QCheckBox(QStringLiteral("Create version copy"), apply);
    CB_CreateCopy->setObjectName(QStringLiteral("CB_CreateCopy"));
    auto *applyLayout = new QVBoxLayout(apply);
    applyLayout->addWidget(RB_ApplyPermanently);
    applyLayout->addWidget(RB_ApplyTemporarily);
    applyLayout->addWidget(CB_CreateCopy);
    RB_ApplyTemporarily->setChecked(true);
    // Temporary is the default, and a version copy only makes sense for a permanent change.
    CB_CreateCopy->setEnabled(false);

    auto *infoBox = new QGroupBox(QStringLiteral("Descriptive Statistics"), this);
    M_Info = new QPlainTextEdit(infoBox);
    M_Info->setObjectName(QStringLiteral("M_Info"));
    M_Info->setReadOnly(true);
    M_Info->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Info->setTabStopDistance(150);
    auto *infoLayout = new QVBoxLayout(infoBox);
    infoLayout->addWidget(M_Info);

    // The series plot: raw values, the fitted curve and the index values over the years,
    // ring widths on a logarithmic axis.
    m_chart = new QChart;
    m_raw = new QLineSeries(m_chart);
    m_curve = new QLineSeries(m_chart);
    m_processed = new QLineSeries(m_chart);
    m_raw->setName(QStringLiteral("Raw data"));
    m_curve->setName(QStringLiteral("Regression"));
    m_processed->setName(QStringLiteral("Processed data"));
    m_years = new QValueAxis(m_chart);
    m_years->setLabelFormat(QStringLiteral("%d"));
    m_widths = new QLogValueAxis(m_chart);
    m_widths->setBase(10);
    // A starting range only; each preview widens the top to fit the values it shows.
    m_widths->setRange(1, 1500);
    m_widths->setTitleText(QStringLiteral("Ring width"));
    m_widths->setLabelFormat(QStringLiteral("%g"));
    m_chart->addAxis(m_years, Qt::AlignBottom);
    m_chart->addAxis(m_widths, Qt::AlignLeft);
    // Each series is added to the chart before its axes are attached, as Qt Charts requires.
    for (QLineSeries *series : {m_raw, m_curve, m_processed}) {
        m_chart->addSeries(series);
        series->attachAxis(m_years);
        series->attachAxis(m_widths);
    }
    Chart = new QChartView(m_chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    AddChartCopyMenu(Chart);

    // One line series with a value axis at the bottom and one at the left: the layout
    // DrawHistogram fills and fits.
    auto *histo = new QChart;
    histo->setTitle(QStringLiteral("Histogram"));
    histo->legend()->hide();
    auto *classes = new QLineSeries(histo);
    histo->addSeries(classes);
    auto *histoValues = new QValueAxis(histo);
    histoValues->setLabelFormat(QStringLiteral("%g"));
    auto *histoCounts = new QValueAxis(histo);
    histo->addAxis(histoValues, Qt::AlignBottom);
    histo->addAxis(histoCounts, Qt::AlignLeft);
    classes->attachAxis(histoValues);
    classes->attachAxis(histoCounts);
    C_Histo = new QChartView(histo, this);
    C_Histo->setObjectName(QStringLiteral("C_Histo"));
    C_Histo->setRenderHint(QPainter::Antialiasing);
    AddChartCopyMenu(C_Histo);

    B_Close = new QPushButton(QStringLiteral("Ok"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    B_Close->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *choice = new QFormLayout;
    choice->addRow(QStringLiteral("Index function"), CB_IndexFunction);
    choice->addRow(QStringLiteral("Preview record"), CB_TestIndexRecord);
    leftLayout->addLayout(choice);
    leftLayout->addWidget(PCE_Parameter);
    leftLayout->addWidget(apply);
    leftLayout->addWidget(infoBox, 1);
    auto *charts = new QSplitter(Qt::Vertical, this);
    charts->addWidget(Chart);
    charts->addWidget(C_Histo);
    charts->setStretchFactor(0, 2);
    charts->setStretchFactor(1, 1);
    auto *panes = new QSplitter(Qt::Horizontal, this);
    panes->addWidget(left);
    panes->addWidget(charts);
    panes->setStretchFactor(1, 1);
    // "Ok" and "Cancel" stay 30 pixels either side of the middle.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Close);
    buttons->addSpacing(60);
    buttons->addWidget(B_Cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panes, 1);
    layout->addLayout(buttons);

    // Changing the function or the preview record both re-run the preview.
    const auto preview = [this] { CB_IndexFunctionChange(); };
    connect(CB_IndexFunction, &QComboBox::currentIndexChanged, this, preview);
    connect(CB_TestIndexRecord, &QComboBox::currentIndexChanged, this, preview);
    // Checking "permanently" also checks the copy box; going back to "temporarily" clears and
    // disables it.
    connect(RB_ApplyPermanently, &QRadioButton::toggled, this, [this](bool on) {
        CB_CreateCopy->setEnabled(on);
        CB_CreateCopy->setChecked(on);
    });
    connect(B_EditWeights, &QPushButton::clicked, this, &TF_Index::B_EditWeightsClick);
    connect(B_Close, &QPushButton::clicked, this, [this] { B_CloseClick(); });
    // Cancel closes without applying anything. Ok only closes the dialog once B_CloseClick's run
    // has finished.
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Index::~TF_Index() = default;

// Page index equals function number, so PCE_Parameter->setCurrentIndex(number) shows that
// function's page. meanPage files its field in m_meanFields and valuePage in m_valueFields, both
// keyed by number, which is how meanField and valueField find them.
void TF_Index::buildPages()
{
    const double meanDefault = 100;
    const auto meanPage = [this, meanDefault](int number, const char *name) {
        auto *page = new QWidget(PCE_Parameter);
        auto *form = new QFormLayout(page);
        QDoubleSpinBox *field = realField(page, name, 0, 99999999.9, meanDefault);
        form->addRow(QStringLiteral("New mean value"), field);
        m_meanFields.insert(number, field);
        return page;
    };
    const auto valuePage = [this](int number, const char *name, const char *caption, double low,
                                  double high, double value) {
        auto *page = new QWidget(PCE_Parameter);
        auto *form = new QFormLayout(page);
        QDoubleSpinBox *field = realField(page, name, low, high, value);
        form->addRow(QLatin1String(caption), field);
        m_valueFields.insert(number, field);
        return page;
    };
    QList<QWidget *> pages(IndexFunctionCount, nullptr);
    pages[0] = noParameterPage(PCE_Parameter, false);
    pages[1] = meanPage(1, "FE_ShiftMean");
    pages[2] = noParameterPage(PCE_Parameter, true);
    pages[3] = meanPage(3, "FE_3Y");
    pages[4] = meanPage(4, "FE_11Y");
    pages[5] = meanPage(5, "FE_21Y");
    pages[6] = noParameterPage(PCE_Parameter, true);
    pages[7] = meanPage(7, "FE_LinReg");
    pages[8] = meanPage(8, "FE_ExpReg");
    pages[9] = meanPage(9, "FE_PolReg");
    // The degree (1 to 6) goes above the mean field, at row 0.
    FE_PolReg2 = integerField(pages[9], "FE_PolReg2", 1, 6, 6);
    static_cast<QFormLayout *>(pages[9]->layout())
        ->insertRow(0, QStringLiteral("Polynom grade"), FE_PolReg2);
    pages[10] = meanPage(10, "FE_FloWin");
    E_Weight = new QLineEdit(pages[10]);
    E_Weight->setObjectName(QStringLiteral("E_Weight"));
    B_EditWeights = new QPushButton(QStringLiteral("Edit"), pages[10]);
    B_EditWeights->setObjectName(QStringLiteral("B_EditWeights"));
    auto *weights = new QHBoxLayout;
    weights->addWidget(E_Weight, 1);
    weights->addWidget(B_EditWeights);
    static_cast<QFormLayout *>(pages[10]->layout())->insertRow(0, QStringLiteral("Weights"), weights);
    pages[11] = meanPage(11, "FE_Cubic1");
    // The window size goes below the mean field.
    FE_Cubic2 = integerField(pages[11], "FE_Cubic2", 1, 100, 6);
    static_cast<QFormLayout *>(pages[11]->layout())->addRow(QStringLiteral("Window size"), FE_Cubic2);
    pages[12] = valuePage(12, "FE_Add", "Add", -99999999.99, 99999999.99, 0);
    pages[13] = valuePage(13, "FE_Sub", "Subtract", -99999999.99, 99999999.99, 0);
    // A lower bound of 1 keeps zero and negative factors out of the multiply and divide fields.
    pages[14] = valuePage(14, "FE_Mul", "Multiply with", 1, 1000, 10);
    pages[15] = valuePage(15, "FE_Div", "Divide by", 1, 100000, 10);
    pages[16] = meanPage(16, "FE_CutOff1");
    FE_CutOff2 = integerField(pages[16], "FE_CutOff2", 1, 100, 6);
    static_cast<QFormLayout *>(pages[16]->layout())
        ->addRow(QStringLiteral("Cut off value"), FE_CutOff2);
    for (QWidget *page : std::as_const(pages))
        PCE_Parameter->addWidget(page);

    // A value entered anywhere is remembered and previewed.
    const auto changed = [this] {
        if (m_filling)
            return;
        rememberFields();
        CB_IndexFunctionChange();
    };
    for (QDoubleSpinBox *field : std::as_const(m_meanFields))
        connect(field, &QDoubleSpinBox::valueChanged, this, changed);
    for (QDoubleSpinBox *field : std::as_const(m_valueFields))
        connect(field, &QDoubleSpinBox::valueChanged, this, changed);
    for (QSpinBox *field : {FE_PolReg2, FE_Cubic2, FE_CutOff2})
        connect(field, &QSpinBox::valueChanged, this, changed);
    // editingFinished also fires on focus loss without any edit. The modified flag limits the
    // preview to real edits, and clearing it stops the next focus loss from repeating one.
    connect(E_Weight, &QLineEdit::editingFinished, this, [this, changed] {
        if (E_Weight->isModified()) {
            E_Weight->setModified(false);
            changed();
        }
    });
}

// Returns null for a function that has no mean page; callers test for that.
QDoubleSpinBox *TF_Index::meanField(int number) const
{
    return m_meanFields.value(number);
}

QDoubleSpinBox *TF_Index::valueField(int number) const
{
    return m_valueFields.value(number);
}

void TF_Index::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow only on the first show, so hiding and showing again keeps the current choice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Items carry their function number as data, which chosenFunction reads back. Number 0 marks a
// heading: it is added but given no flags, so it cannot be selected when the box uses a
// QStandardItemModel.
void FillIndexFunctionBox(QComboBox *box)
{
    box->clear();
    QList<TIndexFunctionLine> lines;
    FillIndexFunctionList(lines);
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (const TIndexFunctionLine &line : std::as_const(lines)) {
        box->addItem(line.text, line.number);
        if (line.number == 0 && model)
            model->item(box->count() - 1)->setFlags(Qt::NoItemFlags);
    }
}

void TF_Index::FormShow()
{
    m_shown = true;
    // Setting the combo boxes below emits currentIndexChanged. m_filling turns those into no-ops,
    // and a single preview runs at the end.
    m_filling = true;
    PCE_Parameter->setCurrentIndex(0);
    FillIndexFunctionBox(CB_IndexFunction);
    CB_TestIndexRecord->clear();
    for (const TRecord *record : std::as_const(EditList))
        CB_TestIndexRecord->addItem(record->Keycode);
    int line = 0;
    if (FilterEquality && !EditList.isEmpty()) {
        const TDendroData *v = EditList.first()->DData();
        if (v->HasFilter && v->Filters.FilterIndex > 0)
            line = std::max(0, CB_IndexFunction->findData(v->Filters.FilterIndex));
    }
    CB_IndexFunction->setCurrentIndex(line);
    // The first record is previewed, or none (-1) when EditList is empty.
    CB_TestIndexRecord->setCurrentIndex(EditList.isEmpty() ? -1 : 0);
    RB_ApplyTemporarily->setChecked(true);
    CB_CreateCopy->setChecked(false);
    CB_CreateCopy->setEnabled(false);
    m_filling = false;
    CB_IndexFunctionChange();
}

int TF_Index::chosenFunction() const
{
    const int line = CB_IndexFunction->currentIndex();
    // -1 when nothing is selected.
    return line < 0 ? -1 : CB_IndexFunction->itemData(line).toInt();
}

// Loads the remembered values into the fields of one function; the inverse of rememberFields.
void TF_Index::fillFields(int number)
{
    const TGlobalSettings &s = Globals().Settings;
    m_filling = true;
    if (QDoubleSpinBox *mean = meanField(number))
        mean->setValue(s.LastNewMeanvalue);
    if (QDoubleSpinBox *value = valueField(number)) {
        // Only functions 12 to 15 have a value field, so the last branch is reached for 15
        // (divide).
        const double remembered = number == 12   ? s.LastAddValue
                                  : number == 13 ? s.LastSubValue
                                  : number == 14 ? s.LastMulValue
                                                 : s.LastDivValue;
        value->setValue(remembered);
    }
    if (number == 9)
        FE_PolReg2->setValue(indexDialogPolyDegree);
    if (number == 11)
        FE_Cubic2->setValue(indexDialogSplineWindow);
    if (number == 16)
        FE_CutOff2->setValue(s.LastCutoffvalue);
    if (number == 10)
        E_Weight->setText(s.LastWeight);
    m_filling = false;
}

// The degree and the spline window go to the file-scope variables and last only for the run. All
// other values go to Globals().Settings.
void TF_Index::rememberFields()
{
    TGlobalSettings &s = Globals().Settings;
    const int number = chosenFunction();
    if (QDoubleSpinBox *mean = meanField(number))
        s.LastNewMeanvalue = mean->value();
    if (QDoubleSpinBox *value = valueField(number)) {
        // A reference to the setting that belongs to this function, so the single assignment below
        // stores into it.
        double &remembered = number == 12   ? s.LastAddValue
                             : number == 13 ? s.LastSubValue
                             : number == 14 ? s.LastMulValue
                                            : s.LastDivValue;
        remembered = value->value();
    }
    if (number == 9)
        indexDialogPolyDegree = FE_PolReg2->value();
    if (number == 11)
        indexDialogSplineWindow = FE_Cubic2->value();
    if (number == 16)
        s.LastCutoffvalue = FE_CutOff2->value();
    if (number == 10)
        s.LastWeight = E_Weight->text();
}

// Builds the filter setting from the fields of one function. A number of -1 (no selection) becomes
// FilterIndex 0. s1 comes from the mean or value field, and s2 from the integer field of function
// 9, 11 or 16. The weights text is always taken.
TFilterSetting TF_Index::settingFromFields(int number) const
{
    TFilterSetting f;
    f.FilterIndex = std::max(0, number);
    f.b1 = true;
    f.Weigth = E_Weight->text();
    if (isMeanFunction(number))
        f.s1 = float(meanField(number)->value());
    if (QDoubleSpinBox *value = valueField(number))
        f.s1 = float(value->value());
    if (number == 9)
        f.s2 = float(FE_PolReg2->value());
    if (number == 11)
        f.s2 = float(FE_Cubic2->value());
    if (number == 16)
        f.s2 = float(FE_CutOff2->value());
    return f;
}

// Everything is cleared first, so when no record or line is chosen the preview stays empty.
void TF_Index::CB_IndexFunctionChange()
{
    if (m_filling || !m_shown)
        return;
    const int row = CB_TestIndexRecord->currentIndex();
    IndexRecord.reset();
    PCE_Parameter->setCurrentIndex(0);
    for (QLineSeries *series : {m_raw, m_curve, m_processed})
        series->clear();
    M_Info->clear();
    DrawHistogram(C_Histo->chart(), nullptr, 0);
    if (row < 0 || row >= EditList.size())
        return;
    // The function is applied to this separate record filled from the chosen one, not to the
    // EditList entry itself.
    IndexRecord = std::make_unique<TRecord>();
    AssignRecord(EditList[row], IndexRecord.get());
    // Keeps the active version inside this record's versions: with 3 versions, ActiveData 5
    // becomes 2.
    IndexRecord->ActiveData = std::clamp(EditList[row]->ActiveData, 0,
                                         IndexRecord->versionCount() - 1);
    const int line = CB_IndexFunction->currentIndex();
    if (line < 0)
        return;
    const int number = chosenFunction();
    if (number == 0) {
        // A heading: the first line instead (its preview follows from the change).
        CB_IndexFunction->setCurrentIndex(0);
        return;
    }
    // fillFields reloads the remembered values on every preview. Because the changed handler
    // remembers a value before previewing, an entered value survives the reload.
    if (number > 0) {
        PCE_Parameter->setCurrentIndex(number);
        fillFields(number);
    }
    TDendroData *v = IndexRecord->DData();
    v->HasFilter = number > 0;
    v->Filters = settingFromFields(number);

    QList<QPointF> curve;
    QString error;
    QString note;
    // Besides the result, the call returns the fitted curve, an error text when it fails, and an
    // optional note.
    const bool ok = ApplyIndexFunction(IndexRecord.get(), &error, &curve, &note);

    m_chart->setTitle(IndexRecord->Keycode);
    QList<QPointF> raw;
    QList<QPointF> processed;
    const std::vector<double> &backup = v->BackupData.values();
    const std::vector<double> &data = v->Data.values();
    // Year i pairs BackupData[i] (raw) with Data[i] (processed) at x = Offset + i. With Offset
    // 1850, index 3 is plotted at 1853.
    for (size_t i = 0; i < backup.size(); ++i) {
        raw.append(QPointF(v->Offset + double(i), backup[i]));
        processed.append(QPointF(v->Offset + double(i), data[i]));
    }
    SetLogSeriesPoints(m_raw, raw);
    SetLogSeriesPoints(m_curve, curve);
    // Processed values appear only when a function is actually applied (number > 0).
    if (v->HasFilter)
        SetLogSeriesPoints(m_processed, processed);
    // The years of the series; the widths from 1 up to 1500 or the largest value shown.
    if (!raw.isEmpty())
        SetWholeNumberTicks(m_years, raw.first().x(),
                            std::max(raw.last().x(), raw.first().x() + 1));
    // The top is 1500 or 10% above the highest point, whichever is larger: a peak of 2000 gives
    // 2200.
    double top = 1500;
    for (const QLineSeries *series : {m_raw, m_curve, m_processed})
        for (const QPointF &p : series->points())
            top = std::max(top, p.y() * 1.1);
    m_widths->setRange(1, top);

    QStringList lines;
    // A failure or a note is shown above the statistics, separated by a blank line.
    if (!ok)
        lines << QStringLiteral("The index function cannot be applied to this series: ") + error
              << QString();
    else if (!note.isEmpty())
        lines << note << QString();
    QStringList statistics;
    // The statistics and the histogram describe the active version of the preview record after the
    // function has been applied.
    StatisticsToText(IndexRecord.get(), IndexRecord->ActiveData, statistics, true, true);
    lines += statistics;
    M_Info->setPlainText(lines.join(QLatin1Char('\n')));
    DrawHistogram(C_Histo->chart(), IndexRecord.get(), IndexRecord->ActiveData);
}

// An accepted weight is stored in both the field and the settings, then previewed. A cancelled
// editor changes nothing.
void TF_Index::B_EditWeightsClick()
{
    TF_WeightEditor editor(this);
    PrepareDialog(&editor);
    editor.Weight = E_Weight->text();
    if (editor.exec() != QDialog::Accepted)
        return;
    E_Weight->setText(editor.Weight);
    Globals().Settings.LastWeight = editor.Weight;
    CB_IndexFunctionChange();
}

// Applies the chosen function to every EditList record. Returns true, and accepts the dialog, only
// when DoIndexFunction reports the run finished.
bool TF_Index::B_CloseClick()
{
    const int number = chosenFunction();
    const TFilterSetting f = settingFromFields(number);
    TIndexRun run;
    run.Index = f.FilterIndex;
    run.b1 = f.b1;
    run.Permanently = RB_ApplyPermanently->isChecked();
    // A version copy is requested only for a permanent change, whatever the check box says.
    run.CreateVersionCopy = run.Permanently && CB_CreateCopy->isChecked();
    run.Weights = f.Weigth;
    run.s1 = f.s1;
    run.s2 = f.s2;
    // A permanent change can be taken back with "Undo".
    if (run.Permanently && PF)
        PF->keepUndo();
    // changed receives the number of records DoIndexFunction altered, which can be non-zero even
    // for a cancelled run.
    int changed = 0;
    bool finished = false;
    {
        TDialogCaller caller(this);
        finished = DoIndexFunction(EditList, run, ProgressOrShared(m_progress), Questions(),
                                   nullptr, &changed);
    }
    // A cancelled run keeps what it did before the cancel: the means, the panes and the
    // project's changed state follow it as they follow a finished one.
    if (changed > 0)
        showChangedRecords();
    if (!finished) {
        // The dialog stays open: its preview starts from the record as it is now.
        if (changed > 0)
            CB_IndexFunctionChange();
        return false;
    }
    // The setting is remembered only after a finished run.
    RememberLastFilterSetting(run);
    accept();
    return true;
}

// Marks the dialog's data as changed and tells the project window, when there is one.
void TF_Index::showChangedRecords()
{
    DataChanged = true;
    if (PF)
        PF->projectChanged();
}
