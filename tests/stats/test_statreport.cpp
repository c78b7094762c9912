// The descriptive statistics report: its columns, its lines and the cases without data.
#include "localeguard.h"

#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/statreport.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TRecord> statRecord(const QString &code, int offset, const QList<float> &values)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (float v : values)
        r->AddYear(v, 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    RecalcStatistics(r.get());
    return r;
}

TStatReportColumns allColumns()
{
    TStatReportColumns c;
    c.fill(true);
    return c;
}

} // namespace

TEST(StatReport, HeaderAndOneLinePerRecordInListOrder)
{
    Globals().reset();
    QLocale::setDefault(QLocale::c());
    auto a = statRecord(QStringLiteral("A1"), 1950, {100, 200, 300, 200});
    auto b = statRecord(QStringLiteral("B2"), 1800, {50, 60});
    const QString text = StatReportText({a.get(), b.get()}, allColumns());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[0],
        QStringLiteral("Keycode\tLength\tStart\tEnd\tMinVal\tMaxVal\tMean\tStdDev\tAC\tMS1\tMS2"));
    const QStringList fields = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields.mid(0, 7),
              (QStringList{"A1", "4", "1950", "1953", "100.00", "300.00", "200.00"}));
    // Reals with two decimals; the statistics are those of the record's active version.
    for (int i = 7; i < 11; ++i)
        EXPECT_TRUE(fields[i].contains(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$"))))
            << fields[i].toStdString();
    EXPECT_EQ(fields[9],
              QStringLiteral("%1").arg(double(a->DData()->MeanSensitivity.MS1), 0, 'f', 2));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("B2\t2\t1800\t1801\t50.00\t60.00\t55.00\t")));

    // The reverse order gives the reverse lines.
    const QStringList reversed = StatReportText({b.get(), a.get()}, allColumns()).split('\n');
    EXPECT_EQ(reversed[1], lines[2]);
    EXPECT_EQ(reversed[2], lines[1]);
}

TEST(StatReport, ColumnChoiceAndRecordsWithoutData)
{
    Globals().reset();
    QLocale::setDefault(QLocale::c());
    auto a = statRecord(QStringLiteral("A1"), 1950, {100, 200, 300, 200, 250});
    auto empty = statRecord(QStringLiteral("None"), 1700, {});

    TStatReportColumns some{};
    some[size_t(TStatReportColumn::Length)] = true;
    some[size_t(TStatReportColumn::Start)] = true;
    // Without the key code every line begins with a tab.
    EXPECT_EQ(StatReportText({a.get(), empty.get()}, some),
              QStringLiteral("\tLength\tStart\n\t5\t1950\n\t0\t1700"));

    // The valid-ring markers move the start and end in when they are used.
    a->DData()->SetFirstAndLastValidRing(1, 3);
    a->DData()->UseMarker = true;
    some[size_t(TStatReportColumn::Keycode)] = true;
    some[size_t(TStatReportColumn::End)] = true;
    EXPECT_EQ(CreateStatLine(a.get(), some, false), QStringLiteral("A1\t5\t1951\t1953"));

    // No column: the header and every line are empty; an empty list: the header alone.
    const TStatReportColumns none{};
    EXPECT_EQ(StatReportText({a.get(), empty.get()}, none), QStringLiteral("\n\n"));
    EXPECT_EQ(StatReportText({}, allColumns()), CreateStatLine(nullptr, allColumns(), true));
}

// Wide rings read as one number in every locale: no separator between thousands.
TEST(StatReport, RealsWithoutThousandsSeparators)
{
    Globals().reset();
    const testsupport::LocaleGuard locale;
    auto wide = statRecord(QStringLiteral("W"), 1900, {1240, 3000});
    TStatReportColumns some{};
    some[size_t(TStatReportColumn::MinVal)] = true;
    some[size_t(TStatReportColumn::MaxVal)] = true;
    some[size_t(TStatReportColumn::Mean)] = true;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(CreateStatLine(wide.get(), some, false).toStdString(), "\t1240.00\t3000.00\t2120.00");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CreateStatLine(wide.get(), some, false).toStdString(), "\t1240,00\t3000,00\t2120,00");
}
