/*
 * Renders an item model's tree as CSV, HTML or RTF bytes. render first flattens every row
 * depth-first into TExportRow entries, each holding the row's depth and the display text of the
 * chosen columns. It then writes a header from the horizontal header captions and one line per
 * row, indenting the first cell by depth. formatOf picks the format from a file suffix, and
 * csvField quotes one CSV field.
 */
#include "shell/treeexport.h"

#include <QAbstractItemModel>
#include <QFileInfo>

namespace {

// One exported row: its nesting level (0 for top-level rows) and one display string per requested
// column, in the order of the column list.
struct TExportRow
{
    int depth = 0;
    QStringList cells;
};

// Pre-order walk: a row is appended before its children. Children are only looked for under column
// 0 of each row.
void collectExportRows(const QAbstractItemModel &model, const QModelIndex &parent,
                       const QList<int> &columns, int depth, QList<TExportRow> &rows)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        TExportRow row;
        row.depth = depth;
        for (int c : columns)
            row.cells.append(model.index(r, c, parent).data(Qt::DisplayRole).toString());
        rows.append(row);
        const QModelIndex child = model.index(r, 0, parent);
        if (model.hasChildren(child))
            collectExportRows(model, child, columns, depth + 1, rows);
    }
}

QString rtfEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (u >= 128)
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        else if (u >= 32)
            out += c;
    }
    return out;
}

} // namespace

namespace TreeExport {

// Plain text passes through unchanged. For example, a"b becomes "a""b", and x,y becomes "x,y".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Format formatOf(const QString &path)
{
    // The suffix is the text after the last dot, compared in lower case. "Tree.HTM" gives Html; a
    // name without a suffix gives Csv.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return Format::Html;
    if (suffix == QLatin1String("rtf"))
        return Format::Rtf;
    return Format::Csv;
}

QByteArray render(const QAbstractItemModel &model, const QList<int> &columns, Format format)
{
    QStringList header;
    for (int c : columns)
        header.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QList<TExportRow> rows;
    // The default index stands for the root, so the walk starts at the top-level rows.
    collectExportRows(model, {}, columns, 0, rows);
    // Indents with two spaces per level: "x" at depth 2 becomes "    x". value() yields an empty
    // string for a missing cell.
    const auto firstCell = [](const TExportRow &row, int i) {
        return i == 0 ? QString(row.depth * 2, QLatin1Char(' ')) + row.cells.value(0)
                      : row.cells.value(i);
    };
    QString out;
    switch (format) {
    case Format::Csv: {
        QStringList line;
        for (const QString &h : header)
            line.append(csvField(h));
        // Lines end in CRLF, and the text is encoded as UTF-8.
        out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        for (const TExportRow &row : rows) {
            line.clear();
            for (int i = 0; i < row.cells.size(); ++i)
                line.append(csvField(firstCell(row, i)));
            out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        return out.toUtf8();
    }
    case Format::Html: {
        out += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
                              "Project structure</title></head><body>\n<table border=\"1\">\n"
                              "<tr>");
        for (const QString &h : header)
            out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n");
        for (const TExportRow &row : rows) {
            out += QStringLiteral("<tr>");
            for (int i = 0; i < row.cells.size(); ++i) {
                QString cell = row.cells.value(i).toHtmlEscaped();
                if (i == 0)
                    cell = QStringLiteral("&nbsp;").repeated(row.depth * 2) + cell;
                out += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n</body></html>\n");
        return out.toUtf8();
    }
    case Format::Rtf: {
        out += QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs18\n");
        const auto rowText = [&columns](const QStringList &cells) {
            QString r = QStringLiteral("\\trowd");
            // The cell boundaries are in twips, 1800 apart: three columns end at 1800, 3600 and
            // 5400.
            for (int i = 0; i < columns.size(); ++i)
                r += QStringLiteral("\\cellx%1").arg((i + 1) * 1800);
            r += QLatin1Char(' ');
            for (const QString &c : cells)
                r += QStringLiteral("\\pard\\intbl ") + rtfEscaped(c) + QStringLiteral("\\cell ");
            return r + QStringLiteral("\\row\n");
        };
        out += rowText(header);
        for (const TExportRow &row : rows) {
            QStringList cells = row.cells;
            if (!cells.isEmpty())
                cells[0] = firstCell(row, 0);
            out += rowText(cells);
        }
        out += QStringLiteral("}\n");
        // Latin-1 loses nothing here, because rtfEscaped leaves only ASCII and the fixed markup is
        // ASCII.
        return out.toLatin1();
    }
    }
    // Only reached for a value outside the enumeration.
    return {};
}

} // namespace TreeExport
