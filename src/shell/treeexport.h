#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QAbstractItemModel;

// The record tree as a document: every node (depth first, children indented in the first
// column by two blanks per level) with the columns given, headed by their captions.
namespace TreeExport {
enum class Format { Html = 1, Rtf = 2, Csv = 3 };

QByteArray render(const QAbstractItemModel &model, const QList<int> &columns, Format format);
// One field of comma-separated text (RFC 4180): quoted when it holds a comma, a quote or a
// line break, with quotes doubled.
QString csvField(const QString &text);
// The format by the chosen file's extension (".html", ".rtf", anything else text).
Format formatOf(const QString &path);
} // namespace TreeExport
