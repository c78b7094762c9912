#include "storage/rtfdocument.h"

#include "base/windows1252.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <atomic>

namespace rtfdocument_detail {

// Pictures beyond this many pixels would take hundreds of megabytes once decoded.
constexpr qint64 MaxPicturePixels = qint64(50) * 1000 * 1000;
constexpr double TwipsPerPixel = 15.0; // 1440 twips an inch, 96 pixels an inch

QTextListFormat::Style listStyleOf(TRtfListStyle style)
{
    switch (style) {
    case TRtfListStyle::Circle:
        return QTextListFormat::ListCircle;
    case TRtfListStyle::Square:
        return QTextListFormat::ListSquare;
    case TRtfListStyle::Decimal:
        return QTextListFormat::ListDecimal;
    case TRtfListStyle::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case TRtfListStyle::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case TRtfListStyle::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case TRtfListStyle::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

bool isNumbered(TRtfListStyle style)
{
    return style >= TRtfListStyle::Decimal;
}

// Builds the document through one cursor. Text of one format is handed to the document
// in one insertion, across paragraph ends while the paragraphs keep the block format of
// the one before: the document makes the blocks of such a run itself, at a fraction of
// the cost of one insertion per piece.
class DocumentSink : public IRtfSink
{
public:
    explicit DocumentSink(QTextDocument &document) : m_document(document), m_cursor(&document) {}

    int picturesDropped = 0;

    void text(const QString &text, const TRtfRun &run) override
    {
        const QTextCharFormat &f = format(run);
        if (!m_pending.isEmpty() && (run.key < 0 || run.key != m_pendingKey))
            flush();
        if (m_pending.isEmpty()) {
            m_pendingFormat = f;
            m_pendingKey = run.key;
        }
        m_pending += text;
        m_lastFormat = f;
        m_lastKey = run.key;
    }

    void picture(const TRtfPicture &picture, const TRtfRun &run) override
    {
        QSizeF size;
        if (picture.widthTwips > 0 && picture.heightTwips > 0)
            size = QSizeF(picture.widthTwips / TwipsPerPixel, picture.heightTwips / TwipsPerPixel);
        QTextImageFormat image = AddRtfPicture(m_document, picture.data, size);
        if (!image.isValid()) {
            ++picturesDropped;
            return;
        }
        if (picture.scaleX != 100 || picture.scaleY != 100) {
            image.setWidth(std::clamp(image.width() * picture.scaleX / 100.0, 1.0, 20000.0));
            image.setHeight(std::clamp(image.height() * picture.scaleY / 100.0, 1.0, 20000.0));
        }
        if (!run.href.isEmpty()) {
            image.setAnchor(true);
            image.setAnchorHref(run.href);
        }
        flush();
        m_cursor.insertImage(image);
    }

    void endParagraph(const TRtfParagraph &paragraph) override
    {
        if (paragraph.list != TRtfListStyle::None) {
            flush();
            apply(paragraph);
            // A block made by the document would join the list: this one starts outside.
            m_cursor.insertBlock(m_blockFormat, m_lastFormat);
            m_newBlockFormat = m_blockFormat;
            return;
        }
        m_previous = nullptr;
        m_blockFormat = blockFormatOf(paragraph);
        if (m_blockFormat != m_newBlockFormat) {
            flush();
            m_cursor.setBlockFormat(m_blockFormat);
            m_newBlockFormat = m_blockFormat;
        }
        // The next paragraph most likely has the same properties: it starts with them,
        // and with the format of the text before it.
        if (m_pending.isEmpty()) {
            m_pendingFormat = m_lastFormat;
            m_pendingKey = m_lastKey;
        }
        m_pending += QChar(QChar::ParagraphSeparator);
    }

    void finish(const TRtfParagraph &paragraph) override
    {
        flush();
        apply(paragraph);
    }

private:
    const QTextCharFormat &format(const TRtfRun &run)
    {
        // The same formatting comes as the same format object, whose hash the document
        // has computed already.
        if (run.key >= 0) {
            if (const auto it = m_formats.constFind(run.key); it != m_formats.constEnd())
                return *it;
        }
        QTextCharFormat f;
        if (!run.fontFamily.isEmpty())
            f.setFontFamilies(QStringList{run.fontFamily});
        f.setFontPointSize(run.pointSize);
        if (run.bold)
            f.setFontWeight(QFont::Bold);
        if (run.italic)
            f.setFontItalic(true);
        if (run.underline)
            f.setFontUnderline(true);
        if (run.strike)
            f.setFontStrikeOut(true);
        if (run.color.isValid())
            f.setForeground(run.color);
        if (run.background.isValid())
            f.setBackground(run.background);
        if (run.vertical != 0)
            f.setVerticalAlignment(run.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                    : QTextCharFormat::AlignSubScript);
        if (!run.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(run.href);
        }
        if (m_formats.size() > 1024)
            m_formats.clear();
        if (run.key >= 0)
            return *m_formats.insert(run.key, f);
        m_single = f;
        return m_single;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.truncate(0);
    }

    static QTextBlockFormat blockFormatOf(const TRtfParagraph &p)
    {
        QTextBlockFormat block;
        switch (p.align) {
        case TRtfParagraph::Align::Center:
            block.setAlignment(Qt::AlignHCenter);
            break;
        case TRtfParagraph::Align::Right:
            block.setAlignment(Qt::AlignRight);
            break;
        case TRtfParagraph::Align::Justify:
            block.setAlignment(Qt::AlignJustify);
            break;
        default:
            break; // left, as a block is by default
        }
        // A list indents its items itself.
        if (p.list == TRtfListStyle::None) {
            if (p.leftIndent != 0)
                block.setLeftMargin(p.leftIndent / TwipsPerPixel);
            if (p.firstIndent != 0)
                block.setTextIndent(p.firstIndent / TwipsPerPixel);
        }
        if (p.rightIndent != 0)
            block.setRightMargin(p.rightIndent / TwipsPerPixel);
        if (p.spaceBefore != 0)
            block.setTopMargin(p.spaceBefore / TwipsPerPixel);
        if (p.spaceAfter != 0)
            block.setBottomMargin(p.spaceAfter / TwipsPerPixel);
        return block;
    }

    // The properties of the paragraph the cursor is in, its list included.
    void apply(const TRtfParagraph &p)
    {
        const QTextBlockFormat block = blockFormatOf(p);
        if (block != m_newBlockFormat)
            m_cursor.setBlockFormat(block);
        m_blockFormat = block;
        if (p.list == TRtfListStyle::None) {
            m_previous = nullptr;
            return;
        }
        QTextList *list = nullptr;
        if (p.listKey > 0) {
            list = m_keyed.value(p.listKey);
        } else if (m_previous && m_previousKey == 0 && m_previousParagraph.list == p.list &&
                   m_previousParagraph.listLevel == p.listLevel &&
                   m_previousParagraph.listPrefix == p.listPrefix &&
                   m_previousParagraph.listSuffix == p.listSuffix) {
            list = m_previous;
        }
        if (list) {
            list->add(m_cursor.block());
        } else {
            QTextListFormat format;
            format.setStyle(listStyleOf(p.list));
            format.setIndent(std::clamp(p.listLevel, 1, 9));
            if (isNumbered(p.list)) {
                format.setNumberPrefix(p.listPrefix);
                format.setNumberSuffix(p.listSuffix);
            }
            list = m_cursor.createList(format);
            if (p.listKey > 0)
                m_keyed.insert(p.listKey, list);
        }
        m_previous = list;
        m_previousKey = p.listKey;
        m_previousParagraph = p;
    }

    QTextDocument &m_document;
    QTextCursor m_cursor;
    QHash<int, QTextCharFormat> m_formats;
    QTextCharFormat m_lastFormat; // of the text handed over last
    int m_lastKey = -1;
    // Text not yet inserted, all of one format; paragraph separators end its blocks.
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    int m_pendingKey = -1;
    QTextBlockFormat m_blockFormat;    // of the paragraph ended last, its list left out
    QTextBlockFormat m_newBlockFormat; // of the current block as it was made
    QTextCharFormat m_single;
    QHash<int, QTextList *> m_keyed;
    QTextList *m_previous = nullptr;
    int m_previousKey = 0;
    TRtfParagraph m_previousParagraph;
};

} // namespace rtfdocument_detail

QByteArray NoteBytes(const QString &note)
{
    return windows1252::encode(note);
}

QTextImageFormat AddRtfPicture(QTextDocument &document, const QByteArray &bytes, const QSizeF &size)
{
    using namespace rtfdocument_detail;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray kind = reader.format();
    const QSize pixels = reader.size();
    if ((kind != "png" && kind != "jpeg") || !pixels.isValid() || pixels.isEmpty() ||
        qint64(pixels.width()) * pixels.height() > MaxPicturePixels)
        return QTextImageFormat();
    // Names are never reused, so a picture can never stand for another one.
    static std::atomic<quint64> counter{0};
    const QString name = QStringLiteral("rtfpicture:%1").arg(++counter);
    document.addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    QTextImageFormat image;
    image.setName(name);
    const QSizeF shown = size.isEmpty() ? QSizeF(pixels) : size;
    // A picture is never shown larger than a very large screen.
    image.setWidth(std::clamp(shown.width(), 1.0, 20000.0));
    image.setHeight(std::clamp(shown.height(), 1.0, 20000.0));
    image.setProperty(RtfPictureBytesProperty, bytes);
    return image;
}

TRtfReadReport RtfToDocument(const QByteArray &rtf, QTextDocument &document,
                             const TRtfLimits &limits)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    rtfdocument_detail::DocumentSink sink(document);
    // One edit for the whole document: the document lays nothing out while it grows.
    QTextCursor(&document).beginEditBlock();
    TRtfReadReport report = ReadRtf(rtf, sink, limits);
    QTextCursor(&document).endEditBlock();
    report.picturesDropped += sink.picturesDropped;
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return report;
}

TRtfReadReport NoteToDocument(const QString &note, QTextDocument &document)
{
    const QByteArray bytes = NoteBytes(note);
    if (LooksLikeRtf(bytes))
        return RtfToDocument(bytes, document);
    // A note in plain text is its own characters already.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(note);
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return TRtfReadReport{};
}
