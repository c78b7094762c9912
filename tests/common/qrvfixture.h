/*
 * Builds a binary measuring file as a row of fixed-size records, QRVRecordSize bytes each, chained
 * call by call through point, resolution, image and ignored, with loose bytes added by tail.
 * write() puts the bytes into a temporary folder. storedAndLoadedQRVDPI round-trips the global
 * settings through an ini file and gives back the QRVDPI that was read, restoring the settings it
 * found.
 */
#pragma once

#include "exchange/qrvfiles.h"
#include "model/globals.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A binary measuring file built record by record.
class QrvFixture
{
public:
    QrvFixture &point(int type, int sx, int sy, int path, const QByteArray &text = {})
    {
        // The coordinates are half the integers: sx 10 and sy 4 give 5.0 and 2.0.
        return record(text, type, sx, sy, path, sx * 0.5, sy * 0.5);
    }
    QrvFixture &resolution(int dpi) { return record({}, 0, -10, -10, dpi); }
    QrvFixture &image(const QByteArray &name) { return record(name, 0, -9, -9, 0); }
    QrvFixture &ignored() { return record("x", 0, -11, -11, 77); }
    // These bytes form no full record, for files whose length is not a multiple of the record
    // size.
    QrvFixture &tail(int bytes)
    {
        m_bytes.append(QByteArray(bytes, '\x07'));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }
    QString write(const QTemporaryDir &dir, const QString &name) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(m_bytes);
        return path;
    }

private:
    QrvFixture &record(const QByteArray &text, int type, int sx, int sy, int value, double x = 0,
                       double y = 0)
    {
        // Layout: a length byte at 0, the text from 1, the type byte at 256, little-endian doubles
        // at 264 and 272, and little-endian int32 values at 280, 284 and 288; every other byte is
        // zero.
        QByteArray r(QRVRecordSize, '\0');
        r[0] = char(text.size());
        r.replace(1, text.size(), text);
        r[256] = char(type);
        const auto putDouble = [&r](int at, double v) {
            quint64 bits = 0;
            // Copying the double's bits into an integer lets the byte order be fixed without
            // reading the double through another type.
            std::memcpy(&bits, &v, sizeof bits);
            qToLittleEndian<quint64>(bits, r.data() + at);
        };
        putDouble(264, x);
        putDouble(272, y);
        qToLittleEndian<qint32>(sx, r.data() + 280);
        qToLittleEndian<qint32>(sy, r.data() + 284);
        qToLittleEndian<qint32>(value, r.data() + 288);
        m_bytes.append(r);
        return *this;
    }
    QByteArray m_bytes;
};

// The kept resolution after the settings were written and read again, as at the next start.
inline int storedAndLoadedQRVDPI(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner scope ends this store before a second one opens the same file.
        TExtRegistry store(path);
        EXPECT_TRUE(SaveProgramSettings(store, Globals()));
    }
    const TGlobalSettings kept = Globals().Settings;
    // Resetting to defaults makes the value come from the file rather than memory; the kept
    // settings are restored afterwards.
    Globals().Settings = TGlobalSettings();
    TExtRegistry store(path);
    LoadProgramSettings(store, Globals());
    const int loaded = Globals().Settings.QRVDPI;
    Globals().Settings = kept;
    return loaded;
}

} // namespace
