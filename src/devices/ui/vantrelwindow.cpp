/*
 * Acquires ring widths from the measuring table through a TXUSBPelmor, whose readings reach
 * OnInData. OnInData turns the count difference between the last ring boundary (LastValue) and the
 * latest count (RValue) into the width shown on the LCD, and adds a ring on each trigger edge.
 * TVantrelSetup reads and writes the table's values in the settings store under fixed key names,
 * and setup uses it to pass values to and from the settings page. startDevice resets the counts
 * and arms a warm start; the hardware timer's tick then rescans, and while WarmStart is set it
 * initialises the chip and presets it to LastValue.
 */
#include "devices/ui/vantrelwindow.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "devices/counterprotocol.h"
#include "devices/iowarriorchip.h"
#include "devices/usbpelmor.h"
#include "model/globals.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/settingsopener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by counting mode minus one; modeName clamps before indexing, so any mode the component
// reports gives one of these names.
const char *const VantrelModeNames[] = {"x1", "x2", "x4"};

} // namespace

// Reads each value with its default. The stored mode is 1 to 3, clamped and shifted to a 0-based
// index, so a stored 7 reads as index 2 and a missing value as 0.
TVantrelSetup TVantrelSetup::read()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    TVantrelSetup v;
    v.density = store.ReadBool(QStringLiteral("VantrelDensity"), false);
    v.modeIndex = std::clamp(store.ReadInteger(QStringLiteral("VantrelQuadMode"), 1), 1, 3) - 1;
    v.encoderResolution = store.ReadFloat(QStringLiteral("VantrelEncoderResolution"), 1000);
    v.spindlePitch = store.ReadFloat(QStringLiteral("VantrelSpindleHub"), 5);
    v.roundedValues = store.ReadBool(QStringLiteral("VantrelRoundValues"), true);
    v.clickSounds = store.ReadBool(QStringLiteral("VantrelClickSounds"), false);
    v.soundCard = store.ReadBool(QStringLiteral("VantrelUseMMSystem"), false);
    return v;
}

// Mirrors read: the index goes back out as the mode, so index 1 is written as 2, and the store is
// flushed before returning.
void TVantrelSetup::write() const
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteBool(QStringLiteral("VantrelDensity"), density);
    store.WriteInteger(QStringLiteral("VantrelQuadMode"), modeIndex + 1);
    store.WriteFloat(QStringLiteral("VantrelEncoderResolution"), encoderResolution);
    store.WriteFloat(QStringLiteral("VantrelSpindleHub"), spindlePitch);
    store.WriteBool(QStringLiteral("VantrelRoundValues"), roundedValues);
    store.WriteBool(QStringLiteral("VantrelClickSounds"), clickSounds);
    store.WriteBool(QStringLiteral("VantrelUseMMSystem"), soundCard);
    store.Flush();
}

