#pragma once

#include "storage/rtfreader.h"

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextImageFormat;

// Rich-text notes between their stored form and a QTextDocument. Notes are kept in the
// model as texts whose characters stand for the bytes of the stored note (Windows-1252);
// NoteBytes gives those bytes back exactly.

// The property of an image format that holds the picture's file bytes (PNG or JPEG), so
// that a picture is written back as it was read, not re-encoded.
inline constexpr int RtfPictureBytesProperty = QTextFormat::UserProperty + 0x52;

QByteArray NoteBytes(const QString &note);

// Rich text (or plain text) into the document, replacing what it held.
TRtfReadReport RtfToDocument(const QByteArray &rtf, QTextDocument &document,
                             const TRtfLimits &limits = {});
TRtfReadReport NoteToDocument(const QString &note, QTextDocument &document);

// The document as RTF in plain ASCII that word processors open: fonts, colours, paragraphs
// with alignment, indents and lists, character formatting, hyperlinks and pictures.
QByteArray DocumentToRtf(const QTextDocument &document);
// The same as a note; an empty document gives an empty note.
QString DocumentToNote(const QTextDocument &document);

// Adds a picture (PNG or JPEG file bytes) to the document as a resource and returns the
// image format that shows it at the given size in pixels (the image's own size when
// empty). Returns an invalid format when the bytes are no readable picture or the picture
// is larger than the reader allows.
QTextImageFormat AddRtfPicture(QTextDocument &document, const QByteArray &bytes,
                               const QSizeF &size = {});
