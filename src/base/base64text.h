#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Standard MIME Base64 of a text's bytes. Texts are taken as Windows-1252 ("ANSI"), the
// encoding of notes and stored values in the files that other installations wrote.
QByteArray Base64Encode(const QByteArray &bytes);
// Nullopt for input that is not Base64 (rather than quietly decoding garbage).
std::optional<QByteArray> Base64Decode(const QByteArray &base64);

QString Base64EncodeText(const QString &text);
std::optional<QString> Base64DecodeText(const QString &base64);
