#include "devices/ui/quadracheckwindow.h"

#include "base/questions.h"
#include "devices/ui/serialsettingspanel.h"
#include "model/globals.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString QuadraCheckGroup = QStringLiteral("QuadraCheck");

} // namespace

std::function<bool(TSerialSettings &)> &TF_QuadraCheck::PortDialog()
{
    static std::function<bool(TSerialSettings &)> dialog = [](TSerialSettings &settings) {
        TSerialPortDialog d(DialogParent());
        d.Panel->load(settings);
        PrepareDialog(&d);
        if (d.exec() != QDialog::Accepted)
            return false;
        settings = d.Panel->settings();
        return true;
    };
    return dialog;
}

bool TF_QuadraCheck::ReadPortSettings(TSerialSettings &settings)
{
    TExtRegistry store;
    if (!store.KeyExists(QuadraCheckGroup))
        return false;
    store.OpenKey(QuadraCheckGroup, false);
    if (!store.ValueExists(QStringLiteral("Port")))
        return false;
    const TSerialSettings defaults;
    settings.port = store.ReadString(QStringLiteral("Port"), QString());
    settings.baudRate = store.ReadString(QStringLiteral("BaudRate"), defaults.baudRate);
    settings.dataBits = store.ReadString(QStringLiteral("DataBits"), defaults.dataBits);
    settings.parity = store.ReadString(QStringLiteral("Parity"), defaults.parity);
    settings.stopBits = store.ReadString(QStringLiteral("StopBits"), defaults.stopBits);
    settings.flowControl = store.ReadString(QStringLiteral("FlowControl"), defaults.flowControl);
    return !settings.port.isEmpty();
}

void TF_QuadraCheck::WritePortSettings(const TSerialSettings &settings)
{
    TExtRegistry store;
    store.OpenKey(QuadraCheckGroup, true);
    store.WriteString(QStringLiteral("Port"), settings.port);
    store.WriteString(QStringLiteral("BaudRate"), settings.baudRate);
    store.WriteString(QStringLiteral("DataBits"), settings.dataBits);
    store.WriteString(QStringLiteral("Parity"), settings.parity);
    store.WriteString(QStringLiteral("StopBits"), settings.stopBits);
    store.WriteString(QStringLiteral("FlowControl"), settings.flowControl);
    store.Flush();
}

TF_QuadraCheck::TF_QuadraCheck(IProjectWindow *pf, TRecord *record, QWidget *parent)
    : TRingAcquisitionWindow(pf, record, QStringLiteral("QuadraCheck"),
                             Globals().QuadraCheckSapwoodStart, parent)
{
    setObjectName(QStringLiteral("F_QuadraCheck"));
    setWindowTitle(QStringLiteral("Acquire data : Quadra Check QC Series"));
    CP = new TSerialReadout('\n', QByteArrayLiteral("\r"), this);
    CP->setObjectName(QStringLiteral("CP"));
    connect(CP, &TSerialReadout::frameReceived, this, &TF_QuadraCheck::packetReceived);
    connect(CP, &TSerialReadout::lost, this, &TF_QuadraCheck::portLost);
    connect(CP, &TSerialReadout::openChanged, this, [this](bool open) {
        showConnected(open, open ? CP->portName() : QStringLiteral("n/c"));
    });
    GroupBox1 = new QGroupBox(QStringLiteral("Testing..."), P_Left);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    leftLayout()->addWidget(GroupBox1);
}

TF_QuadraCheck::~TF_QuadraCheck() = default;

QString TF_QuadraCheck::daqText() const
{
    return QStringLiteral("QuadraCheck QC Series");
}

void TF_QuadraCheck::readDeviceSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // The settings dialog's "Use soundcard for beeps".
    IsMMSystem = store.ReadBool(QStringLiteral("VantrelUseMMSystem"), false);
}

void TF_QuadraCheck::startDevice()
{
    showConnected(false, QStringLiteral("n/c"));
    // Opened only with settings stored before; otherwise the user sets the port up first.
    if (ReadPortSettings(m_settings))
        openPort(m_settings, false);
}

void TF_QuadraCheck::stopDevice()
{
    if (!m_settings.port.isEmpty())
        WritePortSettings(m_settings);
    CP->close();
}

bool TF_QuadraCheck::openPort(const TSerialSettings &settings, bool tellFailure)
{
    QString error;
    if (CP->open(settings, &error)) {
        // Measuring starts here, whatever the readout holds from before.
        zeroReadout();
        return true;
    }
    showConnected(false, QStringLiteral("n/c"));
    if (tellFailure) {
        TDialogCaller caller(this);
        Questions().error(QStringLiteral("COM port cannot be opened!. Please review settings") +
                          QStringLiteral("\r\n") + settings.port + QStringLiteral(": ") + error);
    }
    return false;
}

void TF_QuadraCheck::portLost(const QString &message)
{
    SetMouseTrigger(false);
    TDialogCaller caller(this);
    Questions().warning(
        QStringLiteral("The connection to the QuadraCheck readout on %1 was lost (%2).\r\n"
                       "The measured rings are kept. Connect the readout and open the port "
                       "again with Setup.")
            .arg(CP->portName(), message));
}

void TF_QuadraCheck::triggerRing()
{
    if (CP->isOpen())
        CP->send(QuadraCheckSendValue);
}

void TF_QuadraCheck::packetReceived(const QByteArray &frame)
{
    const std::optional<double> value = ParseQuadraCheckValue(frame);
    if (!value)
        return;
    MValue = float(QuadraCheckHundredths(*value));
    AddRing(false);
    // Also after a refused width: the next ring is measured from here. Sent at once: the
    // table keeps moving, and every moment between the answer and the zeroing is travel
    // that no ring gets.
    zeroReadout();
}

void TF_QuadraCheck::zeroReadout()
{
    CP->send(QuadraCheckZero);
}

void TF_QuadraCheck::resetRingWidth()
{
    if (!CP->isOpen())
        return;
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Set value to zero?")))
        return;
    zeroReadout();
}

void TF_QuadraCheck::setup()
{
    TSerialSettings settings = m_settings;
    if (PortDialog()(settings)) {
        m_settings = settings;
        WritePortSettings(m_settings);
        openPort(m_settings, true);
    }
    MValue = 0;
    rebuildList();
}
