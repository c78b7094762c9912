/*
 * Pulls the plain text out of RTF. PlainTextSink receives the reader's callbacks and adds text and
 * paragraph ends to a single string, ignoring pictures and formatting. RtfToPlainText runs the
 * reader only when its input looks like RTF; otherwise it hands the input back decoded or
 * unchanged.
 */
#include "storage/rtftext.h"

#include "base/windows1252.h"
#include "storage/rtfreader.h"

namespace rtftext_detail {

// Collects the text of a document: paragraphs and line breaks end lines.
class PlainTextSink : public IRtfSink
{
public:
    QString out;

    // The run's formatting is ignored. Only the characters are kept.
    void text(const QString &text, const TRtfRun &) override
    {
        const qsizetype start = out.size();
        out += text;
        // Only the newly appended part is scanned, so the total work stays linear in the length of
        // the output. Line separators, which the reader produces for breaks inside a paragraph,
        // become '\n'.
        for (qsizetype i = start; i < out.size(); ++i) {
            if (out[i] == QChar(0x2028))
                out[i] = QLatin1Char('\n');
        }
    }
    void picture(const TRtfPicture &, const TRtfRun &) override {}
    // Each paragraph the reader ends adds a newline. finish adds nothing, so no extra newline is
    // added at the end.
    void endParagraph(const TRtfParagraph &) override { out += QLatin1Char('\n'); }
    void finish(const TRtfParagraph &) override {}
};

QString plainTextOf(const QByteArray &rtf)
{
    PlainTextSink sink;
    ReadRtf(rtf, sink);
    return sink.out;
}

} // namespace rtftext_detail

QString RtfToPlainText(const QByteArray &rtf)
{
    // Bytes that are not RTF are decoded as text by windows1252::decodeAuto rather than parsed.
    if (!LooksLikeRtf(rtf))
        return windows1252::decodeAuto(rtf);
    return rtftext_detail::plainTextOf(rtf);
}

QString RtfToPlainText(const QString &rtf)
{
    // Only a string whose trimmed start is "{\rtf" is parsed. Any other string comes back
    // unchanged.
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf")))
        return rtf;
    // The reader takes bytes, so the string is turned back into bytes with the Windows-1252
    // encoder first.
    return rtftext_detail::plainTextOf(windows1252::encode(rtf));
}
