#include "exchange/tridasdocument.h"

namespace {

QString tridasFolded(const QString &text)
{
    return text.simplified().toLower();
}

void collectSeries(const TTridasEntity &entity, std::vector<int> &out)
{
    if (entity.kind == TTridasEntity::Kind::Series && entity.series >= 0)
        out.push_back(entity.series);
    for (const TTridasEntity &child : entity.children)
        collectSeries(child, out);
}

int countKind(const TTridasEntity &entity, TTridasEntity::Kind kind)
{
    int n = entity.kind == kind ? 1 : 0;
    for (const TTridasEntity &child : entity.children)
        n += countKind(child, kind);
    return n;
}

} // namespace

bool TTridasValues::isRingWidth() const
{
    const QString v = tridasFolded(variable);
    return v == QLatin1String("ring width") || v == QLatin1String("total ring width") ||
           v == QLatin1String("whole ring width") || v == QLatin1String("ringwidth");
}

bool TTridasValues::isLatewoodWidth() const
{
    return tridasFolded(variable) == QLatin1String("latewood width");
}

const TTridasValues *TTridasSeries::ringWidths() const
{
    for (const TTridasValues &block : values) {
        if (block.size() > 0 && block.isRingWidth())
            return &block;
    }
    for (const TTridasValues &block : values) {
        if (block.size() > 0)
            return &block;
    }
    return nullptr;
}

std::vector<int> TTridasEntity::seriesInTreeOrder() const
{
    std::vector<int> out;
    collectSeries(*this, out);
    return out;
}

std::vector<int> TTridasDocument::seriesInTreeOrder() const
{
    std::vector<int> out;
    for (const TTridasEntity &project : projects)
        collectSeries(project, out);
    return out;
}

int TTridasDocument::count(TTridasEntity::Kind kind) const
{
    int n = 0;
    for (const TTridasEntity &project : projects)
        n += countKind(project, kind);
    return n;
}

std::optional<int> TridasInternalYear(const QString &year, const QString &suffix)
{
    bool ok = false;
    const int number = year.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QString s = suffix.trimmed().toUpper();
    // Far beyond any tree-ring series; keeps the year arithmetic inside int.
    constexpr int limit = 1000000;
    if (number < -limit || number > limit)
        return std::nullopt;
    if (s == QLatin1String("AD"))
        return number >= 1 ? std::optional<int>(number) : std::nullopt;
    if (s == QLatin1String("BC"))
        return number >= 1 ? std::optional<int>(1 - number) : std::nullopt;
    if (s == QLatin1String("BP"))
        return 1950 - number;
    if (s == QLatin1String("RELATIVE"))
        return number;
    return std::nullopt;
}

TTridasYearText TridasYearText(int internalYear, bool calendar)
{
    if (!calendar)
        return {QString::number(internalYear), QStringLiteral("relative")};
    if (internalYear >= 1)
        return {QString::number(internalYear), QStringLiteral("AD")};
    return {QString::number(1 - qint64(internalYear)), QStringLiteral("BC")};
}

bool TridasPresent(const QString &presence)
{
    const QString p = presence.trimmed().toUpper();
    return p == QLatin1String("PRESENT") || p == QLatin1String("COMPLETE") ||
           p == QLatin1String("INCOMPLETE");
}

std::optional<double> TridasUnitFactor(const QString &unit)
{
    QString u = tridasFolded(unit);
    u.remove(QLatin1Char(' '));
    if (u == QLatin1String("1/100thmillimetres") || u == QLatin1String("1/100mm") ||
        u == QLatin1String("0.01mm") || u == QLatin1String("hundredthsofamillimetre"))
        return 1;
    if (u == QLatin1String("micrometres") || u == QLatin1String("micrometers") ||
        u == QLatin1String("microns") || u == QStringView(u"\u00B5m") ||
        u == QStringView(u"\u03BCm") || u == QLatin1String("um") ||
        u == QLatin1String("1/1000mm") || u == QLatin1String("0.001mm"))
        return 0.1;
    if (u == QLatin1String("1/50thmillimetres") || u == QLatin1String("1/50mm"))
        return 2;
    if (u == QLatin1String("1/20thmillimetres") || u == QLatin1String("1/20mm"))
        return 5;
    if (u == QLatin1String("1/10thmillimetres") || u == QLatin1String("1/10mm") ||
        u == QLatin1String("0.1mm"))
        return 10;
    if (u == QLatin1String("millimetres") || u == QLatin1String("millimeters") ||
        u == QLatin1String("mm"))
        return 100;
    if (u == QLatin1String("centimetres") || u == QLatin1String("centimeters") ||
        u == QLatin1String("cm"))
        return 1000;
    if (u == QLatin1String("metres") || u == QLatin1String("meters") || u == QLatin1String("m"))
        return 100000;
    return std::nullopt;
}
