#include "stats/statisticstext.h"

#include "base/numberformat.h"
#include "model/dendrodata.h"
#include "model/record.h"
#include "model/seriesstatistics.h"
#include "model/yearrule.h"

namespace {

QString real(double value)
{
    return formatGeneral(value, 5);
}

} // namespace

void StatisticsToText(TRecord *record, int versionIndex, QStringList &lines, bool clear,
                      bool header, const TStatSettings &settings)
{
    if (clear)
        lines.clear();
    if (!record)
        return;
    TDendroData *v = record->version(versionIndex);
    const TDendroData *active = record->DData();
    const bool yz = settings.UseYearZero;
    const QString tab = QStringLiteral("\t");

    if (header) {
        lines << QStringLiteral("Keycode: ") + tab + record->Keycode;
        lines << QStringLiteral("Species: ") + tab + record->Species;
        lines << QStringLiteral("Location :") + tab + record->Location;
    }
    lines << QStringLiteral("Length:  ") + tab + QString::number(v->length());
    lines << QStringLiteral("Date:    ") + tab +
                 QString::number(yearrule::shownFromInternal(active->Offset, yz)) +
                 QStringLiteral(" - ") + QString::number(active->Date(yz));
    if (v->UseMarker) {
        lines << QStringLiteral("Markers set");
        lines << QStringLiteral("Date:    ") + tab + QString::number(v->GetStartYear(yz)) +
                     QStringLiteral(" - ") + QString::number(v->GetEndYear(yz));
        lines << QStringLiteral("Length:  ") + tab + QString::number(v->AbsLength);
        lines << QStringLiteral("Omitted: ") + QString::number(v->AbsLength - v->DataLength);
        lines << QStringLiteral("Rings containing data: ") + QString::number(v->DataLength);
    }
    const std::pair<const char *, double> rows[] = {
        {"Minimum: ", v->MinVal},
        {"Maximum: ", v->MaxVal},
        {"Mean:    ", v->MeanValue},
        {"Median:  ", v->Med},
        {"StdDev.: ", v->StdDev},
        {"Variance:", double(v->StdDev) * double(v->StdDev)},
        {"Skew:    ", v->Skew},
        {"Kurtosis:", v->Kurtosis},
        {"AC1:     ", v->AutoCorr},
        {"MS1:     ", v->MeanSensitivity.MS1},
        {"MS2:     ", v->MeanSensitivity.MS2},
    };
    for (const auto &[label, value] : rows)
        lines << QString::fromLatin1(label) + tab + real(value);

    lines << QString();
    lines << QStringLiteral("Normality testing");
    const float jb = CalcJarqueBera(record, versionIndex, settings);
    if (jb <= JarqueBeraCritical) {
        lines << QStringLiteral("Jarque Bera estimator:") + real(jb) +
                     QStringLiteral(" < JB Critical(0,5% = 5.9910)");
        lines << QStringLiteral(" -> PASSED");
    } else {
        lines << QStringLiteral("Jarque Bera estimator:") + real(jb) +
                     QStringLiteral(" > JB Critical(0,5% = 5.9910)");
        lines << QStringLiteral(" -> FAILED");
    }
    const float ws = CalcWSRatio(record, versionIndex);
    float lower = 0;
    float upper = 0;
    GetWSCriticalValues(v->DataLength, lower, upper);
    const QString bounds = real(lower) + QStringLiteral(" - ") + real(upper) + QStringLiteral(")");
    if (lower <= ws && ws <= upper) {
        lines << QStringLiteral("W/S estimator: ") + real(ws) +
                     QStringLiteral(" within W/S Critical segment (0,5% = ") + bounds;
        lines << QStringLiteral(" -> PASSED");
    } else {
        lines << QStringLiteral("W/S estimator: ") + real(ws) +
                     QStringLiteral(" NOT within W/S Critical segment (0,5% = ") + bounds;
        lines << QStringLiteral(" -> FAILED");
    }
}
