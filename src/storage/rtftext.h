#pragma once

#include <QByteArray>
#include <QString>

// The plain text of a rich-text (RTF) document: paragraphs become line breaks, \tab a
// tab, escaped and Unicode characters their characters; font tables, pictures and other
// destinations are left out. Text that is not RTF comes back as it is. Never throws:
// broken RTF (unbalanced braces, truncated escapes) gives the text read so far.
QString RtfToPlainText(const QByteArray &rtf);
QString RtfToPlainText(const QString &rtf);
