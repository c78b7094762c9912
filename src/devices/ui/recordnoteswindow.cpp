#include "devices/ui/recordnoteswindow.h"

#include "storage/rtftext.h"
#include "widgets/altletters.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TF_RecordNotes::TF_RecordNotes(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_RecordNotes"));
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Notes"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    RTFEditor = new QPlainTextEdit(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    QFont font = RTFEditor->font();
    font.setPointSize(10);
    RTFEditor->setFont(font);
    QPalette palette = RTFEditor->palette();
    palette.setColor(QPalette::Text, Qt::black);
    RTFEditor->setPalette(palette);
    layout->addWidget(RTFEditor);
    resize(540, 460);
}

void TF_RecordNotes::load(const QString &notes)
{
    m_loaded = notes;
    RTFEditor->setPlainText(RtfToPlainText(notes));
    RTFEditor->document()->setModified(false);
}

bool TF_RecordNotes::isModified() const
{
    return RTFEditor->document()->isModified();
}

QString TF_RecordNotes::notes() const
{
    if (!isModified())
        return m_loaded;
    const QString text = RTFEditor->toPlainText();
    return text.isEmpty() ? QString() : PlainTextToRtfNote(text);
}

QString PlainTextToRtfNote(const QString &text)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                                 "\\f0\\fs20 ");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            rtf += QLatin1Char('\\');
            rtf += c;
        } else if (u == '\n') {
            rtf += QStringLiteral("\\par\n");
        } else if (u == '\t') {
            rtf += QStringLiteral("\\tab ");
        } else if (u == '\r') {
            continue;
        } else if (u < 0x80) {
            rtf += c;
        } else {
            // \uN takes a signed 16-bit number; '?' stands in for readers without Unicode.
            rtf += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    rtf += QStringLiteral("\\par\n}");
    return rtf;
}
