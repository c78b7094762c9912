/*
 * Builds a modal form for the measuring table's settings and copies values between a TVantrelSetup
 * and its controls. The constructor lays out a counting-mode combo, two number fields and four
 * checkboxes, each with the object name it can be found by, and wires OK and Cancel to accept and
 * reject. load and store mirror each other, except that load clamps the mode index and the spin
 * boxes clamp values to their ranges.
 */
#include "devices/ui/vantrelsetupdialog.h"

#include "devices/ui/vantrelwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

TVantrelSetupDialog::TVantrelSetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_VantrelSetup"));
    setWindowTitle(QStringLiteral("Measuring table"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CB_VantrelQuadmode = new QComboBox(this);
    CB_VantrelQuadmode->setObjectName(QStringLiteral("CB_VantrelQuadmode"));
    // The item order is the mode index: 0 is x1, 1 is x2 and 2 is x4, which is the stored counting
    // mode minus one.
    CB_VantrelQuadmode->addItems({QStringLiteral("x 1"), QStringLiteral("x 2"), QStringLiteral("x 4")});
    form->addRow(QStringLiteral("Counting mode"), CB_VantrelQuadmode);
    FE_VantrelEncRes = new QDoubleSpinBox(this);
    FE_VantrelEncRes->setObjectName(QStringLiteral("FE_VantrelEncRes"));
    // The range is set before any load because setValue clamps to it, so a stored resolution of 0
    // shows as 1 and store returns 1.
    FE_VantrelEncRes->setRange(1, 1000000);
    FE_VantrelEncRes->setDecimals(2);
    form->addRow(QStringLiteral("Encoder resolution (counts per turn)"), FE_VantrelEncRes);
    FE_VantrelSpinHub = new QDoubleSpinBox(this);
    FE_VantrelSpinHub->setObjectName(QStringLiteral("FE_VantrelSpinHub"));
    // A pitch of 0 shows as 0.001, so store never returns a zero pitch.
    FE_VantrelSpinHub->setRange(0.001, 1000);
    FE_VantrelSpinHub->setDecimals(3);
    form->addRow(QStringLiteral("Spindle pitch (mm per turn)"), FE_VantrelSpinHub);
    layout->addLayout(form);
    // Each box is parented to the dialog and stacked below the form in call order, so the order of
    // the box calls below is the on-screen order.
    const auto box = [this, layout](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    CB_VantrelIntegers = box("CB_VantrelIntegers", "Round values to 1/100 mm");
    CB_VantrelDensity = box("CB_VantrelDensity", "Measure Early/Latewood");
    CB_VantrelClick = box("CB_VantrelClick", "Click sounds");
    CB_MMsystem = box("CB_MMsystem", "Use soundcard for beeps");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TVantrelSetupDialog::load(const TVantrelSetup &setup)
{
    CB_VantrelDensity->setChecked(setup.density);
    // Clamped because the combo has exactly three items; an index of 5 selects x4 rather than an
    // index the combo does not have.
    CB_VantrelQuadmode->setCurrentIndex(std::clamp(setup.modeIndex, 0, 2));
    FE_VantrelEncRes->setValue(setup.encoderResolution);
    FE_VantrelSpinHub->setValue(setup.spindlePitch);
    CB_VantrelIntegers->setChecked(setup.roundedValues);
    CB_VantrelClick->setChecked(setup.clickSounds);
    CB_MMsystem->setChecked(setup.soundCard);
}

void TVantrelSetupDialog::store(TVantrelSetup &setup) const
{
    setup.density = CB_VantrelDensity->isChecked();
    setup.modeIndex = CB_VantrelQuadmode->currentIndex();
    setup.encoderResolution = FE_VantrelEncRes->value();
    setup.spindlePitch = FE_VantrelSpinHub->value();
    setup.roundedValues = CB_VantrelIntegers->isChecked();
    setup.clickSounds = CB_VantrelClick->isChecked();
    setup.soundCard = CB_MMsystem->isChecked();
}
