// Writer -> reader round trips over every record of the reference files: what we write
// must read back with the same values, years and key codes, in both calendars.
#include "formattestutil.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/heidelbergreader.h"
#include "exchange/heidelbergwriter.h"
#include "exchange/tucsonreader.h"
#include "exchange/tucsonwriter.h"
#include "model/record.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One record read from the reference files, paired with its "folder/name" path for the failure
// trace.
struct Source
{
    QString file;
    std::unique_ptr<TRecord> record;
};

// Every record of every Tucson and Heidelberg reference file.
std::vector<Source> allRecords()
{
    std::vector<Source> out;
    const QDir root(testsupport::referenceDataDir());
    for (const QString &folder : {QStringLiteral("tucson"), QStringLiteral("heidelberg")}) {
        const QDir dir(root.filePath(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            TRecordList records = formattest::readFile(dir.filePath(name), TExchangeSettings());
            for (auto &r : records)
                out.push_back({folder + QLatin1Char('/') + name, std::move(r)});
        }
    }
    return out;
}

// True when every value is a whole number. Hundredths can store only such values, so 265.1 from
// ut566 makes a record fail this.
bool wholeHundredths(const TRecord &r)
{
    for (double v : r.DData()->Data.values()) {
        if (v != std::floor(v))
            return false;
    }
    return true;
}

// Joins the lines with CRLF, puts CRLF after the last line too, and encodes as Latin-1 for the
// readers.
QByteArray joined(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The copy must give the same values, the same first and last years in the given calendar, and the
// same offset.
void expectSameSeries(const TRecord &original, const TRecord &copy, bool useYearZero)
{
    EXPECT_EQ(copy.DData()->Data.values(), original.DData()->Data.values());
    EXPECT_EQ(formattest::firstYear(copy, useYearZero),
              formattest::firstYear(original, useYearZero));
    EXPECT_EQ(formattest::lastYear(copy, useYearZero), formattest::lastYear(original, useYearZero));
    EXPECT_EQ(copy.DData()->Offset, original.DData()->Offset);
}

} // namespace

TEST(RoundTrip, TucsonInHundredthsAndThousandths)
{
    std::vector<Source> sources = allRecords();
    // More than 1500 records, so the round trips cover the whole reference data, not a handful.
    ASSERT_GT(sources.size(), 1500u);
    QStringList keycodes;
    for (const auto &s : sources)
        keycodes.append(s.record->Keycode);
    QStringList warnings;
    // Ids are made once for all key codes together, so ids[i] belongs to sources[i] in every pass
    // below.
    const QStringList ids = TucsonSeriesIds(keycodes, false, QString(), 0, &warnings);
    EXPECT_FALSE(warnings.isEmpty()); // the key codes of these files share their first six
    // Four passes: each unit with each calendar.
    for (const bool thousandths : {false, true}) {
        for (const bool yearZero : {false, true}) {
            TExchangeSettings settings;
            settings.UseYearZero = yearZero;
            int tooWide = 0;
            for (size_t i = 0; i < sources.size(); ++i) {
                const TRecord &original = *sources[i].record;
                // Hundredths can only carry whole hundredths.
                if (!thousandths && !wholeHundredths(original))
                    continue;
                SCOPED_TRACE((sources[i].file + " " + original.Keycode).toStdString());
                QStringList lines;
                // Result 0 is success and 2 is a value too wide to write. Any other result fails
                // at the assert below.
                const int result = WriteTucsonRecord(&original, ids[int(i)], lines, thousandths);
                if (result == 2) {
                    // Only values of more than six digits cannot be written, and then
                    // nothing is.
                    EXPECT_TRUE(lines.isEmpty());
                    ++tooWide;
                    continue;
                }
                ASSERT_EQ(result, 0);
                for (const QString &line : lines)
                    ASSERT_LE(line.size(), 12 + 6 * 10 + 6) << line.toStdString();
                TRecordList back;
                TSilentProgress progress;
                TFormatError error;
                // A return of 0 is success. Each written record must read back as exactly one
                // record under the id it was written with.
                ASSERT_EQ(ReadTucsonData(joined(lines), "roundtrip.rwl", &back, progress, {},
                                         settings, &error),
                          0)
                    << error.text().toStdString();
                ASSERT_EQ(back.size(), 1u);
                EXPECT_EQ(back[0]->Keycode, ids[int(i)]);
                expectSameSeries(original, *back[0], yearZero);
            }
            // The widest values of the reference files (eth003) need seven digits as
            // thousandths and fit as hundredths.
            EXPECT_EQ(tooWide > 0, thousandths);
        }
    }
}

TEST(RoundTrip, Heidelberg)
{
    // Every record of every file, written and read back once in each calendar.
    std::vector<Source> sources = allRecords();
    for (const bool yearZero : {false, true}) {
        TExchangeSettings settings;
        settings.UseYearZero = yearZero;
        for (const auto &s : sources) {
            const TRecord &original = *s.record;
            SCOPED_TRACE((s.file + " " + original.Keycode).toStdString());
            TFHWriteOptions options;
            options.ChronosAsChronos = true;
            options.AddRingInfo = true;
            // Thousandths are written only when some value is not a whole number, so
            // whole-hundredths records also go through the other path.
            options.Write1000s = !wholeHundredths(original);
            QStringList lines;
            // The record's active data is written, and 0 means success.
            ASSERT_EQ(WriteFHRecord(&original, original.ActiveData, &lines, options, settings), 0);
            TRecordList back;
            TSilentProgress progress;
            TFormatError error;
            // ReadFHData returns the number of records read, which must be exactly one.
            ASSERT_EQ(
                ReadFHData(joined(lines), "roundtrip.fh", back, false, progress, settings, &error),
                1)
                << error.text().toStdString();
            const TRecord &copy = *back[0];
            EXPECT_EQ(copy.Keycode, original.Keycode);
            EXPECT_EQ(copy.Species, original.Species);
            EXPECT_EQ(copy.Location, original.Location);
            EXPECT_EQ(copy.IsChrono, original.IsChrono);
            // Read-back data is always marked dated, whatever the original was.
            EXPECT_TRUE(copy.DData()->Dated);
            expectSameSeries(original, copy, yearZero);
            EXPECT_EQ(copy.DData()->Info, original.DData()->Info);
            if (original.IsChrono) {
                const auto &m = original.DData()->Members.values();
                const auto &mc = copy.DData()->Members.values();
                ASSERT_EQ(m.size(), mc.size());
                // Member counts come back as at least 1: a count of 0 reads back as 1, while 3
                // stays 3.
                for (size_t k = 0; k < m.size(); ++k)
                    EXPECT_EQ(mc[k], std::max(1, m[k]));
                // Ascending counts are compared from the second ring on; the first is left out of
                // the check.
                for (size_t k = 1; k < m.size(); ++k)
                    EXPECT_EQ(copy.DData()->Ascending[int(k)], original.DData()->Ascending[int(k)]);
            }
        }
    }
}