// Creates the counter component, with the default finder when none is given, and wires its
// readings and state changes. It then inserts the width display and the direction arrows into the
// inherited left panel, and the problem label into the connect panel.
TF_Vantrel::TF_Vantrel(IProjectWindow *pf, TRecord *record, QWidget *parent,
                       std::unique_ptr<ICounterChipFinder> finder)
    : TRingAcquisitionWindow(pf, record, QStringLiteral("Vantrel"), Globals().VantrelSapwoodStart,
                             parent)
{
    setObjectName(QStringLiteral("F_Vantrel"));
    setWindowTitle(QStringLiteral("Aquire data : Vantrel"));
    if (!finder)
        finder = std::make_unique<TIOWarriorFinder>();
    USBPelmor = new TXUSBPelmor(std::move(finder), this);
    USBPelmor->setObjectName(QStringLiteral("USBPelmor"));
    USBPelmor->setDirection(false);
    // Mode 1 is only a starting value; readDeviceSettings stores the saved mode, and the first
    // warm-start tick initialises the chip with it.
    USBPelmor->setQuadmode(1);
    USBPelmor->setWaitState(20);
    USBPelmor->setThreadIdle(50);
    USBPelmor->setPriority(1);
    connect(USBPelmor, &TXUSBPelmor::OnInData, this, &TF_Vantrel::OnInData);
    connect(USBPelmor, &TXUSBPelmor::OnStateChange, this, &TF_Vantrel::deviceStateChanged);

    L_Value = new QLabel(QStringLiteral("Ring width"), P_Left);
    L_Value->setObjectName(QStringLiteral("L_Value"));
    LCD_Val = new QLCDNumber(6, P_Left);
    LCD_Val->setObjectName(QStringLiteral("LCD_Val"));
    LCD_Val->setSegmentStyle(QLCDNumber::Flat);
    LCD_Val->setMinimumHeight(40);
    SB_Left = new QToolButton(P_Left);
    SB_Left->setObjectName(QStringLiteral("SB_Left"));
    SB_Left->setArrowType(Qt::LeftArrow);
    SB_Left->setToolTip(QStringLiteral("Measuring direction"));
    SB_Right = new QToolButton(P_Left);
    SB_Right->setObjectName(QStringLiteral("SB_Right"));
    SB_Right->setArrowType(Qt::RightArrow);
    SB_Right->setToolTip(QStringLiteral("Measuring direction"));
    auto *direction = new QHBoxLayout;
    direction->addWidget(SB_Left);
    direction->addWidget(SB_Right);
    direction->addStretch(1);
    // Inserted at positions 2, 3 and 4 in this order; each insert shifts the items after it, so
    // changing the order changes the layout.
    leftLayout()->insertWidget(2, L_Value);
    leftLayout()->insertWidget(3, LCD_Val);
    leftLayout()->insertLayout(4, direction);
    connect(SB_Left, &QToolButton::clicked, this, &TF_Vantrel::changeDirection);
    connect(SB_Right, &QToolButton::clicked, this, &TF_Vantrel::changeDirection);

    L_DeviceProblem = new QLabel(P_Connect);
    L_DeviceProblem->setObjectName(QStringLiteral("L_DeviceProblem"));
    L_DeviceProblem->setWordWrap(true);
    L_DeviceProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    L_DeviceProblem->hide();
    // The label is placed only when the connect panel has a box layout; otherwise it is never
    // shown in a layout.
    if (auto *box = qobject_cast<QBoxLayout *>(P_Connect->layout()))
        box->addWidget(L_DeviceProblem, 2);

    T_SearchHardware = new QTimer(this);
    T_SearchHardware->setObjectName(QStringLiteral("T_SearchHardware"));
    // Not started here: startDevice and setup start it. Each tick stops it while it works and
    // restarts it, so the next tick comes 500 ms after the last one finished.
    T_SearchHardware->setInterval(500);
    connect(T_SearchHardware, &QTimer::timeout, this, &TF_Vantrel::T_SearchHardwareTimer);
}

// The timer is stopped first so that no tick reaches the component after it is deleted.
TF_Vantrel::~TF_Vantrel()
{
    T_SearchHardware->stop();
    // The polling thread ends before the window's controls go.
    delete USBPelmor;
    USBPelmor = nullptr;
}

bool TF_Vantrel::soundCard() const
{
    return USBPelmor->IsMMSystem;
}

QString TF_Vantrel::modeName() const
{
    const int mode = USBPelmor->Quadmode();
    // The mode is clamped to 1 to 3 before indexing, so mode 0 reads as x1 and mode 4 as x4.
    return QLatin1String(VantrelModeNames[std::clamp(mode, 1, 3) - 1]);
}

QString TF_Vantrel::daqText() const
{
    return QStringLiteral("Vantrel ") + modeName();
}

void TF_Vantrel::readDeviceSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // Kept in m_storedMode because the chip is initialised with it only on the first timer tick
    // after startDevice.
    m_storedMode = std::clamp(store.ReadInteger(QStringLiteral("VantrelQuadMode"), 1), 1, 3);
    USBPelmor->setQuadmode(m_storedMode);
    // A missing refresh value reads as 1, replacing the 50 set in the constructor.
    USBPelmor->setThreadIdle(store.ReadInteger(QStringLiteral("VantrelRefresh"), 1));
    VantrelEncRes = store.ReadFloat(QStringLiteral("VantrelEncoderResolution"), 1000);
    VantrelSpinHub = store.ReadFloat(QStringLiteral("VantrelSpindleHub"), 5);
    USBPelmor->setDirection(store.ReadBool(QStringLiteral("VantrelDirection"), false));
    USBPelmor->setClickSounds(store.ReadBool(QStringLiteral("VantrelClickSounds"), false));
    USBPelmor->IsMMSystem = store.ReadBool(QStringLiteral("VantrelUseMMSystem"), false);
}

void TF_Vantrel::writeDeviceSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteInteger(QStringLiteral("VantrelQuadMode"), USBPelmor->Quadmode());
    store.WriteInteger(QStringLiteral("VantrelRefresh"), USBPelmor->ThreadIdle());
    store.WriteFloat(QStringLiteral("VantrelEncoderResolution"), VantrelEncRes);
    store.WriteFloat(QStringLiteral("VantrelSpindleHub"), VantrelSpinHub);
    store.WriteBool(QStringLiteral("VantrelDirection"), USBPelmor->Direction());
    store.WriteBool(QStringLiteral("VantrelClickSounds"), USBPelmor->ClickSounds());
    store.WriteBool(QStringLiteral("VantrelUseMMSystem"), USBPelmor->IsMMSystem);
    store.WriteBool(QStringLiteral("VantrelActive"), USBPelmor->Active());
    store.Flush();
}

