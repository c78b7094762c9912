#pragma once

#include "devices/counterchip.h"
#include "devices/ui/ringacquisitionwindow.h"

#include <memory>

class QLCDNumber;
class QTimer;
class TXUSBPelmor;
struct TCounterReading;

// The measuring table's values that "Setup" hands to the settings dialog's measuring-table
// page ("spVantrel") and takes back from it, through the settings: the page shows and
// stores them under these names, and writes them only when the user applies it.
struct TVantrelSetup
{
    bool density = false;            // "VantrelDensity", only for the page's box
    int modeIndex = 0;               // "VantrelQuadMode" (1 x1, 2 x2, 3 x4)
    double encoderResolution = 1000; // "VantrelEncoderResolution"
    double spindlePitch = 5;         // "VantrelSpindleHub"
    bool roundedValues = true;       // "VantrelRoundValues"
    bool clickSounds = false;        // "VantrelClickSounds"
    bool soundCard = true;           // "VantrelUseMMSystem"

    static TVantrelSetup read();
    void write() const;
};

// "Aquire data : Vantrel": a new record measured ring by ring on the measuring table. The
// table's spindle turns an encoder whose counts the USB counter interface (TXUSBPelmor)
// reads; a ring is the travel since the last ring boundary, in hundredths of a millimetre,
// added by the table's trigger button (on its press, not while held), the Ctrl key or the
// mouse-trigger button.
class TF_Vantrel : public TRingAcquisitionWindow
{
    Q_OBJECT
public:
    // Without a finder the machine's USB I/O chips are used (tests give a simulated one).
    TF_Vantrel(IProjectWindow *pf, TRecord *record, QWidget *parent = nullptr,
               std::unique_ptr<ICounterChipFinder> finder = nullptr);
    ~TF_Vantrel() override;

    TXUSBPelmor *USBPelmor = nullptr;
    // Counts per spindle turn and millimetres of travel per turn.
    double VantrelEncRes = 1000;
    double VantrelSpinHub = 5;
    // The count at the last ring boundary, and of the latest reading.
    int LastValue = 0x7F0000;
    int RValue = 0x7F0000;
    // The hardware timer's next tick initialises the chip.
    bool WarmStart = false;

    QLabel *L_Value = nullptr;
    QLCDNumber *LCD_Val = nullptr;
    QToolButton *SB_Left = nullptr;
    QToolButton *SB_Right = nullptr;
    QTimer *T_SearchHardware = nullptr;
    // Why the interface cannot be used, when it is there but cannot be opened.
    QLabel *L_DeviceProblem = nullptr;

    bool soundCard() const override;

    void OnInData(const TCounterReading &reading);
    void T_SearchHardwareTimer();
    void changeDirection();

protected:
    void triggerRing() override;
    void ringBoundary() override;
    QString daqText() const override;
    void resetRingWidth() override;
    void setup() override;
    void afterDeleteLastRing() override;
    void densityChanged() override;
    void readDeviceSettings() override;
    void writeDeviceSettings() override;
    void stopDevice() override;
    void startDevice() override;

private:
    QString modeName() const;
    void showValue();
    void showDirection();
    void deviceStateChanged(bool active);
    void showOffline();

    // The counting mode the hardware timer's first tick initialises with.
    int m_storedMode = 1;
    // The interface went away: the next reading starts the ring anew (the re-initialised
    // counter has lost the count).
    bool m_deviceLost = false;
    QString m_loggedProblem;
};
