#pragma once

// A tiny reader of Tucson ring-width files for tests only: enough for the public files in
// the shared data folder, nothing more. Each line is an ID, a year ending in column 12 and
// values in 6-column fields; 999 and -9999 end a series, negative values are missing
// rings, and a file holding -9999 is in thousandths of a millimetre.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace rwl {

struct Series
{
    QString id;
    int firstYear = 0;
    std::vector<double> values;
};

inline bool parseYearAndId(const QString &head, QString &id, int &year)
{
    bool ok = false;
    const qsizetype space = head.trimmed().lastIndexOf(' ');
    if (space >= 0) {
        const QString trimmed = head.trimmed();
        year = trimmed.mid(space + 1).toInt(&ok);
        id = trimmed.left(space).trimmed();
    } else {
        year = head.mid(8, 4).toInt(&ok);
        id = head.left(8).trimmed();
    }
    return ok && !id.isEmpty();
}

inline std::vector<Series> read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const bool thousandths = bytes.contains("-9999");
    const QStringList lines = QString::fromLatin1(bytes).split(QRegularExpression("\r\n|\r|\n"));
    std::map<QString, std::map<int, double>> byId;
    std::map<QString, bool> ended;
    std::vector<QString> order;
    for (const QString &line : lines) {
        if (line.size() < 18)
            continue;
        QString id;
        int year = 0;
        if (!parseYearAndId(line.left(12), id, year))
            continue;
        std::vector<int> values;
        bool ok = true;
        for (qsizetype c = 12; c < line.size() && ok; c += 6) {
            const QString field = line.mid(c, 6).trimmed();
            if (field.isEmpty())
                break;
            values.push_back(field.toInt(&ok));
        }
        if (!ok || values.empty() || ended[id])
            continue;
        if (!byId.count(id))
            order.push_back(id);
        auto &rings = byId[id];
        for (size_t k = 0; k < values.size(); ++k) {
            const int v = values[k];
            if (v == 999 || v == -9999) {
                ended[id] = true;
                break;
            }
            rings[year + int(k)] = v < 0 ? 0.0 : (thousandths ? v / 10.0 : double(v));
        }
    }
    std::vector<Series> out;
    for (const QString &id : order) {
        const auto &rings = byId[id];
        if (rings.empty())
            continue;
        Series s;
        s.id = id;
        s.firstYear = rings.begin()->first;
        const int last = rings.rbegin()->first;
        if (last - s.firstYear > 20000)
            continue; // not a series this reader understands
        s.values.assign(size_t(last - s.firstYear + 1), 0.0);
        for (const auto &[year, v] : rings)
            s.values[size_t(year - s.firstYear)] = v;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace rwl
