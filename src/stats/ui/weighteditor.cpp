#include "stats/ui/weighteditor.h"

#include "base/questions.h"
#include "stats/indexfunctions.h"
#include "widgets/dialogparent.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr int WeightRole = Qt::UserRole + 1;

struct WeightTemplate
{
    const char *name;
    const char *weights;
};

constexpr WeightTemplate WeightTemplates[] = {
    {"3-year moving average", "0,25 0,50 0,25"},
    {"Low Pass filter (13yr)",
     "0,0003 0,0030 0,0161 0,0537 0,1208 0,1933 0,2256 0,1933 0,1208 0,0537 0,0161 0,0030 0,0003"},
    {"High Pass filter (13yr)",
     "-0,0003 -0,0030 -0,0161 -0,0537 -0,1208 -0,1933 0,7744 -0,1933 -0,1208 -0,0537 -0,0161 "
     "-0,0030 -0,0003"},
};

// A weight as the editor shows and writes it: general format, six significant digits,
// the locale's decimal separator.
QString weightText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

// Return and Enter in a control of the editor do the control's own work (store a weight,
// take a depth, apply a template) and stop there: passed on, they would press the default
// button "Cancel" and close the editor with nothing taken.
class ReturnKeys : public QObject
{
public:
    ReturnKeys(QObject *parent, std::function<void()> onReturn)
        : QObject(parent), m_onReturn(std::move(onReturn))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onReturn();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onReturn;
};

// The depth box: the weighted mean needs a centre row, so only odd depths are taken. A typed
// even number is not accepted as it stands and becomes the next odd one when the box is left
// or Return is pressed (the last one at the top of the range).
class OddSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Acceptable)
            return state;
        return valueFromText(text) % 2 == 0 ? QValidator::Intermediate : QValidator::Acceptable;
    }
    void fixup(QString &input) const override
    {
        QSpinBox::fixup(input);
        bool ok = false;
        int value = locale().toInt(input.trimmed(), &ok);
        if (!ok || value < minimum() || value > maximum() || value % 2 != 0)
            return;
        value = value + 1 <= maximum() ? value + 1 : value - 1;
        input = textFromValue(value);
    }
    // The rows of an even weights text show their even count; a step from it goes to the
    // nearest odd number that way.
    void stepBy(int steps) override
    {
        if (value() % 2 == 0 && steps != 0)
            setValue(value() + (steps > 0 ? 1 : -1) + 2 * (steps > 0 ? steps - 1 : steps + 1));
        else
            QSpinBox::stepBy(steps);
    }
};

} // namespace

