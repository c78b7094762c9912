#include "exchange/ui/exporthemmenhofenwindow.h"

#include "exchange/hemmenhofencolumns.h"
#include "exchange/hemmenhofenwriter.h"
#include "storage/extregistry.h"

#include <QCheckBox>
#include <QVBoxLayout>

TF_ExportHemmenhofen::TF_ExportHemmenhofen(QWidget *parent)
    : TExportWindow(QStringLiteral("ExportHemmenhofen"), QStringLiteral("M_HemmenhofenFile"),
                    parent)
{
    setWindowTitle(QStringLiteral("Export Hemmenhofen"));
    CB_ChronosAsChronos = new QCheckBox(QStringLiteral("C&hronos as Chronos"), this);
    CB_ChronosAsChronos->setObjectName(QStringLiteral("CB_ChronosAsChronos"));
    settingsLayout()->insertWidget(0, CB_ChronosAsChronos);
    rebuildOn(CB_ChronosAsChronos);
}

QStringList TF_ExportHemmenhofen::writeLines(const QList<TRecord *> &records, QStringList *problems,
                                             QList<int> *starts)
{
    QStringList lines;
    for (const TRecord *record : records) {
        if (starts)
            starts->append(int(lines.size()));
        WriteHemmenhofenRecord(record, lines, CB_ChronosAsChronos->isChecked(), false, problems);
    }
    return lines;
}

QString TF_ExportHemmenhofen::fieldAt(const QString &line, int column) const
{
    namespace hh = hemmenhofen;
    // Only the head line of a series holds text.
    if (!line.startsWith(QLatin1Char(hh::HeadMark)))
        return QStringLiteral("values");
    struct Field
    {
        int at;
        int width;
        const char *name;
    };
    static const Field fields[] = {
        {hh::KeyNoAt, hh::KeyNoMaxWidth, "KeyNo"},
        {hh::LocationAt, hh::LocationWidth, "Location"},
        {hh::TreeNoAt, hh::TreeNoWidth, "TreeNo"},
        {hh::SpeciesAt, hh::SpeciesMaxWidth, "Species"},
        {hh::SequenceAt, hh::SequenceWidth, "Sequence"},
    };
    for (const Field &f : fields) {
        if (column >= f.at && column < f.at + f.width)
            return QLatin1String(f.name);
    }
    return QStringLiteral("head line");
}

QString TF_ExportHemmenhofen::existsMessage(const QString &path) const
{
    return QStringLiteral("File %1 already exists!").arg(path);
}

void TF_ExportHemmenhofen::readOptions(TExtRegistry &store)
{
    CB_ChronosAsChronos->setChecked(
        store.ReadBool(QStringLiteral("ExportHemmenhofen_ChronosAsChronos"), false));
}

void TF_ExportHemmenhofen::writeOptions(TExtRegistry &store)
{
    store.WriteBool(QStringLiteral("ExportHemmenhofen_ChronosAsChronos"),
                    CB_ChronosAsChronos->isChecked());
}
