// Ring widths typed or pasted as plain text.
#include "formattestutil.h"

#include "exchange/rawreader.h"
#include "model/record.h"

#include <gtest/gtest.h>

// Each case reads one text into a fresh record. The values must come out in the order they stand,
// whether comma decimals, semicolons, spaces, tabs, CR, LF or CRLF separate them, and a leading
// sign and an exponent must read too (7.25e1 gives 72.5).
TEST(RawValues, NumbersInAnyOfTheUsualSeparators)
{
    struct Case
    {
        const char *name;
        QString text;
        std::vector<double> values;
    };
    const std::vector<Case> cases{
        {"comma decimals and semicolons", "12,5;13 14", {12.5, 13, 14}},
        {"tabs and line ends", "1\t2\r\n3\r4\n\n-5 +6 7.25e1", {1, 2, 3, 4, -5, 6, 72.5}},
        {"one a line with blanks around", "  100  \n  200\n", {100, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecord record;
        QStringList problems;
        ASSERT_TRUE(ReadRawValues(&record, c.text, &problems)) << problems.join("\n").toStdString();
        const TDendroData *d = record.DData();
        EXPECT_EQ(d->Data.values(), c.values);
        EXPECT_TRUE(d->listsConsistent());
        // Each ring read from plain text counts one member, so the first ring's member count is 1.
        EXPECT_EQ(d->Members[0], 1);
        // Undated, the first ring in year 1.
        EXPECT_EQ(formattest::firstYear(record, false), 1);
        // OriginalDate equals the number of values read. For the first case that is 3, the year of
        // the last ring when the first ring lies in year 1.
        EXPECT_EQ(d->OriginalDate, int(c.values.size()));
    }
}

TEST(RawValues, UnreadableTokensAreNamedAndNothingIsRead)
{
    TRecord record;
    // The record already holds one ring of 99, so the checks below can see whether a failed read
    // changed it.
    record.AddYear(99, 1, 1, 0, QString(), false);
    QStringList problems;
    EXPECT_FALSE(ReadRawValues(&record, "Site 7\n12 13\n14 1.2.3 15;x\n", &problems));
    EXPECT_EQ(problems, (QStringList{"Line 1: \"Site\" is not a number.",
                                     "Line 3: \"1.2.3\" is not a number.",
                                     "Line 3: \"x\" is not a number."}));
    // The record keeps what it had: a skipped token would have moved every later year.
    EXPECT_EQ(record.DData()->Data.values(), (std::vector<double>{99}));

    problems.clear();
    // Blanks, line ends and separators alone give no values, which is reported as one problem
    // rather than as an empty success.
    EXPECT_FALSE(ReadRawValues(&record, " \n;\n", &problems));
    EXPECT_EQ(problems, QStringList{"The text holds no ring widths."});

    problems.clear();
    QString many;
    for (int i = 0; i < 25; ++i)
        many += "n/a\n";
    EXPECT_FALSE(ReadRawValues(&record, many, &problems));
    // Twenty-five bad lines give twenty named problems plus one summary line. The summary counts
    // the rest: 25 - 20 = 5.
    ASSERT_EQ(problems.size(), 21);
    EXPECT_EQ(problems.last(), "... and 5 more.");
}
