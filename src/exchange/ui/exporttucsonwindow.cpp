#include "exchange/ui/exporttucsonwindow.h"

#include "base/numeric.h"
#include "exchange/tucsonwriter.h"
#include "model/record.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TF_ExportTucson::TF_ExportTucson(QWidget *parent)
    : TExportWindow(QStringLiteral("ExportTucson"), QStringLiteral("M_TucsonFile"), parent)
{
    setWindowTitle(QStringLiteral("Export Tucson"));
    CB_ChronosAsChronos = new QCheckBox(QStringLiteral("C&hronology"), this);
    CB_ChronosAsChronos->setObjectName(QStringLiteral("CB_ChronosAsChronos"));
    CB_CreateIdentifier = new QCheckBox(QStringLiteral("&Auto ID"), this);
    CB_CreateIdentifier->setObjectName(QStringLiteral("CB_CreateIdentifier"));
    E_IdAbrev = new QLineEdit(this);
    E_IdAbrev->setObjectName(QStringLiteral("E_IdAbrev"));
    FE_StartWith = new QDoubleSpinBox(this);
    FE_StartWith->setObjectName(QStringLiteral("FE_StartWith"));
    FE_StartWith->setDecimals(0);
    FE_StartWith->setRange(0, 999999);
    FE_StartWith->setValue(0);
    CB_1000s = new QCheckBox(QStringLiteral("Export as 1/1000&mm"), this);
    CB_1000s->setObjectName(QStringLiteral("CB_1000s"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Prefix"), E_IdAbrev);
    form->addRow(QStringLiteral("S&tart with"), FE_StartWith);
    settingsLayout()->insertWidget(0, CB_ChronosAsChronos);
    settingsLayout()->insertWidget(1, CB_CreateIdentifier);
    settingsLayout()->insertLayout(2, form);
    settingsLayout()->insertWidget(3, CB_1000s);
    for (QCheckBox *box : {CB_ChronosAsChronos, CB_CreateIdentifier, CB_1000s})
        rebuildOn(box);
    connect(E_IdAbrev, &QLineEdit::textChanged, this, &TExportWindow::BuildText);
    connect(FE_StartWith, &QDoubleSpinBox::valueChanged, this, &TExportWindow::BuildText);
}

QStringList TF_ExportTucson::writeLines(const QList<TRecord *> &records, QStringList *problems,
                                        QList<int> *starts)
{
    QStringList keycodes;
    for (const TRecord *record : records)
        keycodes.append(record->Keycode);
    QStringList warnings;
    const int startWith = int(roundHalfEven(FE_StartWith->value()));
    const QStringList ids = TucsonSeriesIds(keycodes, CB_CreateIdentifier->isChecked(),
                                            E_IdAbrev->text(), startWith, &warnings);
    QStringList lines;
    for (int i = 0; i < records.size(); ++i) {
        if (starts)
            starts->append(int(lines.size()));
        const int result =
            WriteTucsonRecord(records[i], ids.value(i), lines, CB_1000s->isChecked());
        if (result == 1)
            problems->append(QStringLiteral("Not written: ") + records[i]->Keycode +
                             QStringLiteral(" (a year does not fit the Tucson year field)"));
        else if (result == 2)
            problems->append(QStringLiteral("Not written: ") + records[i]->Keycode +
                             QStringLiteral(" (a value does not fit the Tucson value field)"));
    }
    *problems += warnings;
    return lines;
}

QString TF_ExportTucson::existsMessage(const QString &path) const
{
    return QStringLiteral("File %1 already exists!").arg(path);
}

void TF_ExportTucson::readOptions(TExtRegistry &) {}

bool TF_ExportTucson::writesThousandths(const TRecord &record) const
{
    return TucsonWritesThousandths(&record, CB_1000s->isChecked());
}
