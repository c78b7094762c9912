#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Cuts the byte stream from the companion program into blocks. A block is a run of
// lines ended by CR LF (a bare LF is taken too) that starts with the line "QRV" and holds
// as many lines as its command has: "REQUESTUPDATE" 2, "RELOAD" 4, "SETPOS" 6. Blocks may
// arrive split over several reads or several in one read. What is no block is ignored and
// reported: lines outside a block, a block that breaks off (the next "QRV" line or the end
// of the connection comes first) and a block with an unknown command (its two first
// lines). A block, or a line outside one, of more than MaxBlockBytes is an overflow: the
// connection is to be dropped.
class TCompanionFramer
{
public:
    static constexpr int MaxBlockBytes = 64 * 1024;

    struct Output
    {
        // Whole blocks, in the order received, each as its lines.
        QList<QStringList> blocks;
        // What was ignored, as texts for the log.
        QStringList ignored;
        bool overflow = false;
    };

    // Takes the next bytes read from the connection.
    void feed(const QByteArray &bytes, Output &out);
    // The connection ended: whatever is pending is reported as ignored.
    void finish(Output &out);

    // Lines a command's block holds (with the "QRV" line); 0 for an unknown command.
    static int blockLines(const QString &command);

private:
    void takeLine(const QString &line, Output &out);
    void flushStray(Output &out);

    QByteArray m_partial;
    QStringList m_block;
    QStringList m_stray;
    int m_blockBytes = 0;
    bool m_overflow = false;
};
