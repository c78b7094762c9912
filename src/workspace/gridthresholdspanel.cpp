/*
 * Builds the "Thresholds" group box with five rows. Each row pairs a check box, which switches a
 * statistic on, with a spin box that holds its threshold. Below the rows sit an AND/OR combo and a
 * reset button. A user click on a check box emits statisticsChanged, and a change of a value or of
 * the combination emits thresholdsChanged, so owners react without watching the widgets
 * themselves. thresholds() and setThresholds() convert between the widgets and a TGridThresholds.
 * load() and save() carry that value through the settings store, with the Sync threshold set as
 * the default.
 */
#include "workspace/gridthresholdspanel.h"

#include "base/questions.h"
#include "model/globals.h"
#include "storage/extregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Keyboard tracking is off, so valueChanged, and with it thresholdsChanged, fires only when a
// typed value is committed (Enter or focus loss), not on each keystroke.
QDoubleSpinBox *thresholdField(const char *name, int decimals)
{
    auto *f = new QDoubleSpinBox;
    f->setObjectName(QString::fromLatin1(name));
    f->setRange(-100, 100);
    f->setDecimals(decimals);
    f->setKeyboardTracking(false);
    return f;
}

} // namespace

TGridThresholdsPanel::TGridThresholdsPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Thresholds"), parent)
{
    setObjectName(QStringLiteral("GB_Thresholds"));
    const auto box = [](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    CB_TBP = box("CB_TBP", "TTest &BP");
    CB_THO = box("CB_THO", "TTest &HO");
    CB_GL = box("CB_GL", "&Gleichlaufigkeit");
    CB_CC = box("CB_CC", "C&orr. Coeff.");
    CB_Olap = box("CB_Olap", "&Min. Overlap");
    FE_TBP = thresholdField("FE_TBP", 2);
    FE_THO = thresholdField("FE_THO", 2);
    FE_GL = thresholdField("FE_GL", 2);
    FE_CC = thresholdField("FE_CC", 2);
    FE_Olap = thresholdField("FE_Olap", 0);
    // The overlap field has no decimals and no negative values, so its range is narrowed to 0..100
    // after the shared setup.
    FE_Olap->setRange(0, 100);
    CB_Combine = new QComboBox;
    CB_Combine->setObjectName(QStringLiteral("CB_Combine"));
    // Index 0 is AND and index 1 is OR; thresholds() and setThresholds() depend on this order
    // through currentIndex.
    CB_Combine->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
    B_ResetThresholds = new QPushButton(QStringLiteral("&Reset to system thresholds"));
    B_ResetThresholds->setObjectName(QStringLiteral("B_ResetThresholds"));

    auto *grid = new QGridLayout(this);
    const QList<std::pair<QCheckBox *, QDoubleSpinBox *>> rows = {
        {CB_TBP, FE_TBP}, {CB_THO, FE_THO}, {CB_GL, FE_GL}, {CB_CC, FE_CC}, {CB_Olap, FE_Olap}};
    int row = 0;
    // The rows fill the grid top down, which leaves row as the first free row for the combine
    // label, with the reset button one below it across both columns.
    for (const auto &[check, field] : rows) {
        grid->addWidget(check, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        // clicked, not toggled: only a user's click emits statisticsChanged, so setThresholds()
        // checking boxes in code does not.
        connect(check, &QCheckBox::clicked, this, &TGridThresholdsPanel::statisticsChanged);
        connect(field, &QDoubleSpinBox::valueChanged, this,
                &TGridThresholdsPanel::thresholdsChanged);
        // Enter takes the typed value and keeps the text selected for the next one; it goes
        // no further, so a window's default button never takes it from the field.
        connect(field, &QDoubleSpinBox::editingFinished, field, &QDoubleSpinBox::selectAll);
        // The panel sees each field's key presses first; see eventFilter.
        field->installEventFilter(this);
    }
    auto *combineLabel = new QLabel(QStringLiteral("Combine &thresholds"));
    combineLabel->setObjectName(QStringLiteral("L_Combine"));
    combineLabel->setBuddy(CB_Combine);
    grid->addWidget(combineLabel, row, 0);
    grid->addWidget(CB_Combine, row, 1);
    grid->addWidget(B_ResetThresholds, row + 1, 0, 1, 2);
    connect(CB_Combine, &QComboBox::currentIndexChanged, this,
            &TGridThresholdsPanel::thresholdsChanged);
    connect(B_ResetThresholds, &QPushButton::clicked, this, &TGridThresholdsPanel::ResetThresholds);

    // Until the settings are read: the Sync thresholds, BP, HO and GL shown, AND.
    const TThresholds &sync = Globals().SyncThresholdSet;
    // At this point no outside receiver is connected yet, so the change signals that
    // setThresholds() causes reach no one.
    TGridThresholds t;
    t.TBP = sync.Thres_TTestBP;
    t.THO = sync.Thres_TTestHO;
    t.GL = sync.Thres_GL;
    t.CC = sync.Thres_CC;
    t.OLAP = sync.Thres_Olap;
    setThresholds(t);
}

bool TGridThresholdsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *field = qobject_cast<QDoubleSpinBox *>(watched);
        // KeypadModifier is masked out so keypad Enter counts as well, while Shift+Enter or
        // Ctrl+Enter pass on. interpretText() commits the text now, which emits valueChanged if
        // the value differs, and returning true stops the key before any default button sees it.
        if (field && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            field->interpretText();
            field->selectAll();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

TGridThresholds TGridThresholdsPanel::thresholds() const
{
    TGridThresholds t;
    t.TBP = FE_TBP->value();
    t.THO = FE_THO->value();
    t.GL = FE_GL->value();
    t.CC = FE_CC->value();
    t.OLAP = FE_Olap->value();
    t.DisplayBP = CB_TBP->isChecked();
    t.DisplayHO = CB_THO->isChecked();
    t.DisplayGL = CB_GL->isChecked();
    t.DisplayCC = CB_CC->isChecked();
    t.DisplayOL = CB_Olap->isChecked();
    t.combineOr = CB_Combine->currentIndex() == 1;
    return t;
}

// setValue() emits valueChanged for each field whose value differs, so one call can emit
// thresholdsChanged up to six times, counting the combo. setChecked() emits no clicked, so
// statisticsChanged stays silent.
void TGridThresholdsPanel::setThresholds(const TGridThresholds &t)
{
    FE_TBP->setValue(t.TBP);
    FE_THO->setValue(t.THO);
    FE_GL->setValue(t.GL);
    FE_CC->setValue(t.CC);
    FE_Olap->setValue(t.OLAP);
    CB_TBP->setChecked(t.DisplayBP);
    CB_THO->setChecked(t.DisplayHO);
    CB_GL->setChecked(t.DisplayGL);
    CB_CC->setChecked(t.DisplayCC);
    CB_Olap->setChecked(t.DisplayOL);
    CB_Combine->setCurrentIndex(t.combineOr ? 1 : 0);
}

void TGridThresholdsPanel::load(TExtRegistry &store)
{
    const TThresholds &sync = Globals().SyncThresholdSet;
    TGridThresholds t;
    t.TBP = store.ReadFloat(QStringLiteral("GridReport_TBP"), sync.Thres_TTestBP);
    t.THO = store.ReadFloat(QStringLiteral("GridReport_THO"), sync.Thres_TTestHO);
    t.GL = store.ReadFloat(QStringLiteral("GridReport_GL"), sync.Thres_GL);
    t.CC = store.ReadFloat(QStringLiteral("GridReport_CC"), sync.Thres_CC);
    // Thres_Olap is converted to double to match ReadFloat's default.
    t.OLAP = store.ReadFloat(QStringLiteral("GridReport_OLAP"), double(sync.Thres_Olap));
    // The combination is stored as an integer, and any value but 1 reads as AND.
    t.combineOr = store.ReadInteger(QStringLiteral("GridReport_CombineThresholds"), 0) == 1;
    t.DisplayBP = store.ReadBool(QStringLiteral("GridReport_DisplayBP"), true);
    t.DisplayHO = store.ReadBool(QStringLiteral("GridReport_DisplayHO"), true);
    t.DisplayGL = store.ReadBool(QStringLiteral("GridReport_DisplayGL"), true);
    t.DisplayCC = store.ReadBool(QStringLiteral("GridReport_DisplayCC"), false);
    t.DisplayOL = store.ReadBool(QStringLiteral("GridReport_DisplayOL"), false);
    setThresholds(t);
}

void TGridThresholdsPanel::save(TExtRegistry &store) const
{
    const TGridThresholds t = thresholds();
    store.WriteFloat(QStringLiteral("GridReport_TBP"), t.TBP);
    store.WriteFloat(QStringLiteral("GridReport_THO"), t.THO);
    store.WriteFloat(QStringLiteral("GridReport_GL"), t.GL);
    store.WriteFloat(QStringLiteral("GridReport_CC"), t.CC);
    store.WriteFloat(QStringLiteral("GridReport_OLAP"), t.OLAP);
    store.WriteInteger(QStringLiteral("GridReport_CombineThresholds"), t.combineOr ? 1 : 0);
    store.WriteBool(QStringLiteral("GridReport_DisplayBP"), t.DisplayBP);
    store.WriteBool(QStringLiteral("GridReport_DisplayHO"), t.DisplayHO);
    store.WriteBool(QStringLiteral("GridReport_DisplayGL"), t.DisplayGL);
    store.WriteBool(QStringLiteral("GridReport_DisplayCC"), t.DisplayCC);
    store.WriteBool(QStringLiteral("GridReport_DisplayOL"), t.DisplayOL);
}

// Declining the question changes nothing. Only the five values are reset; the check boxes and the
// combination stay, and each changed field emits thresholdsChanged.
void TGridThresholdsPanel::ResetThresholds()
{
    if (!Questions().confirm(QStringLiteral("Reset thresholds to system defaults?")))
        return;
    const TThresholds &sync = Globals().SyncThresholdSet;
    FE_TBP->setValue(sync.Thres_TTestBP);
    FE_THO->setValue(sync.Thres_TTestHO);
    FE_GL->setValue(sync.Thres_GL);
    FE_CC->setValue(sync.Thres_CC);
    FE_Olap->setValue(sync.Thres_Olap);
}
