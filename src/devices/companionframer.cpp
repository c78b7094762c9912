/*
 * Cuts the companion byte stream into "QRV" blocks. feed splits the bytes at LF, keeps an unended
 * tail in m_partial across calls, decodes each line from Windows-1252 and passes it to takeLine.
 * takeLine starts, grows or completes m_block, or collects lines that fall outside any block in
 * m_stray; flushStray reports those as one ignored entry. m_blockBytes counts the current block to
 * spot overflow. Once m_overflow is set, every later feed returns at once.
 */
#include "devices/companionframer.h"

#include "base/windows1252.h"

namespace {
const QString QrvHead = QStringLiteral("QRV");
}

int TCompanionFramer::blockLines(const QString &command)
{
    if (command == QLatin1String("REQUESTUPDATE"))
        return 2;
    if (command == QLatin1String("RELOAD"))
        return 4;
    if (command == QLatin1String("SETPOS"))
        return 6;
    return 0;
}

void TCompanionFramer::feed(const QByteArray &bytes, Output &out)
{
    if (m_overflow)
        return;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            m_partial.append(bytes.constData() + start, bytes.size() - start);
            break;
        }
        m_partial.append(bytes.constData() + start, end - start);
        if (m_partial.endsWith('\r'))
            m_partial.chop(1);
        // Each line is counted as if CR LF ended it, so a line ended by a bare LF costs the same.
        const int lineBytes = int(m_partial.size()) + 2;
        m_blockBytes += lineBytes;
        if (m_blockBytes > MaxBlockBytes) {
            m_overflow = true;
            break;
        }
        const QString line = windows1252::decode(m_partial);
        m_partial.clear();
        takeLine(line, out);
        start = end + 1;
    }
    // An unended tail that already passes the limit is an overflow too, so one endless line cannot
    // keep growing m_partial.
    if (!m_overflow && m_blockBytes + m_partial.size() > MaxBlockBytes)
        m_overflow = true;
    if (m_overflow) {
        out.overflow = true;
        m_partial.clear();
        m_block.clear();
        m_stray.clear();
        return;
    }
    flushStray(out);
}

void TCompanionFramer::takeLine(const QString &line, Output &out)
{
    if (line == QrvHead) {
        flushStray(out);
        if (!m_block.isEmpty())
            out.ignored.append(QStringLiteral("Incomplete block ignored: ") +
                               m_block.join(QLatin1Char(' ')));
        m_block = QStringList{line};
        // A new "QRV" line restarts the byte count; the partly counted block before it has already
        // been reported as incomplete.
        m_blockBytes = int(line.size()) + 2;
        return;
    }
    if (m_block.isEmpty()) {
        // Blank lines between blocks are padding; anything else is out of place.
        if (!line.trimmed().isEmpty())
            m_stray.append(line);
        m_blockBytes = 0;
        return;
    }
    m_block.append(line);
    // The second line names the command. For "SETPOS" this is 6, so the block goes out when its
    // sixth line arrives. An unknown command is dropped at once with its two lines.
    const int wanted = blockLines(m_block.value(1));
    if (wanted == 0) {
        out.ignored.append(QStringLiteral("Unknown block ignored: ") +
                           m_block.join(QLatin1Char(' ')));
        m_block.clear();
        m_blockBytes = 0;
    } else if (m_block.size() == wanted) {
        out.blocks.append(m_block);
        m_block.clear();
        m_blockBytes = 0;
    }
}

void TCompanionFramer::flushStray(Output &out)
{
    if (m_stray.isEmpty())
        return;
    out.ignored.append(QStringLiteral("Lines outside a block ignored: ") +
                       m_stray.join(QLatin1Char(' ')));
    m_stray.clear();
}

void TCompanionFramer::finish(Output &out)
{
    if (!m_partial.isEmpty() && !m_overflow)
        m_stray.append(windows1252::decode(m_partial));
    m_partial.clear();
    if (!m_block.isEmpty())
        out.ignored.append(QStringLiteral("Incomplete block ignored: ") +
                           m_block.join(QLatin1Char(' ')));
    m_block.clear();
    flushStray(out);
    m_blockBytes = 0;
}