// Requests a rescan and shows the window as disconnected until a reading arrives. It arms the warm
// start so that the first timer tick initialises the chip. LastValue and RValue start at the
// preset count and the chip is asked to preset to it, so the first width is 0.
void TF_Vantrel::startDevice()
{
    WarmStart = false;
    USBPelmor->DoCheck();
    showConnected(false, QStringLiteral("n/c"));
    showDirection();
    WarmStart = true;
    MValue = 0;
    showValue();
    m_deviceLost = false;
    T_SearchHardware->start();
    LastValue = CounterPresetCount;
    RValue = CounterPresetCount;
    USBPelmor->setValue(LastValue);
    // The sound card whatever was stored: the beeper tones are a fallback.
    USBPelmor->IsMMSystem = true;
}

void TF_Vantrel::stopDevice()
{
    T_SearchHardware->stop();
    // Removes every connection from the component to this window, so readings still queued for
    // delivery no longer reach OnInData.
    disconnect(USBPelmor, nullptr, this, nullptr);
}

void TF_Vantrel::showValue()
{
    // Always with a point, whatever the system's decimal separator.
    LCD_Val->display(QString::number(double(MValue), 'f', RoundedValues ? 0 : 1));
}

void TF_Vantrel::showDirection()
{
    // Exactly one arrow is visible: the left one when Direction is true, the right one otherwise.
    SB_Left->setVisible(USBPelmor->Direction());
    SB_Right->setVisible(!USBPelmor->Direction());
}

void TF_Vantrel::OnInData(const TCounterReading &reading)
{
    // Readings that arrive while the window is hidden are dropped, connection notices included.
    if (!isVisible())
        return;
    // An invalid reading only shows the window offline. Only a not-connected notice marks the
    // device lost, which makes the next valid reading restart the ring.
    if (!reading.Connected || !reading.Valid) {
        showOffline();
        if (!reading.Connected) {
            m_deviceLost = true;
            const QString problem = USBPelmor->lastProblem();
            L_DeviceProblem->setText(problem);
            L_DeviceProblem->setVisible(!problem.isEmpty());
            // Each distinct problem text is logged once. The same text on later notices is
            // skipped, but a different text is logged.
            if (!problem.isEmpty() && problem != m_loggedProblem) {
                AddLogEntry(TLogType::Error, problem);
                m_loggedProblem = problem;
            }
        }
        return;
    }
    // I_On is hidden while the window shows offline, so the connect sound plays on the first valid
    // reading after that.
    if (!I_On->isVisible())
        beep(TAcquisitionSound::DeviceConnect);
    showConnected(true, USBPelmor->FriendlyName() + QLatin1Char(' ') + modeName());
    L_DeviceProblem->hide();
    RValue = reading.Value;
    if (m_deviceLost) {
        // A counter found again was initialised anew: its count has nothing to do with the
        // last boundary, so the ring in progress starts here.
        LastValue = RValue;
        m_deviceLost = false;
    }
    // Direction only swaps the order in which the boundary count and the latest count are passed
    // to CounterDifference.
    const int d = USBPelmor->Direction() ? CounterDifference(LastValue, RValue)
                                         : CounterDifference(RValue, LastValue);
    MValue = CountsToHundredths(d, VantrelSpinHub, VantrelEncRes, RoundedValues);
    showValue();
    if (reading.Click)
        beep(TAcquisitionSound::Click);
    // The width is computed and shown before AddRing runs on the edge.
    if (reading.TriggerEdge)
        AddRing(false);
}

void TF_Vantrel::showOffline()
{
    // The disconnect sound plays only while I_On is visible, so repeated offline notices do not
    // repeat it.
    if (I_On->isVisible())
        beep(TAcquisitionSound::DeviceDisconnect);
    showConnected(false, QStringLiteral("n/c"));
}

// A lost interface is treated like a not-connected notice: the next valid reading restarts the
// ring from its count.
void TF_Vantrel::deviceStateChanged(bool active)
{
    if (!active) {
        m_deviceLost = true;
        showOffline();
    }
}

void TF_Vantrel::T_SearchHardwareTimer()
{
    T_SearchHardware->stop();
    USBPelmor->DoCheck();
    if (WarmStart) {
        // Initialize and setValue only set requests. The polling thread serves the initialisation
        // before the preset, because its loop checks the init request first.
        USBPelmor->Initialize(m_storedMode);
        // Initialising presets the middle of the range; the ring in progress keeps its start.
        USBPelmor->setValue(LastValue);
        WarmStart = false;
    }
    T_SearchHardware->start();
}

