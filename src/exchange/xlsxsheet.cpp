/*
 * Reads one worksheet part into a TWorkbookSheet, cell by cell. ReadXlsxSheetXml can first try
 * XlsxQuickScanner, which walks the raw bytes and gives up on any markup it does not expect; the
 * sheet is then reset and readXlsxSheetFully reads the same bytes with QXmlStreamReader. Both
 * readers turn each <row> and <c> into startRow and startCell calls, and each value into store, on
 * one XlsxCellStore. That store tracks the current position for rows and cells that omit their
 * reference, decodes the cell type and spends a value budget passed in through the context. The
 * budget and sheet.finish() are committed only after a reader succeeds.
 */
#include "exchange/xlsxsheet.h"

#include "exchange/workbook.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The message given when the cell store's value budget runs out.
QString xlsxTooManyValues()
{
    return QStringLiteral("The workbook holds more texts and values than can be read; it is "
                          "refused.");
}

// "AB12" to column 28 and row 12; false for anything else or beyond the sheet's bounds.
template <typename Char>
bool parseXlsxCellReference(const Char *ref, qsizetype size, int *column, int *row)
{
    // Letters come first, at most four, case ignored, in bijective base 26: "AB" is 1*26+2 = 28. A
    // fifth letter stops this loop and then fails the digit loop below.
    int c = 0;
    qsizetype i = 0;
    for (; i < size && i < 4; ++i) {
        const char16_t ch = char16_t(ref[i]);
        if (ch >= u'A' && ch <= u'Z')
            c = c * 26 + (ch - u'A' + 1);
        else if (ch >= u'a' && ch <= u'z')
            c = c * 26 + (ch - u'a' + 1);
        else
            break;
    }
    // No letter at all, or a column past XlsxMaxColumns, is refused.
    if (i == 0 || c > XlsxMaxColumns)
        return false;
    int r = 0;
    // digits holds the index where the letters ended, so i - digits counts the digits read so far.
    const qsizetype digits = i;
    for (; i < size; ++i) {
        const char16_t ch = char16_t(ref[i]);
        // Anything but a digit after the letters fails; the cap of eight digits keeps r within int
        // before the range check.
        if (ch < u'0' || ch > u'9' || i - digits >= 8)
            return false;
        r = r * 10 + (ch - u'0');
    }
    // i == digits means no digits followed, so "AB" alone or a row of 0 is refused; the outputs
    // are written only on success.
    if (i == digits || r < 1 || r > XlsxMaxRows)
        return false;
    *column = c;
    *row = r;
    return true;
}

// A date cell written as ISO 8601 text (rare; most workbooks store the number itself).
std::optional<double> xlsxIsoDate(const QString &text, bool date1904)
{
    // The first ten characters must form a YYYY-MM-DD date; an invalid one yields nothing, so the
    // store keeps the text instead.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    double number = SpreadsheetDateNumber(date.year(), date.month(), date.day(), date1904);
    // After the separator at index 10, eight characters are read as HH:MM:SS and added as a
    // fraction of a day: 12:00:00 gives 43200000 / 86400000 = 0.5. A time that does not parse is
    // dropped and the date alone returned.
    if (text.size() > 10) {
        const QTime time = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (time.isValid())
            number += time.msecsSinceStartOfDay() / 86400000.0;
    }
    return number;
}

