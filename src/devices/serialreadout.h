#pragma once

#include "devices/serialframing.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// The settings of a serial port as the windows show and store them (texts of their boxes).
struct TSerialSettings
{
    // A name from the list of ports ("ttyUSB0") or a device path ("/dev/pts/3").
    QString port;
    QString baudRate = QStringLiteral("2400");
    QString dataBits = QStringLiteral("8");
    QString parity = QStringLiteral("None");
    QString stopBits = QStringLiteral("1");
    QString flowControl = QStringLiteral("None");

    static QStringList baudRates();
    static QStringList dataBitsChoices();
    static QStringList parities();
    static QStringList stopBitsChoices();
    static QStringList flowControls();
};

// The serial ports the system offers, by name. Pseudo-terminals are not among them: the
// windows let the user type a device path as well.
QStringList AvailableSerialPorts();

// A serial readout on one port: opens and closes it with its settings, cuts what comes in
// into frames at the terminator, sends commands, and says when the port goes away while
// open (the interface unplugged).
class TSerialReadout : public QObject
{
    Q_OBJECT
public:
    explicit TSerialReadout(char terminator, const QByteArray &ignored = QByteArray(),
                            QObject *parent = nullptr);
    ~TSerialReadout() override;

    // Opens the port (closing it first when open); on failure `error` says why.
    bool open(const TSerialSettings &settings, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    // The port's name as it was opened (the settings' text).
    QString portName() const { return m_name; }
    // Sends bytes; false when the port is closed or the write failed.
    bool send(const QByteArray &bytes);
    // Bytes the port received that were not yet cut into frames (while a frame's handler
    // still runs, what comes waits).
    qint64 unreadBytes() const { return m_port.isOpen() ? m_port.bytesAvailable() : 0; }
    // Drops whatever was received and not yet taken, a partial frame included.
    void clearInput();

signals:
    void frameReceived(const QByteArray &frame);
    // The port failed while open (unplugged); it has been closed.
    void lost(const QString &message);
    void openChanged(bool open);

private:
    void readIncoming();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    TLineFramer m_framer;
    QString m_name;
    bool m_opening = false;
};
