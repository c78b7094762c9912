// Numbers as the lists, panels and reports show them: the user's decimal separator and
// never a separator between thousands, whatever the locale groups digits with.
#include "localeguard.h"

#include "base/numberformat.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "storage/recordcolumns.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using testsupport::LocaleGuard;

// One default locale to run under, paired with the decimal separator that formatted text must then
// contain.
struct LocaleCase
{
    QLocale locale;
    QString decimal; // the separator expected
};

// Built once on first call as a function-local static and shared by both tests. The set mixes
// comma and dot decimal locales that group digits in different ways, plus the C locale, so any
// grouping that leaks into the output shows up in at least one of them.
const QList<LocaleCase> &locales()
{
    static const QList<LocaleCase> cases = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral(".")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral(",")},
        {QLocale(QLocale::French, QLocale::France), QStringLiteral(",")},
        {QLocale(QLocale::German, QLocale::Switzerland), QStringLiteral(".")},
        {QLocale(QLocale::Hindi, QLocale::India), QStringLiteral(".")},
        {QLocale::c(), QStringLiteral(".")},
    };
    return cases;
}

} // namespace

TEST(NumberFormat, FixedNotationHasNoThousandsSeparator)
{
    // Held for the whole test, because each pass of the loop below changes the process-wide
    // default locale with QLocale::setDefault.
    const LocaleGuard guard;
    struct Case
    {
        double value;
        int decimals;
        int digits;
        // The expected text uses '.' and '-' only; the loop rewrites both into the locale's own
        // symbols.
        const char *expected; // with "." where the locale's decimal separator goes
    };
    // Traces: -98765.4 to three significant digits is -98800, printed with one decimal as
    // -98800.0; 1999.96 to four digits carries to 2000, printed as 2000.00; 0.6789 to three digits
    // is 0.679, shown with two decimals as 0.68.
    const Case cases[] = {
        {1240.4, 1, 3, "1240.0"}, // rounded to three significant digits first
        {123.45, 1, 3, "123.0"},
        {-98765.4, 1, 3, "-98800.0"},
        {1234567.0, 2, 4, "1235000.00"}, // the reports' four digits, two decimals
        {1999.96, 2, 4, "2000.00"},
        {0.6789, 2, 3, "0.68"},
        {0.0, 1, 3, "0.0"},
    };
    // Inside each pass the expectations are translated into the locale's decimal separator and
    // minus sign, so the comparison fails only if digits are grouped or the wrong separator is
    // used.
    for (const LocaleCase &l : locales()) {
        QLocale::setDefault(l.locale);
        SCOPED_TRACE(l.locale.name().toStdString());
        for (const Case &c : cases) {
            // Replacing '.' is unambiguous here, because the patterns hold no grouping and '.'
            // appears only as the decimal point.
            const QString expected = QString::fromLatin1(c.expected)
                                         .replace('.', l.decimal)
                                         .replace('-', l.locale.negativeSign());
            EXPECT_EQ(formatSignificant(c.value, c.decimals, c.digits).toStdString(),
                      expected.toStdString());
        }
        // formatFixed does no significant-digit rounding: 1234567.891 with two decimals keeps all
        // seven integer digits, still ungrouped.
        EXPECT_EQ(formatFixed(1234567.891, 2).toStdString(),
                  QStringLiteral("1234567.89").replace('.', l.decimal).toStdString());
        // A negative whole number checks that the locale's minus sign comes before ungrouped
        // digits when there is no fraction.
        EXPECT_EQ(formatFixed(-1000, 0).toStdString(),
                  (l.locale.negativeSign() + QStringLiteral("1000")).toStdString());
    }
}

// The record tree's statistics columns are what the user sees of it.
TEST(NumberFormat, RecordTreeStatisticsColumns)
{
    const LocaleGuard guard;
    Globals().reset();
    TProject project;
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("WIDE");
    record->AddYear(1240, 1, 0, 0, QString(), false);
    TTreeNode *node = project.Tree().AddItem(project.Tree().root(), std::move(record));
    TRecord *r = GetNodeObjectAs<TRecord>(node);
    // The statistics are set directly rather than computed. The values are chosen so that rounding
    // to three significant digits shows: 1001 is shown as 1000.0 and 1240.4 as 1240.0, while 24400
    // and 1050 already have three.
    r->DData()->MinVal = 1001.0f;
    r->DData()->MaxVal = 24400.0f;
    r->DData()->MeanValue = 1240.4f;
    r->DData()->StdDev = 1050.0f;
    // Column text is produced through this context, which must point at the project and tree that
    // hold the node.
    TRecordColumnContext ctx;
    ctx.project = &project;
    ctx.tree = &project.Tree();
    for (const LocaleCase &l : locales()) {
        QLocale::setDefault(l.locale);
        SCOPED_TRACE(l.locale.name().toStdString());
        // Reads the displayed text of one column for the node. It is called after each locale
        // change, so every expectation reflects the current default.
        const auto text = [&](int column) {
            return RecordTreeGetText(ctx, node, column).toStdString();
        };
        // Every statistics column is expected with exactly one decimal: the whole part, the
        // locale's separator, then a zero.
        const auto expected = [&](const char *whole) {
            return (QLatin1String(whole) + l.decimal + QLatin1Char('0')).toStdString();
        };
        EXPECT_EQ(text(RecordColumn::MinVal), expected("1000"));
        EXPECT_EQ(text(RecordColumn::MaxVal), expected("24400"));
        EXPECT_EQ(text(RecordColumn::Mean), expected("1240"));
        EXPECT_EQ(text(RecordColumn::StdDev), expected("1050"));
    }
}