bool xlsxSpace(char c)
{
    // The four XML blank characters.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view xlsxTrimmed(std::string_view text)
{
    // Blanks are trimmed from both ends; an all-blank text becomes empty.
    while (!text.empty() && xlsxSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && xlsxSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<double> xlsxNumber(std::string_view text)
{
    // from_chars reads no leading blanks, so they are trimmed first.
    text = xlsxTrimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12abc" is refused; out-of-range values, and the
    // infinities and NaN that from_chars can parse from "inf" or "nan", are refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Where the values of cells go, whichever reader found them; keeps the position of the
// last cell for the cells and rows that do not name theirs.
class XlsxCellStore
{
public:
    // The context and sheet are held by reference and must outlive the store; budget is the number
    // of values it may still store, read back with budget() after a reader succeeds.
    XlsxCellStore(const TXlsxSheetContext &context, TWorkbookSheet &sheet, qint64 budget)
        : m_context(context), m_sheet(sheet), m_budget(budget)
    {
    }

    qint64 budget() const { return m_budget; }

    bool startRow(std::optional<int> row, const QString &text, qint64 line, QString *message)
    {
        // A row without r follows the last one; the full reader passes -1 for an r that is not a
        // number, which this range check refuses.
        const int r = row ? *row : m_row + 1;
        if (r < 1 || r > XlsxMaxRows) {
            *message = QStringLiteral("The worksheet part %1 names the row \"%2\", which no "
                                      "worksheet has (line %3).")
                           .arg(m_context.partName, text)
                           .arg(line);
            return false;
        }
        m_row = r;
        // Column 0 makes the first unreferenced cell of this row land in column 1.
        m_column = 0;
        return true;
    }

    template <typename Char>
    bool startCell(const Char *ref, qsizetype size, qint64 line, QString *message)
    {
        // Defaults for a cell without r: the next column of the current row, and row 1 for cells
        // before any <row>. parseXlsxCellReference overwrites both only when it succeeds.
        int column = m_column + 1;
        int row = std::max(m_row, 1);
        if (size > 0 && !parseXlsxCellReference(ref, size, &column, &row)) {
            // Char is char for the quick scanner's UTF-8 bytes and char16_t for the full reader's
            // UTF-16 view, so the name is converted to match.
            const QString name = sizeof(Char) == 1
                                     ? QString::fromUtf8(reinterpret_cast<const char *>(ref), size)
                                     : QString(reinterpret_cast<const QChar *>(ref), size);
            *message = QStringLiteral("The worksheet part %1 names the cell \"%2\", which no "
                                      "worksheet has (line %3).")
                           .arg(m_context.partName, name)
                           .arg(line);
            return false;
        }
        // Only the default position can pass the bound here, when unreferenced cells run on beyond
        // the last column; an explicit reference is checked inside the parser.
        if (column > XlsxMaxColumns) {
            *message = QStringLiteral("The worksheet part %1 has more than %2 columns.")
                           .arg(m_context.partName)
                           .arg(XlsxMaxColumns);
            return false;
        }
        // An explicit reference can also move the row, and later unreferenced cells continue from
        // it.
        m_column = column;
        m_row = row;
        return true;
    }

    // The value of the current cell: the text of its <v> (or its inline string) and its
    // type attribute, both UTF-8.
    bool store(std::string_view type, std::string_view value, bool inlineText, QString *message)
    {
        // The budget is spent before the type is looked at, so a value later refused or left empty
        // still counts; the first value past the budget fails.
        if (--m_budget < 0) {
            *message = xlsxTooManyValues();
            return false;
        }
        const int row = m_row;
        const int column = m_column;
        // Inline and formula strings are stored verbatim, untrimmed; an empty one leaves the cell
        // unset.
        if (inlineText || type == "inlineStr" || type == "str") {
            if (!value.empty())
                m_sheet.setText(row, column, QString::fromUtf8(value.data(), qsizetype(value.size())));
        } else if (type == "s") {
            // A shared-string cell holds an index into context.sharedStrings: " 3 " names the
            // fourth entry after trimming. Text that is not a whole number, is negative, or lies
            // past the list's end is an error.
            const std::string_view digits = xlsxTrimmed(value);
            qint64 index = -1;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            const std::vector<QString> &shared = *m_context.sharedStrings;
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
                index < 0 || index >= qint64(shared.size())) {
                *message = QStringLiteral("The cell %1 of the worksheet part %2 refers to a "
                                          "shared text the workbook does not hold.")
                               .arg(CellName(column, row), m_context.partName);
                return false;
            }
            // An empty shared string leaves the cell unset, like an empty inline one.
            if (!shared[size_t(index)].isEmpty())
                m_sheet.setText(row, column, shared[size_t(index)]);
        } else if (type == "b") {
            // Only "1", after trimming, is TRUE; any other content, "true" included, becomes
            // FALSE.
            m_sheet.setText(row, column,
                            xlsxTrimmed(value) == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (type == "d") {
            // A date type is converted to a serial number in the workbook's date system; if it is
            // no ISO date, non-empty text is kept as written.
            const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            if (const auto number = xlsxIsoDate(text.trimmed(), m_context.date1904))
                m_sheet.setNumber(row, column, *number);
            else if (!text.isEmpty())
                m_sheet.setText(row, column, text);
        } else if (type == "e") {
            // Error cells keep their text as written, and are set even when it is empty.
            m_sheet.setText(row, column, QString::fromUtf8(value.data(), qsizetype(value.size())));
        } else if (const auto number = xlsxNumber(value)) {
            m_sheet.setNumber(row, column, *number);
        } else if (!xlsxTrimmed(value).empty()) {
            m_sheet.setText(row, column, QString::fromUtf8(value.data(), qsizetype(value.size())));
        }
        // True also when nothing was stored.
        return true;
    }

private:
    const TXlsxSheetContext &m_context;
    TWorkbookSheet &m_sheet;
    qint64 m_budget;
    // m_row and m_column are the last position used; 0 means none yet.
    int m_row = 0;
    int m_column = 0;
};

// The full reader: every form XML allows, faults reported.
bool readXlsxSheetFully(const QByteArray &bytes, XlsxCellStore &store,
                        const QString &partName, QString *message)
{
    QXmlStreamReader xml(bytes);
    bool inSheetData = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // A DTD anywhere in the part ends the read with an error.
        if (XlsxRefuseDtd(token, partName, message))
            return false;
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData")
            inSheetData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        // Start elements outside sheetData are passed over one token at a time, so the reader
        // walks into them; inside, elements other than row and c are skipped whole.
        if (!inSheetData) {
            inSheetData = name == u"sheetData";
            continue;
        }
        if (name == u"row") {
            const QXmlStreamAttributes attributes = xml.attributes();
            // An empty r gives no row, so the row follows the last one; a non-numeric r becomes
            // -1, which startRow refuses with the original text in its message.
            const QStringView r = attributes.value(QLatin1String("r"));
            bool ok = true;
            const int row = r.isEmpty() ? 0 : r.toInt(&ok);
            if (!store.startRow(r.isEmpty() ? std::nullopt : std::optional<int>(ok ? row : -1),
                                r.toString(), xml.lineNumber(), message))
                return false;
            // The row element is not skipped: its <c> children come next in this same loop.
            continue;
        }
        if (name != u"c") {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView ref = attributes.value(QLatin1String("r"));
        // An absent r has size 0 and takes the default position.
        if (!store.startCell(ref.utf16(), ref.size(), xml.lineNumber(), message))
            return false;
        const QByteArray type = attributes.value(QLatin1String("t")).toUtf8();
        QString value;
        bool hasValue = false;
        bool inlineText = false;
        // Each child is consumed to its own end tag, so the first EndElement seen here is </c>; a
        // self-closing <c/> yields that at once.
        while (!xml.atEnd()) {
            const auto child = xml.readNext();
            if (child == QXmlStreamReader::EndElement)
                break;
            if (child != QXmlStreamReader::StartElement)
                continue;
            // With several <v>, the last one wins.
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                hasValue = true;
            } else if (xml.name() == u"is") {
                // ReadXlsxStringItem consumes everything up to </is>, gathering the <t> text
                // inside runs too.
                value = ReadXlsxStringItem(xml);
                hasValue = inlineText = true;
            } else {
                // Formulas: their last value is in <v>.
                xml.skipCurrentElement();
            }
        }
        // A cell with neither <v> nor <is> moves the position but stores nothing and costs no
        // budget. The temporary UTF-8 string lives until store returns.
        if (hasValue &&
            !store.store(std::string_view(type.constData(), size_t(type.size())),
                         value.toStdString(), inlineText, message))
            return false;
    }
    // A premature end or malformed XML anywhere in the part, even after sheetData, fails here.
    return !XlsxXmlFailed(xml, partName, message);
}

// The quick reader: the plain markup spreadsheet programs write, read straight from the
// bytes. It gives up (false) on anything else, and the full reader takes over.
class XlsxQuickScanner
{
public:
    // The tag and text views point into bytes, which must outlive the scanner.
    XlsxQuickScanner(const QByteArray &bytes, XlsxCellStore &store)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()), m_store(store)
    {
    }

    bool run()
    {
        // findSheetData leaves m_p on the '<' of the sheetData start tag, which readTag then
        // reads; a self-closing one is an empty sheet.
        if (!findSheetData())
            return false;
        Tag tag;
        if (!readTag(tag) || tag.closing)
            return false;
        if (tag.selfClosing)
            return true;
        QString ignored;
        for (;;) {
            if (!nextTag(tag))
                return false;
            // </row> is just passed and </c> is consumed by readCell, so any other closing tag
            // gives up. Nothing after </sheetData> is read.
            if (tag.closing) {
                if (tag.name == "sheetData")
                    return true;
                if (tag.name != "row")
                    return false;
                continue;
            }
            if (tag.name == "row") {
                const std::string_view r = tag.attribute("r");
                std::optional<int> row;
                if (!r.empty()) {
                    int value = 0;
                    // from_chars takes no blanks, so an r with spaces sends the part to the full
                    // reader.
                    const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), value);
                    if (error != std::errc() || end != r.data() + r.size())
                        return false;
                    row = value;
                }
                // Failures here carry no message or line; the full reader reruns the part and
                // reports them.
                if (!m_store.startRow(row, QString(), 0, &ignored))
                    return false;
                continue;
            }
            // Any other element inside sheetData, or a cell the scanner cannot read, gives up.
            if (tag.name != "c" || !readCell(tag))
                return false;
        }
    }

private:
    // One tag as views into the bytes: its name without prefix and up to ten attributes.
    struct Tag
    {
        std::string_view name;
        bool closing = false;
        bool selfClosing = false;
        std::array<std::pair<std::string_view, std::string_view>, 10> attributes{};
        int attributeCount = 0;

        // Keys are compared as written, prefix included; with a repeated key the first is
        // returned, and a missing one gives an empty view.
        std::string_view attribute(std::string_view wanted) const
        {
            for (int i = 0; i < attributeCount; ++i) {
                if (attributes[size_t(i)].first == wanted)
                    return attributes[size_t(i)].second;
            }
            return {};
        }
    };

    static std::string_view localName(std::string_view name)
    {
        // Drops any prefix through the last colon: "x:c" gives "c"; the prefix itself is not
        // checked.
        const size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }

    static bool nameChar(char c)
    {
        // A name runs up to a blank, a slash, '>', '=', '<' or a quote.
        return !xlsxSpace(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' &&
               c != '\'';
    }

    void skipSpace()
    {
        while (m_p < m_end && xlsxSpace(*m_p))
            ++m_p;
    }

    // The <sheetData> start tag, with nothing before it that the scanner cannot vouch for
    // (a DTD, comments, sections).
    bool findSheetData()
    {
        // Each occurrence of "sheetData" is tested as a start-tag name: walk back over the name
        // and an optional prefix, and demand a '<' just before. "</sheetData" fails that test, and
        // "sheetDataX" fails the check on the character after.
        const std::string_view all(m_p, size_t(m_end - m_p));
        for (size_t at = all.find("sheetData"); at != std::string_view::npos;
             at = all.find("sheetData", at + 1)) {
            size_t open = at;
            while (open > 0 && nameChar(all[open - 1]) && all[open - 1] != ':')
                --open;
            if (open > 0 && all[open - 1] == ':') {
                --open;
                while (open > 0 && nameChar(all[open - 1]))
                    --open;
            }
            if (open == 0 || all[open - 1] != '<')
                continue;
            const size_t after = at + 9;
            if (after < all.size() && nameChar(all[after]))
                continue;
            const std::string_view prolog = all.substr(0, open);
            // The first occurrence that passes decides: anything before it starting with "<!", or
            // a declaration naming another encoding, gives up rather than searching further.
            if (prolog.find("<!") != std::string_view::npos || !utf8Prolog(prolog))
                return false;
            // open is the start of the name, so open - 1 is its '<'.
            m_p += open - 1;
            return true;
        }
        return false;
    }

    // The bytes are UTF-8 unless the XML declaration names another encoding.
    static bool utf8Prolog(std::string_view prolog)
    {
        // Only a quoted name of exactly UTF-8 or utf-8 passes: for encoding="UTF-8" the five
        // characters after the quote match and the sixth is the same quote; "UTF-16" fails on its
        // fifth character.
        const size_t at = prolog.find("encoding");
        if (at == std::string_view::npos)
            return true;
        const size_t quote = prolog.find_first_of("\"'", at);
        if (quote == std::string_view::npos)
            return false;
        const std::string_view name = prolog.substr(quote + 1, 5);
        return (name == "UTF-8" || name == "utf-8") && quote + 6 < prolog.size() &&
               prolog[quote + 6] == prolog[quote];
    }

    // The next tag after blanks; false at text, comments or the end.
    bool nextTag(Tag &tag)
    {
        skipSpace();
        // Only blanks may sit between tags here; any text, or the end of the bytes, gives up.
        return m_p < m_end && *m_p == '<' && readTag(tag);
    }

    bool readTag(Tag &tag)
    {
        // Called with m_p on a '<'. A '!' or '?' after it opens markup the scanner does not
        // handle.
        tag = Tag();
        ++m_p; // '<'
        if (m_p >= m_end || *m_p == '!' || *m_p == '?')
            return false;
        if (*m_p == '/') {
            tag.closing = true;
            ++m_p;
        }
        const char *name = m_p;
        while (m_p < m_end && nameChar(*m_p))
            ++m_p;
        tag.name = localName(std::string_view(name, size_t(m_p - name)));
        if (tag.name.empty())
            return false;
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            if (*m_p == '/') {
                // A closing tag takes no attributes or slash; in a start tag, '/' must be followed
                // by '>'.
                if (tag.closing || m_p + 1 >= m_end || m_p[1] != '>')
                    return false;
                tag.selfClosing = true;
                m_p += 2;
                return true;
            }
            if (tag.closing)
                return false;
            const char *key = m_p;
            while (m_p < m_end && nameChar(*m_p))
                ++m_p;
            const std::string_view attribute(key, size_t(m_p - key));
            // Blanks are allowed around '=' and the value may use either quote.
            skipSpace();
            if (attribute.empty() || m_p >= m_end || *m_p != '=')
                return false;
            ++m_p;
            skipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const char quote = *m_p++;
            const char *value = m_p;
            while (m_p < m_end && *m_p != quote) {
                // Values the XML reader would normalise or decode are left to it.
                if (*m_p == '<' || *m_p == '&' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')
                    return false;
                ++m_p;
            }
            if (m_p >= m_end)
                return false;
            // An eleventh attribute gives up.
            if (tag.attributeCount == int(tag.attributes.size()))
                return false;
            // The value is a raw view between the quotes; m_p then steps past the closing quote.
            tag.attributes[size_t(tag.attributeCount++)] = {
                attribute, std::string_view(value, size_t(m_p - value))};
            ++m_p;
        }
    }

    // The text up to the next tag, its references decoded into `decoded` when it has any;
    // false for what the XML reader would change otherwise (line ends).
    bool readText(std::string_view *text, std::string *decoded)
    {
        // The text must end at a '<'; running out of bytes gives up. A carriage return, which XML
        // would normalise, or a '>' sends the part to the full reader.
        const char *start = m_p;
        bool references = false;
        while (m_p < m_end && *m_p != '<') {
            if (*m_p == '\r' || *m_p == '>')
                return false;
            references |= *m_p == '&';
            ++m_p;
        }
        if (m_p >= m_end)
            return false;
        *text = std::string_view(start, size_t(m_p - start));
        // Without '&' the text stays a view into the bytes; otherwise it is decoded into *decoded
        // and the view points there, so decoded must outlive text.
        if (!references)
            return true;
        if (!decodeReferences(*text, decoded))
            return false;
        *text = *decoded;
        return true;
    }

    static bool decodeReferences(std::string_view text, std::string *out)
    {
        // The five predefined entities and numeric references are decoded: "a&amp;b" gives "a&b".
        // A '&' with no ';' after it, or any other entity name, gives up.
        out->clear();
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '&') {
                out->push_back(text[i]);
                continue;
            }
            const size_t semicolon = text.find(';', i);
            if (semicolon == std::string_view::npos)
                return false;
            const std::string_view name = text.substr(i + 1, semicolon - i - 1);
            i = semicolon;
            if (name == "lt")
                out->push_back('<');
            else if (name == "gt")
                out->push_back('>');
            else if (name == "amp")
                out->push_back('&');
            else if (name == "quot")
                out->push_back('"');
            else if (name == "apos")
                out->push_back('\'');
            else if (!appendCharacterReference(name, out))
                return false;
        }
        return true;
    }

    static bool appendCharacterReference(std::string_view name, std::string *out)
    {
        // Only "#" with decimal digits, or "#x" with hex digits: "#65" and "#x41" both give 'A';
        // "#X41" fails because uppercase X is not taken as hex.
        if (name.size() < 2 || name[0] != '#')
            return false;
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        quint32 code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // A value too large for 32 bits fails inside from_chars.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return false;
        // Only code points XML permits as characters pass; surrogates, most control codes and
        // U+FFFE or U+FFFF give up.
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                             (code >= 0x20 && code <= 0xD7FF) ||
                             (code >= 0xE000 && code <= 0xFFFD) ||
                             (code >= 0x10000 && code <= 0x10FFFF);
        if (!allowed)
            return false;
        const char32_t character = code;
        // The code point is appended as its UTF-8 bytes.
        const QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
        out->append(utf8.constData(), size_t(utf8.size()));
        return true;
    }

    // The text of an element whose start tag was just read, up to its end tag.
    bool elementText(const Tag &start, std::string_view *text, std::string *decoded)
    {
        // A self-closing element gives empty text.
        if (start.selfClosing) {
            *text = {};
            return true;
        }
        Tag end;
        // Text, then a tag that must be the matching end tag by local name; a nested child element
        // fails here.
        return readText(text, decoded) && readTag(end) && end.closing && end.name == start.name;
    }

    // The reference is UTF-8 bytes from the raw tag; a self-closing <c/> moves the position and
    // stores nothing.
    bool readCell(const Tag &cell)
    {
        QString ignored;
        const std::string_view ref = cell.attribute("r");
        if (!m_store.startCell(ref.data(), qsizetype(ref.size()), 0, &ignored))
            return false;
        if (cell.selfClosing)
            return true;
        std::string_view value;
        std::string decoded;
        std::string inlineText;
        bool hasValue = false;
        bool isInline = false;
        Tag tag;
        for (;;) {
            if (!nextTag(tag))
                return false;
            if (tag.closing) {
                if (tag.name != "c")
                    return false;
                break;
            }
            std::string_view text;
            std::string buffer;
            // text can point into buffer, which dies with this iteration, so it is copied into
            // decoded, which lives for the whole cell; a later <v> replaces it.
            if (tag.name == "v") {
                if (!elementText(tag, &text, &buffer))
                    return false;
                decoded = std::string(text);
                value = decoded;
                hasValue = true;
            } else if (tag.name == "f") {
                if (!elementText(tag, &text, &buffer))
                    return false;
            } else if (tag.name == "is") {
                if (!readInlineString(tag, &inlineText))
                    return false;
                value = inlineText;
                hasValue = isInline = true;
            } else {
                return false;
            }
        }
        // t is passed raw; a missing t is an empty view, which store treats as a number or plain
        // text.
        return !hasValue ||
               m_store.store(cell.attribute("t"), value, isInline, &ignored);
    }

    // <is> with plain <t> children only; runs and phonetic readings go to the XML reader.
    bool readInlineString(const Tag &start, std::string *out)
    {
        // Concatenates the text of <t> children; blanks between them are skipped by nextTag,
        // blanks inside <t> are kept. The first other child gives up, and a closing tag succeeds
        // only if it is </is>.
        out->clear();
        if (start.selfClosing)
            return true;
        Tag tag;
        for (;;) {
            if (!nextTag(tag))
                return false;
            if (tag.closing)
                return tag.name == "is";
            if (tag.name != "t")
                return false;
            std::string_view text;
            std::string buffer;
            if (!elementText(tag, &text, &buffer))
                return false;
            out->append(text);
        }
    }

    const char *m_p;
    const char *m_end;
    XlsxCellStore &m_store;
};

} // namespace

