/*
 * Writes one series as a Hemmenhofen head line followed by its value lines. The number fields are
 * checked first: a count or year too wide for its column refuses the whole series, and nothing is
 * appended. Text fields are then cut to their columns. Each field is placed at its fixed column
 * through placeAt, padded with blanks from the left or right. The values of the active data
 * version are written by WriteRingValues with the same thousandths and layout flags.
 */
#include "exchange/hemmenhofenwriter.h"

#include "exchange/fieldtext.h"
#include "exchange/heidelbergwriter.h"
#include "exchange/hemmenhofencolumns.h"
#include "model/record.h"
#include "model/recordtools.h"

namespace {

namespace hh = hemmenhofen;
using fieldtext::singleLine;

// The text placed at its column, the line padded with blanks up to it.
void placeAt(QString &line, int column, const QString &text)
{
    // Pads only when the line is shorter than the column. For example, "." placed at column 5 with
    // "ab" becomes "." plus four blanks plus "ab". When the line already reaches or passes the
    // column, the text follows directly with no blank.
    if (line.size() < column)
        line += QString(column - line.size(), QLatin1Char(' '));
    line += text;
}

// Right-aligns by padding with leading blanks, so "42" in width 5 becomes "   42". A text as wide
// as the width or wider comes back whole and uncut.
QString rightIn(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// Counts the characters of the decimal form, minus sign included. So fits(-1234, 4) is false,
// because "-1234" has five characters.
bool fits(long long value, int width)
{
    return QString::number(value).size() <= width;
}

} // namespace

int WriteHemmenhofenRecord(const TRecord *record, QStringList &lines, bool chronoLayout,
                           bool thousandths, QStringList *notes)
{
    // A null record appends nothing and still reports success.
    if (!record)
        return 0;
    const TDendroData *d = record->DData();
    const int count = d->length();
    const long long first = d->Offset;
    const long long last = first + count - 1;
    auto refuse = [&](const QString &why) {
        if (notes)
            notes->append(QStringLiteral("Not written: ") + record->Keycode + QStringLiteral(" (") +
                          why + QLatin1Char(')'));
        return hemmenhofenwrite::DoesNotFit;
    };
    if (!fits(count, hh::RingCountWidth))
        return refuse(QStringLiteral("more rings than the ring count field holds"));
    // The first year must fit one character fewer than its field. Right-aligned in the full width,
    // it therefore keeps at least one leading blank.
    if (!fits(first, hh::FirstYearWidth - 1) || !fits(last, hh::LastYearWidth))
        return refuse(QStringLiteral("a year does not fit the Hemmenhofen year field"));
    if (!fits(d->SapWood, hh::SapwoodWidth))
        return refuse(QStringLiteral("the sapwood ring count does not fit its field"));

    // Trims the single-line text and cuts it to the width. A note is added only when characters
    // are actually lost.
    auto cut = [&](const QString &text, int width, const QString &what) {
        const QString single = singleLine(text).trimmed();
        if (single.size() > width && notes)
            notes->append(record->Keycode + QStringLiteral(": ") + what +
                          QStringLiteral(" cut to %1 characters").arg(width));
        return single.left(width);
    };
    // Without a tree number of its own the series keeps its key code there, so that it
    // can be told from the others of the same location.
    // (Read back, the key code is the location and the tree number.)
    QString treeNo = GetHeaderValue(record->Header, QStringLiteral("TreeNo"));
    // Example: with location "Bodman" and key code "Bodman 12", the tree number becomes "12". A
    // key code equal to the location leaves an empty tree number. "Bodmann3" does not start with
    // the location plus a blank, so it is kept whole. The location is cut to its column first,
    // matching what the head line will hold.
    if (treeNo.trimmed().isEmpty()) {
        treeNo = record->Keycode.trimmed();
        const QString location = singleLine(record->Location).left(hh::LocationWidth).trimmed();
        if (!location.isEmpty() &&
            (treeNo == location || treeNo.startsWith(location + QLatin1Char(' '))))
            treeNo = treeNo.mid(location.size()).trimmed();
    }
    const QString keyNo = cut(GetHeaderValue(record->Header, QStringLiteral("KeyNo")),
                              hh::KeyNoMaxWidth, QStringLiteral("KeyNo"));
    const QString sequence =
        singleLine(GetHeaderValue(record->Header, QStringLiteral("Sequence"))).trimmed();
    const QString waldkante = singleLine(record->Waldkante).left(hh::WaldkanteWidth);
    // The chronology mark and layout apply only when the caller asks for them and the record is a
    // chronology.
    const bool chrono = chronoLayout && record->IsChrono;

    QString head(1, QLatin1Char(hh::HeadMark));
    placeAt(head, hh::KeyNoAt, rightIn(keyNo, hh::KeyNoWidth));
    placeAt(head, hh::ChronoMarkAt, chrono ? QStringLiteral("+") : QStringLiteral(" "));
    placeAt(head, hh::LocationAt,
            singleLine(record->Location).left(hh::LocationWidth).leftJustified(hh::LocationWidth));
    placeAt(head, hh::TreeNoAt,
            cut(treeNo, hh::TreeNoWidth, QStringLiteral("TreeNo")).leftJustified(hh::TreeNoWidth));
    placeAt(
        head, hh::SpeciesAt,
        rightIn(singleLine(record->Species).trimmed().left(hh::SpeciesMaxWidth), hh::SpeciesWidth));
    placeAt(head, hh::PithAt, d->Pith ? QStringLiteral("M") : QStringLiteral("-"));
    placeAt(head, hh::SapwoodAt, rightIn(QString::number(d->SapWood), hh::SapwoodWidth));
    // An empty Waldkante is written as "---", and an empty sequence below as "----", so neither
    // column is left blank.
    placeAt(head, hh::WaldkanteAt,
            waldkante.trimmed().isEmpty() ? QStringLiteral("---")
                                          : waldkante.leftJustified(hh::WaldkanteWidth));
    placeAt(head, hh::RingCountAt, rightIn(QString::number(count), hh::RingCountWidth));
    placeAt(head, hh::FirstYearAt, rightIn(QString::number(first), hh::FirstYearWidth));
    placeAt(head, hh::LastYearAt, rightIn(QString::number(last), hh::LastYearWidth));
    placeAt(head, hh::FirstValidRingAt,
            rightIn(QString::number(d->FirstValidRing()), hh::ValidRingWidth));
    placeAt(head, hh::LastValidRingAt,
            rightIn(QString::number(d->LastValidRing()), hh::ValidRingWidth));
    placeAt(head, hh::SequenceAt,
            sequence.isEmpty() ? QStringLiteral("----")
                               : sequence.left(hh::SequenceWidth).leftJustified(hh::SequenceWidth));
    // Without thousandths, no unit mark is written and the head line ends after the sequence.
    if (thousandths)
        placeAt(head, hh::UnitAt, QLatin1String(hh::ThousandthsMark));
    lines.append(head);
    // Each value takes ValueWidth characters. The head's ring count and years were taken from
    // DData() above.
    WriteRingValues(record, record->ActiveData, lines, thousandths, hh::ValueWidth, false,
                    chronoLayout);
    return 0;
}
