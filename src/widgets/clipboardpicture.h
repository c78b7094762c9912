#pragma once

#include <QByteArray>

class QImage;

// Puts a picture on the system clipboard in the forms other programs take: the image
// itself, PNG (encoded here unless the caller has it already), and SVG (a vector drawing
// where the caller has one).
void SetClipboardPicture(const QImage &image, const QByteArray &svg,
                         const QByteArray &png = QByteArray());