// True, with the message set, when the token is a DTD; callers stop reading on true.
bool XlsxRefuseDtd(QXmlStreamReader::TokenType token, const QString &partName, QString *message)
{
    if (token != QXmlStreamReader::DTD)
        return false;
    *message = QStringLiteral("The workbook part %1 declares a DTD; it is not read.").arg(partName);
    return true;
}

// True, with a message naming the reader's line and error text, once the reader has failed.
bool XlsxXmlFailed(const QXmlStreamReader &xml, const QString &partName, QString *message)
{
    if (!xml.hasError())
        return false;
    *message = QStringLiteral("The workbook part %1 is no well-formed XML (line %2: %3).")
                   .arg(partName)
                   .arg(xml.lineNumber())
                   .arg(xml.errorString());
    return true;
}

// Called just after the start tag of a string item; depth 1 stands for that element. Nested
// elements such as runs raise depth, so every <t> inside them is gathered, while <rPh> parts are
// skipped whole. For <is><r><t>a</t></r><t>b</t></is> depth goes 1, 2, 1, 0 and the result is
// "ab".
QString ReadXlsxStringItem(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t") {
                // readElementText consumes </t>, so that end never lowers depth.
                text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

// context.cellBudget must point at the remaining budget; it is updated only on success, and
// sheet.finish() likewise runs only then.
bool ReadXlsxSheetXml(const QByteArray &xml, const TXlsxSheetContext &context,
                      TWorkbookSheet &sheet, QString *message, bool quick)
{
    // The name is saved because a failed quick pass resets the whole sheet.
    const QString name = sheet.Name;
    if (quick) {
        XlsxCellStore store(context, sheet, *context.cellBudget);
        if (XlsxQuickScanner(xml, store).run()) {
            *context.cellBudget = store.budget();
            sheet.finish();
            return true;
        }
        // The quick pass gave up: its partial cells are dropped and the full pass starts again
        // from the same budget, so no value counts twice, and problems the quick pass met are
        // reported by the full one.
        sheet = TWorkbookSheet();
        sheet.Name = name;
    }
    XlsxCellStore store(context, sheet, *context.cellBudget);
    // On failure the message is set and neither the budget nor finish() is touched.
    if (!readXlsxSheetFully(xml, store, context.partName, message))
        return false;
    *context.cellBudget = store.budget();
    sheet.finish();
    return true;
}
