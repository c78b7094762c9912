#include "stats/statreport.h"

#include "base/numberformat.h"
#include "model/dendrodata.h"
#include "model/record.h"

#include <QStringList>

QString StatReportHeader(TStatReportColumn column)
{
    static const char *const headers[StatReportColumnCount] = {
        "Keycode", "Length", "Start", "End", "MinVal", "MaxVal",
        "Mean",    "StdDev", "AC",    "MS1", "MS2"};
    return QString::fromLatin1(headers[int(column)]);
}

namespace {

QString statReportValue(const TRecord *record, TStatReportColumn column)
{
    const TDendroData *d = record->DData();
    const auto real = [](double v) { return formatSignificant(v, 2, 4); };
    switch (column) {
    case TStatReportColumn::Keycode:
        return record->Keycode;
    case TStatReportColumn::Length:
        return QString::number(d->length());
    case TStatReportColumn::Start:
        return QString::number(d->GetStartYear());
    case TStatReportColumn::End:
        return QString::number(d->GetEndYear());
    case TStatReportColumn::MinVal:
        return real(d->MinVal);
    case TStatReportColumn::MaxVal:
        return real(d->MaxVal);
    case TStatReportColumn::Mean:
        return real(d->MeanValue);
    case TStatReportColumn::StdDev:
        return real(d->StdDev);
    case TStatReportColumn::AutoCorr:
        return real(d->AutoCorr);
    case TStatReportColumn::MeanSens1:
        return real(d->MeanSensitivity.MS1);
    case TStatReportColumn::MeanSens2:
        return real(d->MeanSensitivity.MS2);
    }
    return QString();
}

} // namespace

QString CreateStatLine(const TRecord *record, const TStatReportColumns &checked, bool header)
{
    const auto text = [&](int i) {
        const auto column = TStatReportColumn(i);
        return header ? StatReportHeader(column) : statReportValue(record, column);
    };
    QString line = checked[0] ? text(0) : QString();
    for (int i = 1; i < StatReportColumnCount; ++i) {
        if (checked[size_t(i)])
            line += QLatin1Char('\t') + text(i);
    }
    return line;
}

QString StatReportText(const QList<TRecord *> &records, const TStatReportColumns &checked)
{
    QStringList lines{CreateStatLine(nullptr, checked, true)};
    for (const TRecord *record : records)
        lines << CreateStatLine(record, checked, false);
    return lines.join(QLatin1Char('\n'));
}
