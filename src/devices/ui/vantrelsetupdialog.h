#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
struct TVantrelSetup;

// The measuring table's settings: counting mode, encoder resolution, spindle pitch,
// rounding, early/late-wood mode and sounds.
class TVantrelSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TVantrelSetupDialog(QWidget *parent = nullptr);

    void load(const TVantrelSetup &setup);
    void store(TVantrelSetup &setup) const;

    QCheckBox *CB_VantrelDensity = nullptr;
    QComboBox *CB_VantrelQuadmode = nullptr;
    QDoubleSpinBox *FE_VantrelEncRes = nullptr;
    QDoubleSpinBox *FE_VantrelSpinHub = nullptr;
    QCheckBox *CB_VantrelIntegers = nullptr;
    QCheckBox *CB_VantrelClick = nullptr;
    QCheckBox *CB_MMsystem = nullptr;
};
