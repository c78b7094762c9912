#pragma once

// Where the columns of a tab-separated text stand as a text box lays it out.

#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace testsupport {

// Where each field after the first starts, line by line, in pixels from the line's start.
inline QList<QList<qreal>> fieldStarts(const QPlainTextEdit *memo)
{
    QList<QList<qreal>> lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(0);
        QList<qreal> starts;
        const QString text = block.text();
        const qreal left = line.cursorToX(0);
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('\t'))
                starts << line.cursorToX(i + 1) - left;
        lines << starts;
    }
    return lines;
}

} // namespace testsupport
