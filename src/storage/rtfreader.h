#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>

// Bounds on what one rich-text document may make the reader do. Input beyond maxBytes is
// not read, nor anything after the maxParagraphs-th paragraph; groups nested deeper than
// maxDepth are passed over with all they hold; a picture larger than maxPictureBytes is
// dropped.
struct TRtfLimits
{
    qsizetype maxBytes = qsizetype(32) * 1024 * 1024;
    int maxParagraphs = 250000;
    int maxDepth = 200;
    qsizetype maxPictureBytes = qsizetype(16) * 1024 * 1024;
};

// What the reader had to leave out.
struct TRtfReadReport
{
    bool truncated = false;     // the input went beyond the size or paragraph limit
    bool depthExceeded = false; // groups nested too deep were passed over
    int picturesDropped = 0;    // pictures of a kind we do not show, or too large
};

// One run of text with the formatting it was written in, the tables resolved.
struct TRtfRun
{
    QString fontFamily; // empty: the document's default
    double pointSize = 12;
    QColor color;      // invalid: automatic
    QColor background; // invalid: none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int8_t vertical = 0; // -1 subscript, 1 superscript
    QString href;        // the address of the hyperlink the run belongs to
    // Within one reading, runs of the same formatting carry the same key (sinks may keep
    // what they make of a run by it); -1 when the run stands alone.
    int key = -1;

    bool operator==(const TRtfRun &) const = default;
};

// Kinds of list a paragraph can belong to.
enum class TRtfListStyle : uint8_t {
    None,
    Disc,
    Circle,
    Square,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman,
};

// The properties of one paragraph, lengths in twips (1/1440 inch).
struct TRtfParagraph
{
    enum class Align : uint8_t { Left, Center, Right, Justify };
    Align align = Align::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    TRtfListStyle list = TRtfListStyle::None;
    int listLevel = 1; // 1 is the outermost level
    QString listPrefix;
    QString listSuffix;
    // Paragraphs with the same key belong to one list; a key of 0 joins only the list of
    // the paragraph right before (when it has the same style and level).
    int listKey = 0;
};

// A picture the document embeds: the image file's bytes (PNG or JPEG), the size it is
// shown at in twips (0 when the document does not say: the image's own size) and the
// scale in percent applied on top.
struct TRtfPicture
{
    enum class Kind : uint8_t { Png, Jpeg };
    Kind kind = Kind::Png;
    QByteArray data;
    int widthTwips = 0;
    int heightTwips = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// Receives a document's content in reading order.
class IRtfSink
{
public:
    virtual ~IRtfSink() = default;
    // Text of the current paragraph. A line break within a paragraph comes as U+2028.
    virtual void text(const QString &text, const TRtfRun &run) = 0;
    virtual void picture(const TRtfPicture &picture, const TRtfRun &run) = 0;
    // The current paragraph ends with these properties; a new one begins.
    virtual void endParagraph(const TRtfParagraph &paragraph) = 0;
    // The document ends; these are the properties of its last paragraph.
    virtual void finish(const TRtfParagraph &paragraph) = 0;
};

// True when the bytes are rich text: they begin "{\rtf", blanks before allowed.
bool LooksLikeRtf(const QByteArray &bytes);

// Reads rich text (RTF) and hands its content to the sink: text in Windows-1252 unless a
// font or the document names another code page, \uN with its fallback, paragraphs with
// alignment, indents and lists, character formatting, hyperlinks and PNG or JPEG pictures.
// Anything else is kept as its text. Bytes that are not RTF are taken as plain text (a
// BOM or valid UTF-8 wins over Windows-1252), one paragraph per line. Works through the
// groups with its own stack, so deep nesting cannot exhaust the program's stack; never
// throws.
TRtfReadReport ReadRtf(const QByteArray &rtf, IRtfSink &sink, const TRtfLimits &limits = {});
