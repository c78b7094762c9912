#pragma once

#include "devices/quadracheck.h"
#include "devices/serialreadout.h"
#include "devices/ui/ringacquisitionwindow.h"

#include <functional>

// "Acquire data : Quadra Check QC Series": a new record measured ring by ring with a
// QuadraCheck QC digital readout on a serial port. A trigger asks the readout for its value
// ("@16"); each value that comes back ends a ring. The readout is zeroed ("@3") when the
// port opens and after every value it sends, so each value is the width of one ring; a
// readout left with the travel of an earlier record or ring adds none of it.
class TF_QuadraCheck : public TRingAcquisitionWindow
{
    Q_OBJECT
public:
    TF_QuadraCheck(IProjectWindow *pf, TRecord *record, QWidget *parent = nullptr);
    ~TF_QuadraCheck() override;

    // The serial port, its frames cut at LF.
    TSerialReadout *CP = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    bool IsMMSystem = false;
    // Kept for the stored settings; without a counter they mean nothing.
    int LastValue = 0;
    int RValue = 0;

    bool soundCard() const override { return IsMMSystem; }
    // How "Setup" shows the port settings; true when they were confirmed. Tests answer it.
    static std::function<bool(TSerialSettings &settings)> &PortDialog();
    // The port settings stored in the settings group "QuadraCheck"; false when none were.
    static bool ReadPortSettings(TSerialSettings &settings);
    static void WritePortSettings(const TSerialSettings &settings);

    void packetReceived(const QByteArray &frame);

protected:
    void triggerRing() override;
    QString daqText() const override;
    void resetRingWidth() override;
    void setup() override;
    void readDeviceSettings() override;
    void stopDevice() override;
    void startDevice() override;

private:
    bool openPort(const TSerialSettings &settings, bool tellFailure);
    void portLost(const QString &message);
    void zeroReadout();

    TSerialSettings m_settings;
};
