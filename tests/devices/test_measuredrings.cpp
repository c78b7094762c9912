// The rings of the acquisition windows and how they go into a record.
#include "devices/measuredrings.h"
#include "devices/mitutoyoseries.h"
#include "devices/counterprotocol.h"

#include "model/dendrodata.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <gtest/gtest.h>

namespace {

QList<double> dataOf(const TRecord &r)
{
    QList<double> out;
    for (int i = 0; i < r.DData()->length(); ++i)
        out.append(r.DData()->Data[i]);
    return out;
}

TEST(RingWidth, CountsBecomeHundredths)
{
    // Pitch 5 mm, 1000 counts a turn: one count is half a hundredth.
    EXPECT_EQ(CountsToHundredths(CounterDifference(0x7F0000, 0x7F0000 + 200), 5, 1000, true), 100);
    EXPECT_EQ(CountsToHundredths(CounterDifference(0x7F0000 + 200, 0x7F0000), 5, 1000, true),
              -100);
    // Halves to even when rounded; kept otherwise.
    EXPECT_EQ(CountsToHundredths(5, 5, 1000, true), 2);
    EXPECT_EQ(CountsToHundredths(7, 5, 1000, true), 4);
    EXPECT_FLOAT_EQ(CountsToHundredths(5, 5, 1000, false), 2.5f);
    // A resolution of 0 (a damaged setting) gives no width instead of infinity.
    EXPECT_EQ(CountsToHundredths(200, 5, 0, true), 0);
}

TEST(RingSeries, WholeRingsWithNotesSapwoodAndPith)
{
    TRingSeries series;
    EXPECT_EQ(series.add(0, false, QString()), TRingAddResult::Refused);
    EXPECT_EQ(series.add(-3, false, QString()), TRingAddResult::Refused);
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(series.add(100 + i, false, i == 3 ? QStringLiteral("crack") : QString()),
                  TRingAddResult::Ring);
    // A missing ring is forced in with width 0.
    EXPECT_EQ(series.add(0, true, QString()), TRingAddResult::Ring);
    series.deleteLast();
    EXPECT_EQ(series.count(), 12);

    TRecord record;
    record.Keycode = QStringLiteral("New record");
    record.DData()->Pith = true;
    record.Header << QStringLiteral("Species=QUSP");
    series.setSapwoodStart(8);
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    series.writeTo(record, QStringLiteral("Vantrel x1"), when);

    ASSERT_EQ(record.versionCount(), 1);
    const TDendroData *d = record.DData();
    EXPECT_EQ(d->Descriptor, QStringLiteral("Original Data"));
    EXPECT_EQ(d->length(), 12);
    EXPECT_EQ(d->Data[0], 101.0f);
    EXPECT_EQ(d->BackupData[11], 112.0f);
    EXPECT_EQ(d->Info[2], QStringLiteral("crack"));
    EXPECT_EQ(d->Members[0], 1);
    EXPECT_EQ(d->Ascending[0], 1);
    EXPECT_TRUE(d->Pith);
    EXPECT_EQ(d->SapWood, 5);
    EXPECT_GT(d->MeanValue, 0);
    EXPECT_EQ(GetHeaderValue(record.Header, QStringLiteral("DAQ")), QStringLiteral("Vantrel x1"));
    // The system's short date and long time.
    EXPECT_EQ(GetHeaderValue(record.Header, QStringLiteral("MeasuringDate")),
              QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                  QLocale::system().toString(when.time(), QLocale::LongFormat));

    // Writing again (a second OK) replaces the lines instead of adding them.
    series.add(99, false, QString());
    series.writeTo(record, QStringLiteral("Vantrel x1"), when.addSecs(60));
    EXPECT_EQ(record.Header.filter(QStringLiteral("DAQ=")).size(), 1);
    EXPECT_EQ(record.Header.filter(QStringLiteral("MeasuringDate=")).size(), 1);
    EXPECT_TRUE(record.Header.contains(QStringLiteral("Species=QUSP")));
    EXPECT_EQ(record.DData()->length(), 13);
    EXPECT_EQ(record.DData()->SapWood, 6);
}

// "MeasuringDate=" in the short date and long time of the user's locale.
TEST(RingSeries, MeasuringDateInTheLocalesShortDateAndLongTime)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    EXPECT_EQ(MeasuringDateText(when, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("05.03.24 14:07:09 UTC"));
    EXPECT_EQ(MeasuringDateText(when, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("3/5/24 2:07:09 PM UTC"));
}

TEST(RingSeries, SapwoodCountIsNeverNegative)
{
    struct Case
    {
        int rings, start, expected;
    };
    for (const Case c : {Case{12, 8, 5}, Case{12, 12, 1}, Case{12, 1, 12}, Case{12, -1, 0},
                         Case{5, 8, 0}, Case{0, 1, 0}}) {
        TRingSeries series;
        for (int i = 0; i < c.rings; ++i)
            series.add(50, false, QString());
        series.setSapwoodStart(c.start);
        EXPECT_EQ(series.sapwoodRings(), c.expected) << c.rings << " rings, start " << c.start;
    }
}

TEST(RingSeries, EarlyAndLatewood)
{
    TRingSeries series;
    series.add(10, false, QString());
    series.setDensity(true);
    EXPECT_EQ(series.count(), 0);
    EXPECT_TRUE(series.complete());
    EXPECT_EQ(series.add(40, false, QString()), TRingAddResult::Earlywood);
    EXPECT_FALSE(series.complete());
    EXPECT_EQ(series.add(10, false, QStringLiteral("late")), TRingAddResult::Latewood);
    EXPECT_TRUE(series.complete());
    // A missing ring: earlywood 0 forced, then its latewood.
    EXPECT_EQ(series.add(0, true, QString()), TRingAddResult::Earlywood);
    EXPECT_EQ(series.add(0, true, QString()), TRingAddResult::Latewood);
    series.add(30, false, QString());
    series.add(20, false, QString());

    TRecord record;
    series.writeTo(record, QStringLiteral("Vantrel x2"), QDateTime::currentDateTime());
    const TDendroData *d = record.DData();
    ASSERT_EQ(d->length(), 3);
    EXPECT_EQ(d->Data[0], 50.0f);
    EXPECT_EQ(d->LateWood[0], 4.0f);
    EXPECT_EQ(d->Info[0], QStringLiteral("late"));
    EXPECT_TRUE(isMissingRing(d->Data[1]));
    EXPECT_EQ(d->LateWood[1], 0.0f);
    EXPECT_FLOAT_EQ(d->LateWood[2], 1.5f);

    // Deleting the last ring while its latewood is missing expects an earlywood again.
    series.add(40, false, QString());
    EXPECT_FALSE(series.complete());
    series.deleteLast();
    EXPECT_TRUE(series.complete());
    EXPECT_EQ(series.count(), 3);
}

TEST(MitutoyoSeries, StartsRingsDirectionAndDeleting)
{
    TMitutoyoSeries s;
    EXPECT_EQ(s.receive(1000, false), TMitutoyoSeries::Result::NoStart);
    s.beginStart();
    EXPECT_TRUE(s.waitingForStart());
    EXPECT_EQ(s.receive(1000, false), TMitutoyoSeries::Result::StartSet);
    EXPECT_EQ(s.receive(1250, false), TMitutoyoSeries::Result::Added);
    EXPECT_EQ(s.receive(1500, false), TMitutoyoSeries::Result::Added);
    EXPECT_EQ(s.ringCount(), 2);
    EXPECT_EQ(s.rows()[1].RingWidth, 250);
    EXPECT_EQ(s.rows()[2].RingWidth, 250);
    // The same position, or one behind the last, is refused.
    EXPECT_EQ(s.receive(1500, false), TMitutoyoSeries::Result::WrongDirection);
    EXPECT_EQ(s.receive(1400, false), TMitutoyoSeries::Result::WrongDirection);
    EXPECT_EQ(s.receive(1700, false), TMitutoyoSeries::Result::Added);

    // Deleting the second of three rings: the third becomes ring 2, measured from the first.
    s.deleteRow(2);
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.rows()[2].index, 2);
    EXPECT_EQ(s.rows()[2].RingWidth, 450);

    // A second stretch from a new start; OK writes both stretches into one series.
    s.beginStart();
    EXPECT_EQ(s.receive(5000, false), TMitutoyoSeries::Result::StartSet);
    EXPECT_EQ(s.receive(5100, false), TMitutoyoSeries::Result::Added);
    std::vector<TMeasuredRing> rings = s.measuredRings();
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].value, 250);
    EXPECT_EQ(rings[1].value, 450);
    EXPECT_EQ(rings[2].value, 100);

    // Deleting a start row takes its stretch with it.
    s.deleteRow(3);
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.ringCount(), 2);

    // Waiting for a start, Esc takes the placeholder away.
    s.beginStart();
    EXPECT_EQ(s.rowCount(), 4);
    s.cancelStart();
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_FALSE(s.waitingForStart());
}

TEST(MitutoyoSeries, DecreasingPositions)
{
    TMitutoyoSeries s;
    s.beginStart();
    s.receive(0, true);
    EXPECT_EQ(s.receive(100, true), TMitutoyoSeries::Result::WrongDirection);
    EXPECT_EQ(s.receive(-100, true), TMitutoyoSeries::Result::Added);
    EXPECT_EQ(s.rows()[1].RingWidth, 100);
    TRecord record;
    WriteMeasuredRecord(record, s.measuredRings(), QStringLiteral("Mitutoyo DMX"),
                        QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(dataOf(record), QList<double>{100});
    EXPECT_EQ(GetHeaderValue(record.Header, QStringLiteral("DAQ")), QStringLiteral("Mitutoyo DMX"));
}

} // namespace
