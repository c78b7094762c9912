#include "exchange/ui/exportfhwindow.h"

#include "exchange/heidelbergwriter.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/record.h"
#include "storage/extregistry.h"
#include "widgets/settingsopener.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TF_ExportFH::TF_ExportFH(QWidget *parent)
    : TExportWindow(QStringLiteral("ExportFH"), QStringLiteral("M_FHFile"), parent)
{
    setWindowTitle(QStringLiteral("Export Format Heidelberg"));
    CB_ChronosAsChronos = new QCheckBox(QStringLiteral("C&hronos as Chronos"), this);
    CB_ChronosAsChronos->setObjectName(QStringLiteral("CB_ChronosAsChronos"));
    CB_AddRingInfo = new QCheckBox(QStringLiteral("Add &ring information"), this);
    CB_AddRingInfo->setObjectName(QStringLiteral("CB_AddRingInfo"));
    CB_1000s = new QCheckBox(QStringLiteral("Export values as 1/1000&mm"), this);
    CB_1000s->setObjectName(QStringLiteral("CB_1000s"));
    B_HeaderProps = new QPushButton(QStringLiteral("Header &properties"), this);
    B_HeaderProps->setObjectName(QStringLiteral("B_HeaderProps"));
    int at = 0;
    for (QWidget *w : {static_cast<QWidget *>(CB_ChronosAsChronos),
                       static_cast<QWidget *>(CB_AddRingInfo), static_cast<QWidget *>(CB_1000s)})
        settingsLayout()->insertWidget(at++, w);
    settingsLayout()->addWidget(B_HeaderProps);
    for (QCheckBox *box : {CB_ChronosAsChronos, CB_AddRingInfo, CB_1000s})
        rebuildOn(box);
    connect(B_HeaderProps, &QPushButton::clicked, this, [this] {
        // The settings dialog is modal: the catalogue is settled when it returns.
        if (OpenSettingsPage(QStringLiteral("spKeyfields")))
            BuildText();
    });
}

QStringList TF_ExportFH::writeLines(const QList<TRecord *> &records, QStringList *,
                                    QList<int> *starts)
{
    TFHWriteOptions options;
    options.ChronosAsChronos = CB_ChronosAsChronos->isChecked();
    options.AddRingInfo = CB_AddRingInfo->isChecked();
    options.Write1000s = CB_1000s->isChecked();
    const TExchangeSettings settings = CurrentExchangeSettings();
    QStringList lines;
    for (const TRecord *record : records) {
        if (starts)
            starts->append(int(lines.size()));
        WriteFHRecord(record, record->ActiveData, &lines, options, settings);
    }
    return lines;
}

QString TF_ExportFH::fieldAt(const QString &line, int column) const
{
    // Ring notes follow ";;" on the value lines; header lines are "Key=Value".
    const qsizetype note = line.indexOf(QStringLiteral(";;"));
    if (note >= 0 && column > note)
        return QStringLiteral("ring note");
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && column > eq)
        return line.left(eq);
    return QStringLiteral("line \"%1\"").arg(line.trimmed().left(20));
}

bool TF_ExportFH::writesThousandths(const TRecord &) const
{
    return CB_1000s->isChecked();
}

QString TF_ExportFH::existsMessage(const QString &path) const
{
    return QStringLiteral("The file ") + path + QStringLiteral(" already exists!");
}

void TF_ExportFH::readOptions(TExtRegistry &store)
{
    CB_ChronosAsChronos->setChecked(
        store.ReadBool(QStringLiteral("ExportFH_ChronosAsChronos"), false));
    CB_AddRingInfo->setChecked(store.ReadBool(QStringLiteral("ExportFH_AddRingInfo"), false));
    CB_1000s->setChecked(store.ReadBool(QStringLiteral("ExportFH_Write1000s"), false));
}

void TF_ExportFH::writeOptions(TExtRegistry &store)
{
    store.WriteBool(QStringLiteral("ExportFH_ChronosAsChronos"), CB_ChronosAsChronos->isChecked());
    store.WriteBool(QStringLiteral("ExportFH_AddRingInfo"), CB_AddRingInfo->isChecked());
    store.WriteBool(QStringLiteral("ExportFH_Write1000s"), CB_1000s->isChecked());
}
