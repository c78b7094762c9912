#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The container of Office 97-2003 documents (a compound file: a small file system of
// sectors, chained through an allocation table, with a directory of named streams), held
// in memory. Every sector number, chain and count is checked against the file before it
// is followed or sizes anything: a damaged or crafted file gives a message, never a read
// outside the bytes, a loop or an allocation beyond the file's own size.
class CompoundFile
{
public:
    // Reads the header, the allocation tables and the directory; false with the message
    // when the bytes are no compound file or are damaged.
    bool open(const QByteArray &bytes, QString *message);

    // Whether the root storage holds a stream of this name (letter case aside).
    bool hasStream(const QString &name) const;
    // The bytes of a stream of the root storage; false with the message when there is no
    // such stream or its sectors are damaged.
    bool readStream(const QString &name, QByteArray *stream, QString *message) const;

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    // The bytes of sector n that lie in the file (the last sector may be cut short).
    const char *sector(quint32 n, qsizetype *available) const;
    // Follows a chain of the allocation table from start and appends its bytes to out, at
    // most maxBytes of them (the rest of the chain is not followed); with wholeChain the
    // chain must end with its end mark. False with the message on a damaged chain.
    bool readChain(quint32 start, qint64 maxBytes, bool wholeChain, QByteArray *out,
                   QString *message) const;
    bool readMiniChain(quint32 start, qint64 size, QByteArray *out, QString *message) const;
    const Entry *findInRoot(const QString &name) const;

    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
};
