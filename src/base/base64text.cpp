/*
 * Base64 for bytes, and for texts by way of their Windows-1252 bytes. Decoding first drops CR, LF,
 * space and tab, then returns nullopt for malformed input instead of a partial result.
 */
#include "base/base64text.h"

#include "base/windows1252.h"

QByteArray Base64Encode(const QByteArray &bytes)
{
    return bytes.toBase64();
}

std::optional<QByteArray> Base64Decode(const QByteArray &base64)
{
    // MIME Base64 may be broken into lines; white space carries no data.
    QByteArray compact;
    compact.reserve(base64.size());
    for (const char c : base64) {
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact.append(c);
    }
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QString Base64EncodeText(const QString &text)
{
    return QString::fromLatin1(Base64Encode(windows1252::encode(text)));
}

std::optional<QString> Base64DecodeText(const QString &base64)
{
    // Valid Base64 is plain ASCII. toLatin1 turns any character outside Latin-1 into '?', which
    // then fails the strict decode.
    const auto bytes = Base64Decode(base64.toLatin1());
    if (!bytes)
        return std::nullopt;
    return windows1252::decode(*bytes);
}