void TF_Vantrel::triggerRing()
{
    AddRing(false);
}

void TF_Vantrel::ringBoundary()
{
    // The latest reading's count becomes the new start, so the next width is measured from where
    // this ring ended.
    LastValue = RValue;
    // Until the next reading the width from the new start is 0: a second Ctrl before it
    // must not add the same ring again.
    MValue = 0;
    showValue();
}

// After the direction is swapped, the counter is preset back to LastValue, which brings the
// current width to 0. Both arrows are released whether or not the user confirmed.
void TF_Vantrel::changeDirection()
{
    SetMouseTrigger(false);
    TDialogCaller caller(this);
    if (Questions().confirm(QStringLiteral("Change measuring direction?\r\nThe current "
                                           "measurement value will be reset to zero!"))) {
        USBPelmor->setDirection(!USBPelmor->Direction());
        showDirection();
        USBPelmor->setValue(LastValue);
    }
    SB_Left->setDown(false);
    SB_Right->setDown(false);
}

void TF_Vantrel::resetRingWidth()
{
    TDialogCaller caller(this);
    // The preset is requested only while an interface is active; confirming without one changes
    // nothing.
    if (Questions().confirm(QStringLiteral("Set value to zero?")) && USBPelmor->Active())
        USBPelmor->setValue(LastValue);
}

void TF_Vantrel::afterDeleteLastRing()
{
    // Presets the counter to LastValue as resetRingWidth does, but without asking, and only while
    // an interface is active.
    if (USBPelmor->Active())
        USBPelmor->setValue(LastValue);
}

void TF_Vantrel::densityChanged()
{
    showValue();
    T_SearchHardware->stop();
}

// Hands the window's current values to the settings page through the store, opens the page, then
// reads back what is stored and applies it. It sets the sound and click flags, sets density
// through the checkbox, fully restarts the polling thread in the chosen mode with a preset to
// LastValue, and takes pitch and resolution only when they are positive.
void TF_Vantrel::setup()
{
    TDialogCaller caller(this);
    // Confirmation is asked only when the width is nonzero; a zero width goes straight on.
    if (MValue != 0 &&
        !Questions().confirm(QStringLiteral("This will reset the current value to zero!\r\nContinue?"))) {
        MValue = 0;
        showValue();
        rebuildList();
        return;
    }
    T_SearchHardware->stop();
    MValue = 0;
    TVantrelSetup values;
    values.density = series().Density();
    values.modeIndex = USBPelmor->Quadmode() - 1;
    values.encoderResolution = VantrelEncRes;
    values.spindlePitch = VantrelSpinHub;
    values.roundedValues = RoundedValues;
    values.clickSounds = USBPelmor->ClickSounds();
    values.soundCard = USBPelmor->IsMMSystem;
    // The page shows what the window uses now; the dialog is modal and stores what the
    // user applies. Without a settings dialog (or when it is cancelled) nothing changes.
    values.write();
    OpenSettingsPage(QStringLiteral("spVantrel"));
    values = TVantrelSetup::read();

    USBPelmor->IsMMSystem = values.soundCard;
    // Through the box, so that measured rings are not dropped without the question.
    if (values.density != series().Density())
        CB_VantrelDensity->setChecked(values.density);
    USBPelmor->setClickSounds(values.clickSounds);
    // The index is clamped and shifted back to a mode: index 0 gives mode 1, index 2 gives mode 3.
    const int mode = std::clamp(values.modeIndex, 0, 2) + 1;
    // TotalReset joins the polling thread and starts a fresh one. That thread then serves the
    // Initialize and setValue requests below.
    USBPelmor->TotalReset();
    USBPelmor->Initialize(mode);
    USBPelmor->setValue(LastValue);
    m_storedMode = mode;
    // A non-positive pitch or resolution from the store is ignored, and the previous value is
    // kept.
    if (values.spindlePitch > 0)
        VantrelSpinHub = values.spindlePitch;
    if (values.encoderResolution > 0)
        VantrelEncRes = values.encoderResolution;
    RoundedValues = values.roundedValues;
    // TotalReset set the type to 0, and it becomes 3 only once the new thread's scan finds a chip,
    // so this may show n/c until a valid reading corrects it.
    if (USBPelmor->PelmorType() != 0)
        showConnected(true, USBPelmor->FriendlyName() + QLatin1Char(' ') + modeName());
    else
        showConnected(false, QStringLiteral("n/c"));
    MValue = 0;
    showValue();
    rebuildList();
    // Arms the warm start again, so the next tick re-initialises in m_storedMode and presets the
    // counter to LastValue.
    WarmStart = true;
    T_SearchHardware->start();
}
