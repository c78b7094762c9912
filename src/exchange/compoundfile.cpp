/*
 * Parses an Office compound file held in memory and hands out the bytes of the streams in its root
 * storage. open first resets the object and checks the header. It then gathers the allocation
 * table through the header's list and any further list sectors, reads the directory through that
 * table and, when there is one, reads the small-sector table and the mini stream. hasStream and
 * readStream rely on the entries, tables and mini stream that open leaves behind. Each walk along
 * a chain goes through takeLink, which stops at numbers the file does not hold and at sectors met
 * twice.
 */
#include "exchange/compoundfile.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Sector numbers above this one are marks such as the end of a chain or a free sector, not
// sectors; takeLink uses it to tell an end mark from a number that is out of range.
constexpr quint32 MaxSectorNumber = 0xFFFFFFFA;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoEntry = 0xFFFFFFFF;
// The header lists the first 109 allocation sectors itself; a larger table continues in list
// sectors.
constexpr int HeaderDifatEntries = 109;
constexpr int EntrySize = 128;

quint16 u16At(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32At(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

QString damaged(const QString &why)
{
    return QStringLiteral("The .xls workbook is truncated or damaged (%1).").arg(why);
}

QString loop()
{
    return damaged(QStringLiteral("a chain of its sectors runs in a loop"));
}

QString beyondEnd(quint32 sector)
{
    return damaged(QStringLiteral("it refers to sector %1, beyond the end of the file").arg(sector));
}

// Takes sector n as the next link of a chain through seen.size() sectors: false with the
// message when it is none of them (an end mark where more was to come, or a number beyond
// them) or when the chain met it before.
template <typename NotHeld>
bool takeLink(quint32 n, std::vector<bool> &seen, const QString &endsEarly, NotHeld notHeld,
              QString *message)
{
    // seen has one slot per sector, so any number not below its size is no sector of the file.
    // With 10 sectors, 12 gives the notHeld message for sector 12, while EndOfChain, above
    // MaxSectorNumber, gives the endsEarly message.
    if (n >= seen.size()) {
        *message = n > MaxSectorNumber ? damaged(endsEarly) : notHeld(n);
        return false;
    }
    // The sector was already met in this walk; following it again would loop forever.
    if (seen[n]) {
        *message = loop();
        return false;
    }
    seen[n] = true;
    return true;
}

} // namespace

bool CompoundFile::open(const QByteArray &bytes, QString *message)
{
    *this = CompoundFile();
    m_bytes = bytes;
    static const QByteArray signature = QByteArray::fromHex("d0cf11e0a1b11ae1");
    // A file under 512 bytes cannot hold the header; the message tells a cut-short workbook, whose
    // signature is present, from a file of another kind.
    if (bytes.size() < 512 || !bytes.startsWith(signature)) {
        *message = bytes.startsWith(signature) ? damaged(QStringLiteral("its header is cut short"))
                                               : QStringLiteral("The file is no .xls workbook.");
        return false;
    }
    const char *h = bytes.constData();
    const quint16 major = u16At(h + 26);
    const quint16 sectorShift = u16At(h + 30);
    const quint16 miniShift = u16At(h + 32);
    // Only two pairings are accepted: version 3 with 512-byte sectors and version 4 with 4096-byte
    // ones. Small sectors must be 64 bytes, and the byte-order field at offset 28 must read
    // 0xFFFE.
    if (!((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12)) ||
        miniShift != 6 || u16At(h + 28) != 0xFFFE) {
        *message = damaged(QStringLiteral("its header is invalid"));
        return false;
    }
    m_sectorSize = 1 << sectorShift;
    m_miniSectorSize = 1 << miniShift;
    // The header's cutoff must match the 4096 bytes that readStream uses to choose between small
    // and ordinary sectors.
    if (u32At(h + 56) != m_miniCutoff) {
        *message = damaged(QStringLiteral("its header is invalid"));
        return false;
    }
    if (bytes.size() <= m_sectorSize) {
        *message = damaged(QStringLiteral("it holds no sectors"));
        return false;
    }
    // The header takes the place of sector -1; a last sector cut short still counts.
    m_sectorCount = quint32((bytes.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
    const quint32 fatSectors = u32At(h + 44);
    const quint32 firstDirectory = u32At(h + 48);
    const quint32 firstMiniFat = u32At(h + 60);
    const quint32 miniFatSectors = u32At(h + 64);
    quint32 difat = u32At(h + 68);
    const quint32 difatSectors = u32At(h + 72);
    // Counts are checked against m_sectorCount, which is the number of sectors after the header,
    // rounded up: a 1512-byte file with 512-byte sectors has (1000 + 511) / 512 = 2. An allocation
    // table of no sectors is refused.
    if (fatSectors == 0 || fatSectors > m_sectorCount || difatSectors > m_sectorCount ||
        miniFatSectors > m_sectorCount) {
        *message = damaged(QStringLiteral("its header counts more sectors than the file holds"));
        return false;
    }

    // The sectors of the allocation table: the first 109 named in the header, the rest
    // in a chain of sectors of their own.
    std::vector<quint32> fatSectorList;
    fatSectorList.reserve(fatSectors);
    for (int i = 0; i < HeaderDifatEntries && fatSectorList.size() < fatSectors; ++i)
        fatSectorList.push_back(u32At(h + 76 + 4 * i));
    // Each list sector holds sector numbers in all but its last four bytes, which name the next
    // list sector: 127 entries with 512-byte sectors.
    const int perDifat = m_sectorSize / 4 - 1;
    std::vector<bool> seen(m_sectorCount, false);
    while (fatSectorList.size() < fatSectors) {
        if (!takeLink(difat, seen, QStringLiteral("its list of allocation sectors ends early"),
                      beyondEnd, message))
            return false;
        qsizetype available = 0;
        const char *s = sector(difat, &available);
        // A list sector must lie whole in the file; a last sector that is cut short is refused
        // here.
        if (available < m_sectorSize) {
            *message = beyondEnd(difat);
            return false;
        }
        for (int i = 0; i < perDifat && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(u32At(s + 4 * i));
        difat = u32At(s + 4 * perDifat);
    }

    // Entries for sectors beyond the file's end could never be followed: they are left out,
    // so that the table takes no more memory than the file justifies.
    m_fat.assign(m_sectorCount, FreeSector);
    const quint32 perSector = quint32(m_sectorSize / 4);
    quint32 index = 0;
    for (const quint32 fs : fatSectorList) {
        // Once every sector of the file has an entry, the remaining table sectors are not read.
        if (index >= m_sectorCount)
            break;
        qsizetype available = 0;
        const char *s = fs < m_sectorCount ? sector(fs, &available) : nullptr;
        if (!s || available < m_sectorSize) {
            *message = beyondEnd(fs);
            return false;
        }
        // Each table sector gives m_sectorSize / 4 entries, 128 with 512-byte sectors.
        for (quint32 i = 0; i < perSector && index < m_sectorCount; ++i)
            m_fat[index++] = u32At(s + 4 * i);
    }

    // The directory.
    QByteArray directory;
    // The directory chain is read to its end mark, capped at the file's size; a chain ending in
    // anything else fails in readChain.
    if (!readChain(firstDirectory, qint64(m_sectorCount) * m_sectorSize, true, &directory,
                   message))
        return false;
    const qsizetype entryCount = directory.size() / EntrySize;
    if (entryCount == 0) {
        *message = damaged(QStringLiteral("it has no directory"));
        return false;
    }
    m_entries.reserve(size_t(entryCount));
    for (qsizetype i = 0; i < entryCount; ++i) {
        const char *e = directory.constData() + i * EntrySize;
        Entry entry;
        // The length counts bytes including the terminating null, so at most 31 UTF-16 code units
        // are taken, stopping early at a null.
        const int nameBytes = std::clamp(int(u16At(e + 64)), 0, 64);
        for (int k = 0; k < nameBytes - 2; k += 2) {
            const quint16 c = u16At(e + k);
            if (c == 0)
                break;
            entry.name.append(QChar(c));
        }
        entry.type = quint8(e[66]);
        entry.left = u32At(e + 68);
        entry.right = u32At(e + 72);
        entry.child = u32At(e + 76);
        entry.start = u32At(e + 116);
        entry.size = u32At(e + 120);
        // Version 3 files may leave junk in the size's upper half.
        if (major == 4)
            entry.size |= quint64(u32At(e + 124)) << 32;
        m_entries.push_back(entry);
    }
    // Entry 0 must be the root: findInRoot starts from its child, and its start and size locate
    // the mini stream.
    if (m_entries[0].type != 5) {
        *message = damaged(QStringLiteral("its directory has no root"));
        return false;
    }

    // The mini stream and its table, for the streams smaller than the cutoff.
    if (miniFatSectors > 0 && firstMiniFat <= MaxSectorNumber) {
        QByteArray table;
        if (!readChain(firstMiniFat, qint64(miniFatSectors) * m_sectorSize, false, &table,
                       message))
            return false;
        m_miniFat.resize(size_t(table.size() / 4));
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            m_miniFat[i] = u32At(table.constData() + 4 * i);
        const Entry &root = m_entries[0];
        // Only as much of the mini stream is read as the table can address: with 10 table entries
        // at 64 bytes that is at most 640 bytes, even if the root claims more.
        const qint64 miniSize =
            std::min<qint64>(qint64(root.size), qint64(m_miniFat.size()) * m_miniSectorSize);
        if (miniSize > 0 && !readChain(root.start, miniSize, false, &m_miniStream, message))
            return false;
    }
    return true;
}

const char *CompoundFile::sector(quint32 n, qsizetype *available) const
{
    // Sector n lies one sector further in because the header fills the first sector-sized slot:
    // with 512-byte sectors, sector 0 starts at byte 512.
    const qint64 at = (qint64(n) + 1) * m_sectorSize;
    if (n >= m_sectorCount || at >= m_bytes.size()) {
        *available = 0;
        return nullptr;
    }
    *available = std::min<qint64>(m_sectorSize, m_bytes.size() - at);
    return m_bytes.constData() + at;
}

bool CompoundFile::readChain(quint32 start, qint64 maxBytes, bool wholeChain, QByteArray *out,
                             QString *message) const
{
    // A chain can hold no more than every sector of the file once.
    maxBytes = std::min(maxBytes, qint64(m_sectorCount) * m_sectorSize);
    if (!wholeChain)
        out->reserve(qsizetype(maxBytes));
    std::vector<bool> seen(m_sectorCount, false);
    quint32 n = start;
    // With wholeChain the walk goes on past maxBytes to the end mark but appends nothing more; the
    // seen array limits it to one visit per sector.
    while (out->size() < maxBytes || wholeChain) {
        if (n == EndOfChain)
            break;
        if (!takeLink(n, seen, QStringLiteral("a chain of its sectors ends early"), beyondEnd,
                      message))
            return false;
        qsizetype available = 0;
        const char *s = sector(n, &available);
        // wanted is zero once maxBytes is reached and short at a cut-short last sector or at the
        // end of a stream: a 5000-byte stream in 512-byte sectors takes 9 whole sectors and 392
        // bytes of the tenth.
        const qsizetype wanted = qsizetype(std::min<qint64>(available, maxBytes - out->size()));
        if (wanted > 0)
            out->append(s, wanted);
        // takeLink has checked that n is below m_sectorCount, and m_fat has exactly that many
        // entries.
        n = m_fat[n];
    }
    return true;
}

bool CompoundFile::readMiniChain(quint32 start, qint64 size, QByteArray *out,
                                 QString *message) const
{
    out->reserve(qsizetype(size));
    // Small sectors are numbered within the mini stream, one per table entry, so seen is sized by
    // the table.
    std::vector<bool> seen(m_miniFat.size(), false);
    quint32 n = start;
    const auto notHeld = [](quint32 n) {
        return damaged(QStringLiteral("it refers to small sector %1, which it does not hold").arg(n));
    };
    // There is no end-mark check: the walk stops once size bytes are in, so a chain that ends
    // earlier fails in takeLink. A 100-byte stream takes one whole 64-byte sector and 36 bytes of
    // a second.
    while (out->size() < size) {
        if (!takeLink(n, seen, QStringLiteral("a chain of its small sectors ends early"), notHeld,
                      message))
            return false;
        const qint64 at = qint64(n) * m_miniSectorSize;
        // The table may address more small sectors than the mini stream holds, so each small
        // sector is checked to lie whole inside it.
        if (at + m_miniSectorSize > m_miniStream.size()) {
            *message = damaged(QStringLiteral("its small sector %1 lies beyond the end of the "
                                              "small-sector stream")
                                   .arg(n));
            return false;
        }
        out->append(m_miniStream.constData() + at,
                    qsizetype(std::min<qint64>(m_miniSectorSize, size - out->size())));
        n = m_miniFat[n];
    }
    return true;
}

const CompoundFile::Entry *CompoundFile::findInRoot(const QString &name) const
{
    // The entries of a storage form a tree through their siblings; a damaged tree may
    // point back to an entry already seen.
    std::vector<bool> seen(m_entries.size(), false);
    // The walk starts at the root's child and follows only left and right siblings, never
    // children, so only streams lying directly in the root storage are found.
    std::vector<quint32> pending{m_entries[0].child};
    while (!pending.empty()) {
        const quint32 i = pending.back();
        pending.pop_back();
        // A missing sibling, an out-of-range number or an entry already seen is skipped rather
        // than reported.
        if (i == NoEntry || i >= m_entries.size() || seen[i])
            continue;
        seen[i] = true;
        const Entry &e = m_entries[i];
        // Only stream entries match; a storage of the same name is passed over.
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return nullptr;
}

bool CompoundFile::hasStream(const QString &name) const
{
    // Before a successful open there are no entries, and findInRoot would read entry 0.
    return !m_entries.empty() && findInRoot(name);
}

bool CompoundFile::readStream(const QString &name, QByteArray *stream, QString *message) const
{
    stream->clear();
    const Entry *e = m_entries.empty() ? nullptr : findInRoot(name);
    if (!e) {
        *message = QStringLiteral("The file holds no stream \"%1\".").arg(name);
        return false;
    }
    // A stream can be no larger than the file that holds it.
    if (e->size > quint64(m_bytes.size())) {
        *message = damaged(QStringLiteral("its stream \"%1\" claims %2 bytes, more than the file "
                                          "holds")
                               .arg(name)
                               .arg(e->size));
        return false;
    }
    const qint64 size = qint64(e->size);
    // Streams below the cutoff live in the mini stream; readMiniChain reads exactly size bytes,
    // while readChain reads at most size bytes.
    const bool ok = size < m_miniCutoff ? readMiniChain(e->start, size, stream, message)
                                        : readChain(e->start, size, false, stream, message);
    if (!ok)
        return false;
    // readChain may stop at an end mark before size bytes are in, so the length is checked here.
    if (stream->size() < size) {
        *message = damaged(QStringLiteral("its stream \"%1\" ends early").arg(name));
        return false;
    }
    return true;
}