TF_WeightEditor::TF_WeightEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_WeightEditor"));
    setWindowTitle(QStringLiteral("Edit weights"));

    VST_Weights = new QTreeWidget(this);
    VST_Weights->setObjectName(QStringLiteral("VST_Weights"));
    VST_Weights->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("Weight factor")});
    VST_Weights->setRootIsDecorated(false);
    VST_Weights->setUniformRowHeights(true);
    VST_Weights->setSelectionMode(QAbstractItemView::SingleSelection);

    FE_Weight = new QDoubleSpinBox(this);
    FE_Weight->setObjectName(QStringLiteral("FE_Weight"));
    FE_Weight->setDecimals(4);
    FE_Weight->setRange(-999, 999);
    FE_Weight->setSingleStep(0.01);
    FE_Weight->installEventFilter(new ReturnKeys(this, [this] { StoreWeight(); }));
    SE_Depth = new OddSpinBox(this);
    SE_Depth->setObjectName(QStringLiteral("SE_Depth"));
    SE_Depth->setRange(3, 21);
    SE_Depth->setSingleStep(2);
    SE_Depth->setValue(3);
    SE_Depth->installEventFilter(new ReturnKeys(this, [this] {
        SE_Depth->interpretText();
        SE_Depth->selectAll();
    }));
    L_Sum = new QLabel(this);
    L_Sum->setObjectName(QStringLiteral("L_Sum"));
    LB_Templates = new QListWidget(this);
    LB_Templates->setObjectName(QStringLiteral("LB_Templates"));
    for (const WeightTemplate &t : WeightTemplates) {
        auto *item = new QListWidgetItem(QString::fromLatin1(t.name), LB_Templates);
        item->setData(WeightRole, QString::fromLatin1(t.weights));
    }
    B_Ok = new QPushButton(QStringLiteral("Ok"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    B_Cancel->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Weight [%]"), this), 0, 0);
    fields->addWidget(FE_Weight, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Depth"), this), 1, 0);
    fields->addWidget(SE_Depth, 1, 1);
    fields->addWidget(L_Sum, 2, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Templates"), this), 3, 0, 1, 2);
    fields->addWidget(LB_Templates, 4, 0, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(VST_Weights, 1);
    top->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Ok);
    buttons->addWidget(B_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(VST_Weights, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) {
                if (item && !SelfUpdating)
                    FE_Weight->setValue(item->data(1, WeightRole).toDouble());
            });
    connect(SE_Depth, &QSpinBox::valueChanged, this, &TF_WeightEditor::depthChanged);
    // A template is applied by a click, a double click or Return on it.
    const auto applyTemplate = [this](QListWidgetItem *item) {
        if (item)
            SetWeights(item->data(WeightRole).toString());
    };
    connect(LB_Templates, &QListWidget::itemClicked, this, applyTemplate);
    connect(LB_Templates, &QListWidget::itemActivated, this, applyTemplate);
    LB_Templates->installEventFilter(new ReturnKeys(
        this, [this, applyTemplate] { applyTemplate(LB_Templates->currentItem()); }));
    connect(B_Ok, &QPushButton::clicked, this, [this] {
        Weight = WeightsText();
        accept();
    });
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_WeightEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetWeights(Weight);
}

bool TF_WeightEditor::SetWeights(const QString &text)
{
    std::vector<double> weights;
    QString error;
    if (!ReadWeightNumbers(text, weights, error)) {
        TDialogCaller caller(this);
        Questions().error(error);
        return false;
    }
    setRows(weights);
    return true;
}

void TF_WeightEditor::setRows(const std::vector<double> &weights)
{
    SelfUpdating = true;
    VST_Weights->clear();
    const int count = int(weights.size());
    const QBrush pale(QColor(238, 255, 238));
    for (int row = 0; row < count; ++row) {
        auto *item = new QTreeWidgetItem(VST_Weights);
        // Each row holds one single-precision weight.
        const double w = double(float(weights[size_t(row)]));
        item->setData(1, WeightRole, w);
        item->setText(0, QString::number(row - count / 2));
        item->setText(1, weightText(w));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        for (int column = 0; column < 2; ++column)
            item->setBackground(column, pale);
        if (row == count / 2) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            item->setFont(1, bold);
        }
    }
    if (count > 0)
        SE_Depth->setValue(std::clamp(count, SE_Depth->minimum(), SE_Depth->maximum()));
    SelfUpdating = false;
    updateSum();
    if (count > 0) {
        VST_Weights->setCurrentItem(VST_Weights->topLevelItem(0));
        FE_Weight->setValue(weights.front());
    }
}

QString TF_WeightEditor::WeightsText() const
{
    QStringList parts;
    for (int row = 0; row < VST_Weights->topLevelItemCount(); ++row)
        parts << weightText(VST_Weights->topLevelItem(row)->data(1, WeightRole).toDouble());
    return parts.join(QLatin1Char(' '));
}

void TF_WeightEditor::StoreWeight()
{
    QTreeWidgetItem *item = VST_Weights->currentItem();
    if (!item)
        return;
    FE_Weight->interpretText();
    const double w = double(float(FE_Weight->value()));
    item->setData(1, WeightRole, w);
    item->setText(1, weightText(w));
    const int row = VST_Weights->indexOfTopLevelItem(item);
    if (row + 1 < VST_Weights->topLevelItemCount())
        VST_Weights->setCurrentItem(VST_Weights->topLevelItem(row + 1));
    FE_Weight->selectAll();
    updateSum();
}

void TF_WeightEditor::updateSum()
{
    double sum = 0;
    for (int row = 0; row < VST_Weights->topLevelItemCount(); ++row)
        sum += VST_Weights->topLevelItem(row)->data(1, WeightRole).toDouble();
    // The weights carry four decimals; what the single-precision rows add beyond six is
    // rounding, not a sum the user made (a high-pass filter sums to 0, not to 1E-10).
    sum = std::round(sum * 1e6) / 1e6;
    L_Sum->setText(QStringLiteral("Sum=") + weightText(sum == 0 ? 0 : sum));
}

void TF_WeightEditor::depthChanged(int depth)
{
    if (SelfUpdating)
        return;
    setRows(std::vector<double>(size_t(depth), 1.0 / depth));
}
