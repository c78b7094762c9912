/*
 * Opens a QSerialPort from the text settings the windows keep, using defaults for texts it cannot
 * read, and passes what arrives through the TLineFramer so listeners get whole frames. The port's
 * readyRead and errorOccurred signals drive readIncoming and portError. open, close and portError
 * each emit openChanged, and each path that ends an open port also clears the framer, so a partial
 * frame never survives into the next session. m_opening covers the span of open(), so errors
 * raised there are reported through open()'s return value rather than ending the port.
 */
#include "devices/serialreadout.h"

#include <QScopeGuard>
#include <QSerialPortInfo>

namespace {

// Matching ignores case; "None", an empty text or any unknown name gives NoParity.
QSerialPort::Parity parityOf(const QString &text)
{
    if (text.compare(QLatin1String("Odd"), Qt::CaseInsensitive) == 0)
        return QSerialPort::OddParity;
    if (text.compare(QLatin1String("Even"), Qt::CaseInsensitive) == 0)
        return QSerialPort::EvenParity;
    if (text.compare(QLatin1String("Mark"), Qt::CaseInsensitive) == 0)
        return QSerialPort::MarkParity;
    if (text.compare(QLatin1String("Space"), Qt::CaseInsensitive) == 0)
        return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

// Matching is exact, so "1", an empty text or anything else gives one stop bit.
QSerialPort::StopBits stopBitsOf(const QString &text)
{
    if (text == QLatin1String("2"))
        return QSerialPort::TwoStop;
    if (text == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    return QSerialPort::OneStop;
}

// Any text other than the two names, "None" included, gives no flow control.
QSerialPort::FlowControl flowControlOf(const QString &text)
{
    if (text.compare(QLatin1String("Hardware"), Qt::CaseInsensitive) == 0)
        return QSerialPort::HardwareControl;
    if (text.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

} // namespace

// open() parses the chosen text with toInt, so every entry must be a plain integer.
QStringList TSerialSettings::baudRates()
{
    return {QStringLiteral("110"),    QStringLiteral("300"),    QStringLiteral("600"),
            QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),
            QStringLiteral("9600"),   QStringLiteral("14400"),  QStringLiteral("19200"),
            QStringLiteral("38400"),  QStringLiteral("57600"),  QStringLiteral("115200"),
            QStringLiteral("128000"), QStringLiteral("256000")};
}

QStringList TSerialSettings::dataBitsChoices()
{
    return {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

// "None" is not matched by parityOf; it falls through to that function's NoParity default.
QStringList TSerialSettings::parities()
{
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
            QStringLiteral("Mark"), QStringLiteral("Space")};
}

QStringList TSerialSettings::stopBitsChoices()
{
    return {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
}

QStringList TSerialSettings::flowControls()
{
    return {QStringLiteral("None"), QStringLiteral("Hardware"), QStringLiteral("Software")};
}

QStringList AvailableSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    // The sort is by text, not number: "ttyUSB10" comes before "ttyUSB2".
    names.sort();
    return names;
}

TSerialReadout::TSerialReadout(char terminator, const QByteArray &ignored, QObject *parent)
    : QObject(parent), m_framer(terminator, ignored)
{
    // Both connections are made once; the same port object is only opened and closed afterwards,
    // never replaced.
    connect(&m_port, &QSerialPort::readyRead, this, &TSerialReadout::readIncoming);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TSerialReadout::portError);
}

TSerialReadout::~TSerialReadout()
{
    // Closing here would emit into a half-destroyed object.
    m_port.blockSignals(true);
    m_port.close();
}

bool TSerialReadout::open(const TSerialSettings &settings, QString *error)
{
    // If a port was open this emits openChanged(false) and empties the framer before the new
    // attempt.
    close();
    // The name is stored before any check, so portName() gives the last attempted name even when
    // opening fails.
    m_name = settings.port.trimmed();
    if (m_name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No port chosen.");
        return false;
    }
    // A path names the device itself; a name is looked up among the system's ports.
    m_port.setPortName(m_name);
    bool ok = false;
    // Text that is not a number (ok false) or a value of zero or less falls back to 2400 baud, so
    // "abc" opens at 2400. Bad data-bit text gives 0 from toInt, which fails the 5..8 test and
    // becomes 8 bits.
    const int baud = settings.baudRate.toInt(&ok);
    const int bits = settings.dataBits.toInt();
    m_opening = true;
    // The guard clears m_opening on every return below, the failure returns included.
    const auto done = qScopeGuard([this] { m_opening = false; });
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    // The chain stops at the first setting the port refuses, so errorString describes that one.
    const bool configured =
        m_port.setBaudRate(ok && baud > 0 ? baud : 2400) &&
        m_port.setDataBits(bits >= 5 && bits <= 8 ? QSerialPort::DataBits(bits)
                                                  : QSerialPort::Data8) &&
        m_port.setParity(parityOf(settings.parity)) &&
        m_port.setStopBits(stopBitsOf(settings.stopBits)) &&
        m_port.setFlowControl(flowControlOf(settings.flowControl));
    if (!configured) {
        if (error)
            *error = m_port.errorString();
        // Closing m_port directly emits no openChanged(false), which matches that
        // openChanged(true) was never sent.
        m_port.close();
        return false;
    }
    // Bytes that arrived while the port was being configured are dropped, so the first frame
    // starts on a clean line.
    clearInput();
    emit openChanged(true);
    return true;
}

void TSerialReadout::close()
{
    // Closing a closed port emits nothing, so openChanged only reports real changes.
    if (!m_port.isOpen())
        return;
    m_port.close();
    m_framer.clear();
    emit openChanged(false);
}

bool TSerialReadout::send(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    // A short write or -1 gives false; an empty array gives 0 == 0 and reports success.
    return m_port.write(bytes) == bytes.size();
}

void TSerialReadout::clearInput()
{
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::Input);
        // readAll here takes whatever the port object still buffers and throws it away, so none of
        // it reaches the framer.
        m_port.readAll();
    }
    // The framer is emptied even when the port is closed.
    m_framer.clear();
}

void TSerialReadout::readIncoming()
{
    // A handler that shows a message lets events run, but the port does not announce
    // again what came meanwhile: that is taken here once the handler has returned, or it
    // would wait for the next reading.
    while (m_port.isOpen() && m_port.bytesAvailable() > 0) {
        // Each pass feeds everything available; the framer keeps an unterminated tail until a
        // later pass completes it.
        const QList<QByteArray> frames = m_framer.feed(m_port.readAll());
        for (const QByteArray &frame : frames) {
            // A handler may close the port (the window's OK); the rest is then dropped.
            if (!m_port.isOpen())
                return;
            emit frameReceived(frame);
        }
    }
}

void TSerialReadout::portError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || !m_port.isOpen())
        return;
    // Failures while opening are open()'s to report; a time-out or a setting the device
    // does not take leaves the port usable. Anything else ends it.
    if (m_opening || error == QSerialPort::TimeoutError ||
        error == QSerialPort::UnsupportedOperationError)
        return;
    // The message is taken before closing so that lost() carries the text of the failure.
    const QString message = m_port.errorString();
    m_port.close();
    m_framer.clear();
    // openChanged(false) comes before lost, so a handler of lost already sees the panel showing
    // the port closed.
    emit openChanged(false);
    emit lost(message);
}
